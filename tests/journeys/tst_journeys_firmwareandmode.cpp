// The device settings through the window: a firmware update from a folder and the device mode.
#include "journeyfixture.h"
#include "packagefolder.h"
#include "windowdriver.h"
#include "wirecodes.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Journeys;
using namespace WindowDriver;

namespace {

// Key presses for each character, as a person types.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

} // namespace

class TestFirmwareAndModeJourneys : public JourneyFixture
{
    Q_OBJECT

private slots:
    void firmwareUpdateFromAFolder();
    void deviceModeSwitch();
};

// Firmware update from a folder: progress to 100 % and "Update ok"; an older image asks first;
// a folder without the signature is refused; a device that fails the exit gives "Update failed".
void TestFirmwareAndModeJourneys::firmwareUpdateFromAFolder()
{
    QQuickWindow *window = startWithDevice(0, "Version: 1.2.3");
    QVERIFY(window);
    clickButton(window->contentItem(), "Settings");
    const QString packages = folder->filePath("packages");

    QSignalSpy updates(device.get(), &SimulatedVelmora::updateFinished);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/newer", "1.3.0.")));
    QVERIFY(waitForPopup("Update in progress"));
    shoot("progress");
    QVERIFY(waitForPopup("Update ok", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Update ok")), QStringLiteral("Update finished successfully"));
    QTRY_VERIFY(!openPopup(window, "Update in progress"));
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().first().toBool(), true);
    shoot("update-ok");
    closeMessage("Update ok");

    // An older image: No sends nothing, Yes updates.
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/older", "1.1.0.")));
    QVERIFY(waitForPopup("Older version"));
    QCOMPARE(popupText(openPopup(window, "Older version")),
             QStringLiteral("Are you sure you want to downgrade to 1.1.0 ?"));
    shoot("older");
    const int requestsBefore = device->frameCount(VelmoraWire::UpdateRequest);
    clickButton(popupItem(openPopup(window, "Older version")), "No");
    QTRY_VERIFY(!openPopup(window, "Older version"));
    // The next PING shows the line idle: no update request went out.
    const int pingsBefore = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) > pingsBefore, deviceTimeoutMs);
    QCOMPARE(device->frameCount(VelmoraWire::UpdateRequest), requestsBefore);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder", packages + "/older"));
    QVERIFY(waitForPopup("Older version"));
    clickButton(popupItem(openPopup(window, "Older version")), "Yes");
    QVERIFY(waitForPopup("Update ok", downloadTimeoutMs));
    QCOMPARE(device->frameCount(VelmoraWire::UpdateRequest), requestsBefore + 1);
    closeMessage("Update ok");

    // No signature file.
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/unsigned", "1.4.0.", false)));
    QVERIFY(waitForPopup("Firmware folder not valid"));
    QCOMPARE(popupText(openPopup(window, "Firmware folder not valid")),
             QStringLiteral("The selected folder does not contain a valid firmware"));
    closeMessage("Firmware folder not valid");

    // The device fails the exit.
    device->injectFault(SimulatedFault::ExitFailed);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/failing", "1.5.0.")));
    QVERIFY(waitForPopup("Update failed", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Update failed")),
             QStringLiteral("Please retry, if the problem persists, please contact the support"));
    QTRY_VERIFY(!openPopup(window, "Update in progress"));
    shoot("update-failed");
}

// Device mode: a wrong serial number is refused; the right one sends the request and shows the
// four steps; back to monitored mode without a check.
void TestFirmwareAndModeJourneys::deviceModeSwitch()
{
    QQuickWindow *window = startWithDevice(0);
    QVERIFY(window);
    clickButton(window->contentItem(), "Settings");
    clickButton(window->contentItem(), "Velmora Mode");
    QVERIFY(waitForPopup("Velmora Mode"));
    QQuickItem *dialog = popupItem(openPopup(window, "Velmora Mode"));
    QQuickItem *entry =
        findVisible(dialog, [](QQuickItem *item) { return item->inherits("QQuickTextField"); });
    QVERIFY(entry);

    click(entry);
    typeText(window, "12345A678");
    QCOMPARE(entry->property("text").toString(), QStringLiteral("12345A678"));
    clickButton(dialog, "Ok");
    QTRY_VERIFY(
        text(dialog, "The serial number written is not the same as the one expected.\nPlease try again."));
    QVERIFY(openPopup(window, "Velmora Mode"));
    shoot("mismatch");

    QSignalSpy diagnostics(device.get(), &SimulatedVelmora::commandReceived);
    entry->setProperty("text", QString());
    click(entry);
    typeText(window, "12345a678");
    clickButton(dialog, "Ok");
    QTRY_VERIFY(!openPopup(window, "Velmora Mode"));
    QVERIFY(waitForPopup("Velmora mode updated"));
    QVERIFY(
        text(popupItem(openPopup(window, "Velmora mode updated")),
             "1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if "
             "diagnostic mode is activated"));
    QTRY_VERIFY_WITH_TIMEOUT(device->diagnosticMode(), deviceTimeoutMs);
    shoot("diagnostic-sent");
    clickButton(popupItem(openPopup(window, "Velmora mode updated")), "Ok");
    QTRY_VERIFY(!openPopup(window, "Velmora mode updated"));

    clickButton(window->contentItem(), "Velmora Mode");
    QVERIFY(waitForPopup("Velmora Mode"));
    dialog = popupItem(openPopup(window, "Velmora Mode"));
    clickButton(dialog, "Disable Diagnostic");
    clickButton(dialog, "Ok");
    QVERIFY(waitForPopup("Velmora mode updated"));
    QVERIFY(
        text(popupItem(openPopup(window, "Velmora mode updated")),
             "1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if "
             "monitored mode is activated"));
    QTRY_VERIFY_WITH_TIMEOUT(!device->diagnosticMode(), deviceTimeoutMs);
}

QTEST_MAIN(TestFirmwareAndModeJourneys)
#include "tst_journeys_firmwareandmode.moc"
