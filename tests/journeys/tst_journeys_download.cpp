// Downloads through the window and their faults: the Download button, auto-extract, a click
// before the device has answered, an unplug, refusals, a late erase, a database that refuses the
// records, a result left open.
#include "database.h"
#include "demomemory.h"
#include "journeyfixture.h"
#include "talvik.h"
#include "windowdriver.h"
#include "wirecodes.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QtTest>

using namespace Journeys;
using namespace WindowDriver;

namespace {

// The auto-extract setting as an earlier run leaves it in the database.
void storeAutoExtract(const QString &databasePath)
{
    QVERIFY(changeDatabase(databasePath, [](Database &database) { return database.setAutoExtract(true); }));
}

// A database file that takes `accepted` ventilation records and refuses every one after them,
// as a full disk would.
void refuseRecordsAfter(const QString &databasePath, int accepted)
{
    QVERIFY(changeDatabase(databasePath, [accepted](Database &) {
        QSqlQuery trigger;
        return trigger.exec(
            QString("CREATE TRIGGER refuse BEFORE INSERT ON ventilations WHEN (SELECT "
                    "count(*) FROM ventilations) >= %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(accepted));
    }));
}

// What the open popups show, each as the texts a person reads in it.
QList<QStringList> shownPopupTexts(QQuickWindow *window)
{
    QList<QStringList> shown;
    for (QObject *popup : openPopups(window))
        shown.append(visibleTexts(popupItem(popup)));
    return shown;
}

} // namespace

class TestDownloadJourneys : public JourneyFixture
{
    Q_OBJECT

private slots:
    void downloadWithTheDownloadButton();
    void autoExtractOnPlugIn();
    void downloadClickedWhilePending();
    void unplugDuringADownload();
    void refusedDownload();
    void eraseConfirmedLate();
    void eraseRefusedThenDownloadedAgain();
    void downloadNotStored();
    void resultLeftOpenWhileTheNextEnds();

private:
    void refuseFirstRequest(int code);
};

// The device refuses the first request with that command code, and its retry.
void TestDownloadJourneys::refuseFirstRequest(int refusedCode)
{
    connect(device.get(), &SimulatedVelmora::commandReceived, this, [this, refusedCode](int code) {
        if (code == refusedCode && device->frameCount(code) == 1)
            device->injectFault(SimulatedFault::Refusal, 2);
    });
}

// Download: progress, result with the count, the rows newest first, the device erased; a second
// download finds nothing; two quick clicks store each ventilation once.
void TestDownloadJourneys::downloadWithTheDownloadButton()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);

    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    QQuickItem *download = button(window->contentItem(), "Download");
    QVERIFY(download);
    click(download);
    QVERIFY(waitForPopup("Dowloading ventilations in progress ...", downloadTimeoutMs));
    shoot("progress");
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QObject *result = openPopup(window, "Ventilations extracted successfully");
    QCOMPARE(popupText(result), extractedText(3));
    QTRY_VERIFY(!openPopup(window, "Dowloading ventilations in progress ..."));
    QCOMPARE(erased.size(), 1);
    QVERIFY(device->memory().isEmpty() || device->memory() == QByteArray(device->memory().size(), '\xff'));
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    shoot("result");

    const QStringList rows = shownRows(window);
    QCOMPARE(rows.size(), 3);
    QList<QDateTime> starts;
    for (const QString &row : rows) {
        const QStringList parts = row.split(' ');
        QCOMPARE(parts.value(0), QStringLiteral("12345a678"));
        starts.append(QDateTime::fromString(parts.value(1) + ' ' + parts.value(2), "dd/MM/yy hh:mm"));
        QVERIFY2(starts.last().isValid(), qPrintable(row));
    }
    QVERIFY(std::is_sorted(starts.rbegin(), starts.rend()));

    QQuickItem *ok = button(popupItem(result), "OK");
    QVERIFY(ok);
    click(ok);
    QTRY_VERIFY(!openPopup(window, "Ventilations extracted successfully"));

    // Nothing left on the device.
    click(button(window->contentItem(), "Download"));
    QVERIFY(waitForPopup("No ventilation extracted", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "No ventilation extracted")),
             QStringLiteral(
                 "No ventilation is available on the device.<br><b>You can now unplug the device.</b>"));
    shoot("nothing-left");
    click(button(popupItem(openPopup(window, "No ventilation extracted")), "OK"));
    QTRY_VERIFY(!openPopup(window, "No ventilation extracted"));

    // Two quick clicks on new records.
    device->setMemory(makeDemoMemory(2, 3));
    QSignalSpy extractions(device.get(), &SimulatedVelmora::extractionFinished);
    click(button(window->contentItem(), "Download"));
    click(button(window->contentItem(), "Download"));
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(2));
    QCOMPARE(extractions.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 5);
    QCOMPARE(countRows(databasePath, "eeproms"), 2);
}

