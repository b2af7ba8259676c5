// The whole program used through its window as a person would: the program's own objects, start
// file and modules, a real serial port on a pseudo-terminal with the simulated device at the real
// line rate, a real database file, real mouse clicks. Screenshots of each step are saved under
// the build's test output (screenshots/).
#include "demomemory.h"
#include "programsession.h"
#include "simulatedvelmora.h"
#include "startupenvironment.h"
#include "windowdriver.h"
#include "wirecodes.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace WindowDriver;

namespace {

constexpr int deviceTimeoutMs = 20000;
// A download of a few ventilations at 115200 baud, with its erase.
constexpr int downloadTimeoutMs = 60000;

int countRows(const QString &databasePath, const QString &table)
{
    int count = -1;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase("QSQLITE", "journey-check");
        check.setDatabaseName(databasePath);
        if (check.open()) {
            QSqlQuery query(check);
            if (query.exec("SELECT COUNT(*) FROM " + table) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("journey-check");
    return count;
}

QQuickItem *listView(QQuickWindow *window)
{
    return findVisible(window->contentItem(), [](QQuickItem *item) { return item->inherits("QQuickListView"); });
}

// The cards of the shown list, in list order, as "device date time".
QStringList shownRows(QQuickWindow *window)
{
    QStringList rows;
    QQuickItem *view = listView(window);
    if (!view)
        return rows;
    const int count = view->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *card = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, i));
        if (!card) {
            // Rows beyond the page are not created: ask the model.
            rows.append(QString());
            continue;
        }
        rows.append(card->property("deviceName").toString() + ' ' + card->property("ventilationDate").toString() +
                    ' ' + card->property("ventilationTime").toString());
    }
    return rows;
}

QString popupText(QObject *popup)
{
    return popup ? popup->property("text").toString() : QString();
}

} // namespace

class TestJourneys : public QObject
{
    Q_OBJECT

public:
    static void initMain() { setStartupEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartThenPlugIn();
    void downloadWithTheDownloadButton();
    void closingTheWindowEndsTheProgram();

private:
    void plugInDevice(int ventilations);
    QQuickWindow *startProgram();
    bool waitForPopup(const QString &title, int timeoutMs = deviceTimeoutMs);
    void shoot(const QString &step);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SimulatedVelmora> device;
    std::unique_ptr<ProgramSession> program;
    QString databasePath;
    QString linkPath;
};

void TestJourneys::initTestCase()
{
    setScalingEnvironment();
    // Each journey ends its own program; the test process goes on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void TestJourneys::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    databasePath = folder->filePath("brindock.db");
    linkPath = folder->filePath("velmora-tty");
    device = std::make_unique<SimulatedVelmora>();
    device->setLineRate(SimulatedVelmora::lineRate115200);
    device->setSerialNumber("12345a678");
    device->setVersion("1.2.3");
}

void TestJourneys::cleanup()
{
    program.reset();
    device.reset();
    folder.reset();
}

void TestJourneys::plugInDevice(int ventilations)
{
    device->setMemory(makeDemoMemory(ventilations));
    QVERIFY2(device->start(linkPath), qPrintable(device->errorString()));
}

QQuickWindow *TestJourneys::startProgram()
{
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    return program->waitForMainWindow();
}

bool TestJourneys::waitForPopup(const QString &title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return openPopup(program->mainWindow(), title) != nullptr; }, timeoutMs);
}

void TestJourneys::shoot(const QString &step)
{
    const QString file = screenshot(program->mainWindow(), QString::fromLatin1(QTest::currentTestFunction()) + '-' + step);
    QVERIFY2(!file.isEmpty(), qPrintable(step));
}

// A new machine: splash, main window, "Status: Pending"; the device is plugged in: connected,
// with its serial number and version.
void TestJourneys::firstStartThenPlugIn()
{
    device->setLineRate(SimulatedVelmora::lineRate115200);
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    QVERIFY(program->splashShown());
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

// Download: progress, result with the count, the rows newest first, the device erased; a second
// download finds nothing; two quick clicks store each ventilation once.
void TestJourneys::downloadWithTheDownloadButton()
{
    plugInDevice(3);
    QQuickWindow *window = startProgram();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 12345a678"), deviceTimeoutMs);

    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    QQuickItem *download = button(window->contentItem(), "Download");
    QVERIFY(download);
    click(download);
    QVERIFY(waitForPopup("Dowloading ventilations in progress ...", downloadTimeoutMs));
    shoot("progress");
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QObject *result = openPopup(window, "Ventilations extracted successfully");
    QCOMPARE(popupText(result),
             QStringLiteral("Number of ventilations extracted : 3.<br><b>You can now unplug the device.</b>"));
    QVERIFY(!openPopup(window, "Dowloading ventilations in progress ..."));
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
             QStringLiteral("No ventilation is available on the device.<br><b>You can now unplug the device.</b>"));
    shoot("nothing-left");
    click(button(popupItem(openPopup(window, "No ventilation extracted")), "OK"));
    QTRY_VERIFY(!openPopup(window, "No ventilation extracted"));

    // Two quick clicks on new records.
    device->setMemory(makeDemoMemory(2));
    QSignalSpy extractions(device.get(), &SimulatedVelmora::extractionFinished);
    click(button(window->contentItem(), "Download"));
    click(button(window->contentItem(), "Download"));
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")),
             QStringLiteral("Number of ventilations extracted : 2.<br><b>You can now unplug the device.</b>"));
    QCOMPARE(extractions.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 5);
    QCOMPARE(countRows(databasePath, "eeproms"), 2);
}

// Closing the window stops the controller and ends the program's event loop with exit code 0.
// Runs last: it uses the test process's own event loop as the program does.
void TestJourneys::closingTheWindowEndsTheProgram()
{
    plugInDevice(0);
    QQuickWindow *window = startProgram();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Connected"), deviceTimeoutMs);
    QVERIFY(QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());

    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, window, [window] { window->close(); });
    const int exitCode = QGuiApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
