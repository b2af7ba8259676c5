// The program started and ended through its window: the first start, a device found at the start
// despite an old answer on the line, a damaged database at the start, closing the window.
#include "database.h"
#include "demomemory.h"
#include "filebytes.h"
#include "journeyfixture.h"
#include "storedventilations.h"
#include "windowdriver.h"
#include "wirecodes.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QtTest>

using namespace Journeys;
using namespace WindowDriver;

class TestStartAndCloseJourneys : public JourneyFixture
{
    Q_OBJECT

private slots:
    void firstStartThenPlugIn();
    void staleAnswerAtStart();
    void damagedDatabaseAtStart_data();
    void damagedDatabaseAtStart();
    void closingTheWindowEndsTheProgram();

private:
    void plugInDevice(int ventilations);
};

void TestStartAndCloseJourneys::plugInDevice(int ventilations)
{
    device->setMemory(makeDemoMemory(ventilations));
    QVERIFY2(device->start(linkPath), qPrintable(device->errorString()));
}

// A new machine: splash, main window, "Status: Pending"; the device is plugged in: connected,
// with its serial number and version.
void TestStartAndCloseJourneys::firstStartThenPlugIn()
{
    device->setLineRate(SimulatedVelmora::lineRate115200);
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    QVERIFY(program->isLoaded());
    QVERIFY(program->splashShown());
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(program->engine().importPathList().value(0), QStringLiteral("qrc:/"));
    QQuickWindow *window = program->waitForMainWindow();
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Velmora Quorix"));
    QVERIFY(text(window->contentItem(), "Status: Pending"));
    QVERIFY(text(window->contentItem(), "Serial Number: None"));
    QVERIFY(text(window->contentItem(), "Version: None"));
    shoot("pending");

    plugInDevice(0);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Connected"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 12345a678"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!device->clockBytes().isEmpty(), deviceTimeoutMs);
    shoot("connected");
}

// The erase answer that was due when the program last closed is still waiting on the line when
// it starts: the device is discovered all the same, with its serial number and version.
void TestStartAndCloseJourneys::staleAnswerAtStart()
{
    device->injectFault(SimulatedFault::StaleAnswer, 1, VelmoraWire::EraseData);
    QSignalSpy answered(device.get(), &SimulatedVelmora::answerSent);
    QSignalSpy writes(device.get(), &SimulatedVelmora::dataWritten);
    const auto written = [&] {
        qsizetype bytes = 0;
        for (const QList<QVariant> &write : std::as_const(writes))
            bytes += write.first().toByteArray().size();
        return bytes;
    };
    device->setMemory(makeDemoMemory(0));
    QVERIFY2(device->start(linkPath), qPrintable(device->errorString()));
    QCOMPARE(answered.size(), 1);
    // All of it is on the line before the program opens the port.
    QTRY_COMPARE_WITH_TIMEOUT(written(), answered.first().first().toByteArray().size(), deviceTimeoutMs);
    QQuickWindow *window = startProgram();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Connected"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), serialNumberShown), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    QVERIFY(openPopups(window).isEmpty());
    shoot("connected");
}

// A database file that cannot be read at the start: the window says so and names it, and the
// file is left as it was.
void TestStartAndCloseJourneys::damagedDatabaseAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not an SQLite file") << "foreign";
    QTest::newRow("cut short") << "truncated";
}

void TestStartAndCloseJourneys::damagedDatabaseAtStart()
{
    QFETCH(QString, damage);
    if (damage == "foreign") {
        QFile foreign(databasePath);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(QByteArray("Not a database. ").repeated(500));
    } else {
        QVERIFY(changeDatabase(databasePath,
                               [](Database &database) { return storeVentilations(&database, 300) == 300; }));
        QFile cut(databasePath);
        QVERIFY(cut.size() > 32 * 1024);
        QVERIFY(cut.resize(cut.size() / 2));
    }
    const QByteArray before = fileBytes(databasePath);

    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    QVERIFY(waitForPopup("Ventilation database unreadable"));
    QCOMPARE(
        popupText(openPopup(window, "Ventilation database unreadable")),
        "The ventilation database <b>" + QDir::toNativeSeparators(databasePath) +
            "</b> cannot be read: the list may not show every stored ventilation.<br>Close any program that "
            "may be using the file (a backup, a virus scanner) and start Velmora Quorix again. A damaged "
            "file is left as it is: restore it from a backup.");
    QCOMPARE(listView(window)->property("count").toInt(), 0);
    shoot("unreadable");
    closeMessage("Ventilation database unreadable");

    // A download cannot be stored either: it stays on the device, and the file is named again.
    const QByteArray memory = device->memory();
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Ventilation database unreadable", downloadTimeoutMs));
    QVERIFY(openPopup(window, "Last operation failed"));
    shoot("download-not-stored");
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 0);
    QCOMPARE(device->memory(), memory);
    program.reset();
    QCOMPARE(fileBytes(databasePath), before);
}

// Closing the window stops the controller and ends the program's event loop with exit code 0.
// Runs last: it uses the test process's own event loop as the program does.
void TestStartAndCloseJourneys::closingTheWindowEndsTheProgram()
{
    QQuickWindow *window = startWithDevice(0, "Status: Connected");
    QVERIFY(window);
    QVERIFY(QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());

    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, window, [window] { window->close(); });
    const int exitCode = QGuiApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
}

QTEST_MAIN(TestStartAndCloseJourneys)
#include "tst_journeys_startandclose.moc"