// Auto-extract switched on in the settings; the device unplugged and plugged in again with new
// records: the download starts by itself.
void TestDownloadJourneys::autoExtractOnPlugIn()
{
    QQuickWindow *window = startWithDevice(0, "Status: Connected");
    QVERIFY(window);

    clickButton(window->contentItem(), "Settings");
    QQuickItem *autoExtract = button(window->contentItem(), "Auto extract ventilations at connexion");
    QVERIFY(autoExtract);
    QVERIFY(!autoExtract->property("checked").toBool());
    click(autoExtract);
    QTRY_VERIFY(autoExtract->property("checked").toBool());
    shoot("switch-on");

    QSignalSpy extractions(device.get(), &SimulatedVelmora::extractionFinished);
    device->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    device->setMemory(makeDemoMemory(4));
    QVERIFY(device->plugIn());
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(4));
    QCOMPARE(extractions.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 4);
    shoot("extracted");
}

// Download clicked while the device box still shows "Status: Pending": the device has heard the
// discovery PING and answers it late. The list shows the ventilations under its serial number.
void TestDownloadJourneys::downloadClickedWhilePending()
{
    device->injectFault(SimulatedFault::HeldAnswers);
    QQuickWindow *window = startWithDevice(3, "Status: Pending");
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&] { return device->heldAnswerCount() == 1; }, deviceTimeoutMs));
    QCOMPARE(program->driver().getState(), StateMachine::Discovering);
    clickButton(window->contentItem(), "Download");
    QCOMPARE(program->driver().getNumberOfTasks(), 1);
    QVERIFY(text(window->contentItem(), "Serial Number: None"));
    device->releaseHeldAnswers();

    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(3));
    closeMessage("Ventilations extracted successfully");
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    const QStringList rows = shownRows(window);
    for (const QString &row : rows)
        QVERIFY2(row.startsWith("12345a678 "), qPrintable(row));
    QVERIFY(text(window->contentItem(), serialNumberShown));
    shoot("listed-under-the-serial-number");
}

// The device unplugged in the middle of a download and plugged in again: no dialog stays open,
// nothing is stored twice, nothing is erased that was not stored.
void TestDownloadJourneys::unplugDuringADownload()
{
    QQuickWindow *window = startWithDevice(40);
    QVERIFY(window);
    const QByteArray memory = device->memory();

    QSignalSpy verdicts(device.get(), &SimulatedVelmora::commandReceived);
    clickButton(window->contentItem(), "Download");
    // Unplugged once the host has accepted a few data packets.
    QVERIFY(QTest::qWaitFor([&] { return device->frameCount(VelmoraWire::ExtractPacket) >= 3; },
                            downloadTimeoutMs));
    device->unplug();
    // The vanished port ends the download at once, with one failure.
    QVERIFY(waitForPopup("Last operation failed"));
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    QCOMPARE(popupText(openPopup(window, "Last operation failed")),
             QStringLiteral("Last operation failed, please retry"));
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    QVERIFY(!downloadTimer->isActive());
    shoot("download-failed");
    closeMessage("Last operation failed");

    QVERIFY(device->plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 12345a678"), deviceTimeoutMs);
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(device->memory(), memory);
    QVERIFY(openPopups(window).isEmpty());
    download(40);
    QCOMPARE(countRows(databasePath, "ventilations"), 40);
    QCOMPARE(countRows(databasePath, "eeproms"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(device->memory().isEmpty(), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(openPopups(window).isEmpty(), deviceTimeoutMs);
}

// The device refuses the download, and its retry: one failure message; then a download works.
void TestDownloadJourneys::refusedDownload()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    const QByteArray memory = device->memory();

    refuseFirstRequest(VelmoraWire::ExtractVentilations);
    // Once the failure is reported, the download's timer is given a short period: one that the
    // failure left running starts again with it and would report soon; a stopped one stays so.
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    const int downloadPeriodMs = downloadTimer->interval();
    const int shortPeriodMs = 300;
    QSignalSpy failures(&program->driver(), &Talvik::talvikCommunicationFailed);
    const QMetaObject::Connection shortening =
        connect(&program->driver(), &Talvik::talvikCommunicationFailed, this,
                [&] { downloadTimer->setInterval(shortPeriodMs); });
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed"));
    QCOMPARE(popupText(openPopup(window, "Last operation failed")),
             QStringLiteral("Last operation failed, please retry"));
    QCOMPARE(device->frameCount(VelmoraWire::ExtractVentilations), 2);
    shoot("refused");
    closeMessage("Last operation failed");

    // Two pings later a whole ping period (1000 ms) has passed, more than the short period
    // given at the failure: nothing more is reported.
    const int pings = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) >= pings + 2, deviceTimeoutMs);
    QCOMPARE(failures.size(), 1);
    QVERIFY(openPopups(window).isEmpty());
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(device->memory(), memory);

    disconnect(shortening);
    downloadTimer->setInterval(downloadPeriodMs);
    download(3);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    QCOMPARE(failures.size(), 1);
}

// The device confirms the erase after the download's timer ran out: the failure message goes and
// the result stays, alone.
void TestDownloadJourneys::eraseConfirmedLate()
{
    device->setEraseAnswer(true, 3000);
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);

    // The timer runs out a moment after the erase request, long before "erased".
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    connect(device.get(), &SimulatedVelmora::commandReceived, this, [&](int code) {
        if (code == VelmoraWire::EraseData)
            downloadTimer->setInterval(300);
    });
    bool failureShown = false;
    QSignalSpy failures(&program->driver(), &Talvik::talvikCommunicationFailed);
    connect(&program->driver(), &Talvik::talvikCommunicationFailed, this, [&] {
        failureShown = openPopup(window, "Last operation failed") != nullptr &&
                       !openPopup(window, "Ventilations extracted successfully");
    });
    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    shoot("timer-ran-out");
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failureShown);
    QCOMPARE(erased.size(), 1);
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(3));
    QTRY_COMPARE(openPopups(window).size(), 1);
    shoot("result");
    closeMessage("Ventilations extracted successfully");
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
}

