// The program's own objects (driver, database, controller, the QML engine with
// the real modules) against the simulated device on a pseudo-terminal.
#include "demomemory.h"
#include "givenportlink.h"
#include "logcapture.h"
#include "packagefolder.h"
#include "programobjects.h"
#include "simulatedvelmora.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

constexpr int deviceWaitMs = 15000;

struct Row
{
    QString device;
    QString date;
    QString time;
    bool favorite;
    int id;
};

QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing " + name.toUtf8() + ">");
}

// A firmware package folder whose image starts with the given version text, as a folder URL.
QString makePackage(const QTemporaryDir &root, const QString &name, const QByteArray &imageVersion,
                    bool withSignature = true)
{
    return QUrl::fromLocalFile(writePackageFolder(root.filePath(name), imageVersion, withSignature))
        .toString();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void discoveryAsksIdentityThenClock();
    void downloadStoresErasesAndPublishes();
    void exportSelectionAsCsvFiles();
    void favouriteAndDelete();
    void autoExtractOnRediscovery();
    void firmwarePackageCheck();

private:
    void connectRows();
    void waitForFrames(int wireCode, int count);
    void waitUntilDiscovered();
    void downloadThree();

    // Each test starts from a fresh device holding three ventilations, an empty database and a
    // new window.
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<SimulatedVelmora> devicePeer;
    std::unique_ptr<ProgramObjects> program;
    Talvik *talvik = nullptr;
    Database *database = nullptr;
    TasksManager *manager = nullptr;
    QQmlApplicationEngine *engine = nullptr;
    QList<int> wireCodes;
    QList<Row> rows;
    QStringList dates;
};

void TestEndToEnd::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    QTemporaryDir &folder = *scratch;
    QVERIFY(folder.isValid());
    devicePeer = std::make_unique<SimulatedVelmora>();
    SimulatedVelmora &device = *devicePeer;
    device.setSerialNumber("00012345");
    device.setVersion("1.4.0");
    device.setMemory(makeDemoMemory(3));
    QVERIFY2(device.start(folder.filePath("velmora-tty")), qPrintable(device.errorString()));
    wireCodes.clear();
    rows.clear();
    dates.clear();
    connect(&device, &SimulatedVelmora::commandReceived, this,
            [this](int wireCode, const QByteArray &) { wireCodes.append(wireCode); });

    program = std::make_unique<ProgramObjects>(new GivenPortLink(device.linkPath()),
                                               folder.filePath("brindock.db"));
    talvik = &program->talvik;
    database = &program->db;
    manager = &program->dokManager;
    connectRows();

    engine = new QQmlApplicationEngine;
    engine->rootContext()->setContextProperty("talvik", talvik);
    engine->rootContext()->setContextProperty("dokManager", manager);
    engine->addImportPath(":/");
    engine->loadData("import content\nApp {}\n");
    QCOMPARE(engine->rootObjects().size(), 1);
}

void TestEndToEnd::cleanup()
{
    delete engine;
    engine = nullptr;
    if (manager)
        manager->close();
    program.reset();
    manager = nullptr;
    database = nullptr;
    talvik = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    devicePeer.reset();
    scratch.reset();
}

void TestEndToEnd::connectRows()
{
    connect(manager, &TasksManager::cleanVentilationsDisplay, this, [this] { rows.clear(); });
    connect(manager, &TasksManager::addVentilationToQMLTree, this,
            [this](const QString &device, const QString &date, const QString &time, const QString &,
                   const QString &, const QString &, bool favorite, const QString &, int id) {
                rows.append({device, date, time, favorite, id});
            });
    connect(manager, &TasksManager::updateDatesList, this, [this](const QStringList &list) { dates = list; });
}

void TestEndToEnd::waitForFrames(int wireCode, int count)
{
    const SimulatedVelmora &device = *devicePeer;
    QVERIFY2(
        QTest::qWaitFor([&] { return device.frameCount(wireCode) >= count; }, deviceWaitMs),
        qPrintable(QString("frame %1 seen %2 times").arg(wireCode, 0, 16).arg(device.frameCount(wireCode))));
}

// Discovery ends with the clock setting.
void TestEndToEnd::waitUntilDiscovered()
{
    waitForFrames(0x85, 1);
    QVERIFY(QTest::qWaitFor([&] { return talvik->isIdle(); }, deviceWaitMs));
}

// Downloads the device's three ventilations; they are stored, erased from the device and published.
void TestEndToEnd::downloadThree()
{
    waitUntilDiscovered();
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    QSignalSpy erased(talvik, &Talvik::ventilationsExtractedEnd);
    talvik->extractVentilations();
    QVERIFY(erasing.wait(deviceWaitMs));
    QCOMPARE(erasing.first().first().toInt(), 3);
    QVERIFY(erased.size() == 1 || erased.wait(deviceWaitMs));
    QVERIFY(devicePeer->memory().isEmpty());
    QCOMPARE(rows.size(), 3);
}

void TestEndToEnd::discoveryAsksIdentityThenClock()
{
    QSignalSpy version(talvik, &Talvik::receivedDeviceVersion);
    waitForFrames(0x85, 1);
    QVERIFY(wireCodes.size() >= 4);
    QCOMPARE(wireCodes.mid(0, 4), (QList<int>{0x80, 0x75, 0x70, 0x85}));
    QVERIFY(version.size() == 1 || version.wait(deviceWaitMs));
    QCOMPARE(talvik->getDeviceVersion(), QString("1.4.0"));
    QCOMPARE(devicePeer->clockBytes().size(), 7);
    QVERIFY(QTest::qWaitFor([&] { return talvik->isIdle(); }, deviceWaitMs));
}