// The device refuses the erase: the download is reported failed and stays on the device; the
// next download stores nothing twice, lists each ventilation once and erases the device.
void TestDownloadJourneys::eraseRefusedThenDownloadedAgain()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    const QByteArray memory = device->memory();
    refuseFirstRequest(VelmoraWire::EraseData);
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    QTRY_VERIFY(!openPopup(window, "Dowloading ventilations in progress ..."));
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 2);
    QCOMPARE(device->memory(), memory);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    shoot("erase-refused");
    closeMessage("Last operation failed");

    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    download(3);
    QCOMPARE(erased.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    QCOMPARE(countRows(databasePath, "eeproms"), 2);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    const QStringList rows = shownRows(window);
    QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), 3);
    shoot("listed-once");
}

// The database refuses a record in the middle of the dump (a full disk): nothing of it is kept,
// the window says the operation failed, and the device keeps its recordings.
void TestDownloadJourneys::downloadNotStored()
{
    refuseRecordsAfter(databasePath, 10);
    QQuickWindow *window = startWithDevice(37);
    QVERIFY(window);
    const QByteArray memory = device->memory();
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    QVERIFY(
        text(popupItem(openPopup(window, "Last operation failed")), "Last operation failed, please retry"));
    QCOMPARE(openPopups(window).size(), 1);
    shoot("not-stored");
    closeMessage("Last operation failed");

    // Two pings later the download is over: no erase went out.
    const int pings = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) >= pings + 2, deviceTimeoutMs);
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 0);
    QCOMPARE(device->memory(), memory);
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(countRows(databasePath, "eeproms"), 0);
    QVERIFY(openPopups(window).isEmpty());
}

// The result of a download is left open, the next device is plugged in and its download ends:
// the dialog shows the new result, alone.
void TestDownloadJourneys::resultLeftOpenWhileTheNextEnds()
{
    storeAutoExtract(databasePath);
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QTRY_VERIFY(text(popupItem(openPopup(window, "Ventilations extracted successfully")), extractedText(3)));
    shoot("first-result");

    device->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    device->setSerialNumber("98765b432");
    device->setMemory(makeDemoMemory(5, 3));
    QVERIFY(device->plugIn());
    QVERIFY(waitForPopup("Dowloading ventilations in progress ...", downloadTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!openPopup(window, "Dowloading ventilations in progress ..."),
                             downloadTimeoutMs);
    QTRY_COMPARE(shownPopupTexts(window).size(), 1);
    const QStringList shown = shownPopupTexts(window).first();
    QVERIFY2(shown.contains("Ventilations extracted successfully"), qPrintable(shown.join(" | ")));
    QVERIFY2(shown.contains(extractedText(5)), qPrintable(shown.join(" | ")));
    QVERIFY2(!shown.contains(extractedText(3)), qPrintable(shown.join(" | ")));
    shoot("second-result");
    closeMessage("Ventilations extracted successfully");
    QCOMPARE(countRows(databasePath, "ventilations"), 8);
}

QTEST_MAIN(TestDownloadJourneys)
#include "tst_journeys_download.moc"