void TestEndToEnd::downloadStoresErasesAndPublishes()
{
    QObject *window = engine->rootObjects().first();
    QObject *progress = window->findChild<QObject *>("erasingVentilationsDialog");
    QObject *result = window->findChild<QObject *>("messageDialog");
    QVERIFY(progress && result);
    QVERIFY(!result->property("visible").toBool());
    // Connected after the window's handlers: sees the window as it is once the count arrived.
    QObject sampler;
    bool progressShown = false;
    connect(manager, &TasksManager::erasingVentilations, &sampler,
            [&] { progressShown = progress->property("visible").toBool(); });

    downloadThree();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(progressShown);

    QTRY_VERIFY(result->property("visible").toBool());
    QCOMPARE(result->property("title").toString(), QString("Ventilations extracted successfully"));
    QCOMPARE(result->property("text").toString(),
             QString("Number of ventilations extracted : 3.<br><b>You can now unplug the device.</b>"));
    QTRY_VERIFY(!progress->property("visible").toBool());
    QMetaObject::invokeMethod(result, "close");

    LogCapture quiet;
    QCOMPARE(database->getVentilations().size(), 3);
    QCOMPARE(rows.size(), 3);
    for (int i = 1; i < rows.size(); ++i) {
        const QDate newer = QDate::fromString(rows.at(i - 1).date, "dd/MM/yy");
        const QDate older = QDate::fromString(rows.at(i).date, "dd/MM/yy");
        QVERIFY(newer > older || (newer == older && rows.at(i - 1).time >= rows.at(i).time));
    }
    for (const Row &row : std::as_const(rows))
        QCOMPARE(row.device, QString("00012345"));
}

void TestEndToEnd::exportSelectionAsCsvFiles()
{
    downloadThree();
    if (QTest::currentTestFailed())
        return;
    const QTemporaryDir &folder = *scratch;
    QVERIFY(QDir(folder.path()).mkpath("export"));
    const QString exportUrl = QUrl::fromLocalFile(folder.filePath("export")).toString();
    LogCapture quiet;
    for (const Row &row : std::as_const(rows))
        manager->addVentilationId(row.id);
    QVERIFY(manager->exportVentilation(exportUrl));
    QCOMPARE(manager->getLastExportPath(), exportUrl);

    const QString fixturePath = QFINDTESTDATA("fixtures/demo");
    QVERIFY(!fixturePath.isEmpty());
    const QDir fixtures(fixturePath);
    const QStringList expected = fixtures.entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(folder.filePath("export")).entryList(QDir::Files, QDir::Name), expected);
    for (const QString &name : expected)
        QCOMPARE(readFile(folder.filePath("export/" + name)), readFile(fixtures.filePath(name)));
}

void TestEndToEnd::favouriteAndDelete()
{
    downloadThree();
    if (QTest::currentTestFailed())
        return;
    LogCapture quiet;
    const int first = rows.first().id;
    QVERIFY(manager->updateFavorite(first, true));
    manager->updateVentilations();
    QVERIFY(rows.first().favorite);

    manager->addVentilationId(first);
    QVERIFY(manager->deleteVentilation());
    QCOMPARE(rows.size(), 2);
    for (const Row &row : std::as_const(rows))
        QVERIFY(row.id != first);
}

void TestEndToEnd::autoExtractOnRediscovery()
{
    downloadThree();
    if (QTest::currentTestFailed())
        return;
    SimulatedVelmora &device = *devicePeer;
    LogCapture quiet;
    QVERIFY(manager->setAutoExtract(true));
    QSignalSpy lost(talvik, &Talvik::connectionLost);
    QSignalSpy discovered(talvik, &Talvik::deviceDiscovered);
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);

    device.unplug();
    // Five recorded since the first download.
    device.setMemory(makeDemoMemory(5, 3));
    QVERIFY(lost.wait(deviceWaitMs));
    QVERIFY(device.plugIn());
    QVERIFY(discovered.wait(deviceWaitMs));
    QVERIFY(erasing.size() == 1 || erasing.wait(deviceWaitMs));
    QCOMPARE(erasing.first().first().toInt(), 5);
    QCOMPARE(rows.size(), 8);
}

void TestEndToEnd::firmwarePackageCheck()
{
    waitUntilDiscovered();
    if (QTest::currentTestFailed())
        return;
    const QTemporaryDir &folder = *scratch;
    QSignalSpy version(talvik, &Talvik::receivedDeviceVersion);
    QVERIFY(!talvik->getDeviceVersion().isEmpty() || version.wait(deviceWaitMs));
    QSignalSpy badFolder(manager, &TasksManager::badFirmwareFolder);
    QSignalSpy older(manager, &TasksManager::olderVersion);
    QSignalSpy started(talvik, &Talvik::startUpdate);
    LogCapture quiet;

    const QString incomplete = makePackage(folder, "incomplete", "1.5.0", false);
    manager->updateFirmware(incomplete, false);
    QCOMPARE(badFolder.size(), 1);

    const QString same = makePackage(folder, "same", "1.4.0.");
    manager->updateFirmware(same, false);
    QCOMPARE(older.size(), 1);
    QCOMPARE(older.first().at(0).toString(), QString("1.4.0"));
    QCOMPARE(older.first().at(1).toString(), same);
    QCOMPARE(started.size(), 0);

    const int requests = devicePeer->frameCount(0x10);
    const QString newer = makePackage(folder, "newer", "1.5.0.");
    manager->updateFirmware(newer, false);
    QCOMPARE(started.size(), 1);
    QCOMPARE(badFolder.size(), 1);
    QCOMPARE(older.size(), 1);
    waitForFrames(0x10, requests + 1);
}

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
