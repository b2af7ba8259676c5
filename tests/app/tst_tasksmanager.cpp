#include "database.h"
#include "databaseholder.h"
#include "dumpbuilder.h"
#include "filebytes.h"
#include "logcapture.h"
#include "programobjects.h"
#include "serialportcommunication.h"
#include "storeresulttext.h"
#include "ventilation.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#if __has_include(<sys/resource.h>)
#include <csignal>
#include <sys/resource.h>
#define HAVE_FILE_SIZE_LIMIT 1
#endif

using namespace dumpbuilder;

namespace {

const QString tag = "Brindock                - ";

// Every list signal of the controller, in emission order, as short texts.
class ListRecorder : public QObject
{
public:
    explicit ListRecorder(TasksManager *manager)
    {
        connect(manager, &TasksManager::updateReinitFilters, this, [this] { events.append("reinit"); });
        connect(manager, &TasksManager::cleanVentilationsDisplay, this, [this] { events.append("clean"); });
        connect(manager, &TasksManager::addVentilationToQMLTree, this,
                [this](const QString &device, const QString &date, const QString &time, const QString &type,
                       const QString &volume, const QString &frequency, bool favorite, const QString &mode,
                       int id) {
                    rows.append(QStringList{device, date, time, type, volume, frequency,
                                            favorite ? "favorite" : "-", mode}
                                    .join('|'));
                    ids.append(id);
                    events.append("row");
                });
        connect(manager, &TasksManager::updateDatesList, this, [this](const QStringList &list) {
            dates = list;
            events.append("dates");
        });
        connect(manager, &TasksManager::updateDevicesList, this, [this](const QStringList &list) {
            devices = list;
            events.append("devices");
        });
    }
    void clear()
    {
        events.clear();
        rows.clear();
        ids.clear();
    }
    QStringList events;
    QStringList rows;
    QList<int> ids;
    QStringList dates;
    QStringList devices;
};

Header at(int year, int month, int day, int hour, int minute, quint8 flagsA = 0)
{
    Header h;
    h.year = quint8(year);
    h.month = quint8(month);
    h.day = quint8(day);
    h.hour = quint8(hour);
    h.minute = quint8(minute);
    h.flagsA = flagsA;
    return h;
}

// One cycle of 500/100 mL over 3 s: mean volume 220 mL, mean frequency 20 per minute.
const QList<CycleData> oneCycle = {CycleData{0, 800, 1200, 1000, 500, 100, 0}};

bool executeOnFile(const QString &statement)
{
    QSqlQuery query;
    return query.exec(statement);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestTasksManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void qmlInterfaceInMetaObjectOrder();

    void emptyDatabasePublishesEmptyLists();
    void rowsNewestFirstWithTheirTexts();
    void sameDateAndTimeBothListed();
    void refreshEmptiesSelection();
    void selectionKeepsEachIdOnce();
    void deleteWithoutSelectionDoesNothing();
    void deleteSelectedAndRefresh();
    void exportWritesOneFilePerSelectedVentilation();
    void exportIntoMissingFolderKeepsState();
    void exportWithoutSelection();
    void settingsAndFavorites();
    void extractionWithRecordsAsksForErase();
    void extractionWithoutRecordsEndsTheDownload();
    void extractionNotStoredIsNotErased_data();
    void extractionNotStoredIsNotErased();
    void storedExtractionIsNoFailure_data();
    void storedExtractionIsNoFailure();
    void dumpDownloadedAgainIsListedOnce();
    void emptySerialNumberIsNoName();
    void lostConnectionForgetsTheDeviceName_data();
    void lostConnectionForgetsTheDeviceName();
    void unreadableListIsKept_data();
    void unreadableListIsKept();
    void refusedDeleteIsTold_data();
    void refusedDeleteIsTold();
    void refusedFavoriteIsTold();
    void exportThatCannotReadSavesNothing_data();
    void exportThatCannotReadSavesNothing();
    void exportGivesEachVentilationItsOwnFile();
    void exportOntoAFullDiskLeavesNoCutFile();
    void recordsThatDecodeAlikeAreListedOnce_data();
    void recordsThatDecodeAlikeAreListedOnce();

private:
    StoreResult store(const QByteArray &dump, const QString &deviceName = "00012345");
    void startController();
    QList<int> publishedIds();
    QString databasePath() const { return folder.filePath("brindock.db"); }

    QTemporaryDir folder;
    ProgramObjects *program = nullptr;
    Database *database = nullptr;
    Talvik *talvik = nullptr;
    TasksManager *manager = nullptr;
};

void TestTasksManager::init()
{
    QVERIFY(folder.isValid());
    program = new ProgramObjects(new SerialPortCommunication(nullptr), folder.filePath("brindock.db"));
    database = &program->db;
    talvik = &program->talvik;
    manager = &program->dokManager;
    LogCapture quiet;
    database->init(folder.filePath("brindock.db"));
}

void TestTasksManager::cleanup()
{
    LogCapture quiet;
    database->close();
    talvik->close(); // deletes the driver's link objects, which belong to nobody
    delete program;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QFile::remove(folder.filePath("brindock.db"));
}

StoreResult TestTasksManager::store(const QByteArray &dump, const QString &deviceName)
{
    LogCapture quiet;
    return createVentilations(dump, database, deviceName);
}

// The controller's own start, on the database of the test: it connects itself to the driver.
void TestTasksManager::startController()
{
    LogCapture quiet;
    database->close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    manager->init();
}

void TestTasksManager::qmlInterfaceInMetaObjectOrder()
{
    const QStringList expected = {
        "addVentilationToQMLTree(QString deviceName,QString ventilationDate,QString ventilationTime,"
        "QString ventilationType,QString ventilationMeanVolume,QString ventilationMeanFrequency,"
        "bool ventilationIsFavorite,QString ventilationIsDiagnostic,int ventilationId)",
        "cleanVentilationsDisplay()",
        "updateDatesList(QStringList dates)",
        "updateDevicesList(QStringList devices)",
        "updateReinitFilters()",
        "badFirmwareFolder()",
        "olderVersion(QString version,QString path)",
        "erasingVentilations(int numberOfVentilations)",
        "noVentilationToExtract()",
        "storingFailed()",
        "ventilationsUnreadable(QString databasePath)",
        "exportUnreadable(QString databasePath)",
        "exportMissing(int missing)",
        "exportFailed(QString folder,int saved,int selected)",
        "favoriteRefused(QString databasePath)",
        "deletionRefused(QString databasePath)",
        "init()",
        "handleDeviceDiscovered()",
        "updateVentilations()",
        "bool updateFavorite(int ventilationId,bool favorite)",
        "handleVentilationsExtracted(const QByteArray* ventilationsBuffer)",
        "handleDeviceNameReceived(QString deviceName)",
        "handlePingDevice()",
        "addVentilationId(int ventilationId)",
        "removeVentilationId(int ventilationId)",
        "bool deleteVentilation()",
        "resetSelectedVentilations()",
        "int getVentilationNumberSelected()",
        "bool exportVentilation(QString path)",
        "close()",
        "QString getApplicationPath()",
        "bool getAutoExtract()",
        "bool setAutoExtract(bool autoExtract)",
        "updateFirmware(QString path,bool forceDonwgrade)",
        "QString getDokVersion()",
        "QString getLastExportPath()",
    };
    const QMetaObject &meta = TasksManager::staticMetaObject;
    QStringList actual;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QStringList parameters;
        for (int p = 0; p < method.parameterCount(); ++p)
            parameters.append(method.parameterTypeName(p) + ' ' + method.parameterNames().at(p));
        const QString returned =
            method.returnType() == QMetaType::Void ? QString() : method.typeName() + QString(' ');
        actual.append(returned + method.name() + '(' + parameters.join(',') + ')');
        QCOMPARE(method.methodType(), i - meta.methodOffset() < 16 ? QMetaMethod::Signal : QMetaMethod::Slot);
    }
    QCOMPARE(actual, expected);
}

void TestTasksManager::emptyDatabasePublishesEmptyLists()
{
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();
    QCOMPARE(recorder.events, (QStringList{"reinit", "clean", "dates", "devices"}));
    QVERIFY(recorder.dates.isEmpty());
    QVERIFY(recorder.devices.isEmpty());
}

void TestTasksManager::rowsNewestFirstWithTheirTexts()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 3, 5, 8, 0, 0x02), oneCycle)),
             StoreResult::stored(2));
    QCOMPARE(store(record(at(24, 1, 2, 9, 0, 0x01), oneCycle) + record(at(24, 13, 1, 9, 0), oneCycle), "abc"),
             StoreResult::stored(2));
    QCOMPARE(store(record(at(23, 12, 31, 23, 59), oneCycle), "ABC"), StoreResult::stored(1));

    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();

    QCOMPARE(recorder.events,
             (QStringList{"reinit", "clean", "row", "row", "row", "row", "row", "dates", "devices"}));
    QCOMPARE(recorder.rows, (QStringList{
                                "00012345|05/03/24|08:00|NA|220|20|-|Diagnostic",
                                "00012345|02/01/24|10:30|Continuous|220|20|-|Monitored",
                                "abc|02/01/24|09:00|30:2|220|20|-|Monitored",
                                "ABC|31/12/23|23:59|Continuous|220|20|-|Monitored",
                                "abc||09:00|Continuous|220|20|-|Monitored",
                            }));
    QCOMPARE(recorder.dates, (QStringList{"05/03/24", "02/01/24", "31/12/23", ""}));
    QCOMPARE(recorder.devices, (QStringList{"00012345", "abc", "ABC"}));
}

void TestTasksManager::sameDateAndTimeBothListed()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 2, 10, 30, 0x01), oneCycle)),
             StoreResult::stored(2));
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();
    QCOMPARE(recorder.rows.size(), 2);
    QCOMPARE(recorder.dates, QStringList{"02/01/24"});
}

void TestTasksManager::refreshEmptiesSelection()
{
    LogCapture quiet;
    manager->addVentilationId(1);
    manager->addVentilationId(2);
    QCOMPARE(manager->getVentilationNumberSelected(), 2);
    manager->updateVentilations();
    QCOMPARE(manager->getVentilationNumberSelected(), 0);
}

void TestTasksManager::selectionKeepsEachIdOnce()
{
    LogCapture log;
    manager->addVentilationId(7);
    manager->addVentilationId(7);
    manager->removeVentilationId(9);
    QCOMPARE(manager->getVentilationNumberSelected(), 1);
    QCOMPARE(log.lines(), (QStringList{"ADDING VENTILATION ID: 7", "VENTILATION ID: 7 ALREADY ADDED",
                                       "REMOVING VENTILATION ID: 9"}));
    manager->removeVentilationId(7);
    QCOMPARE(manager->getVentilationNumberSelected(), 0);
    manager->addVentilationId(3);
    manager->resetSelectedVentilations();
    QCOMPARE(manager->getVentilationNumberSelected(), 0);

    // A removed or reset id is added again as a new one.
    log.clear();
    manager->addVentilationId(7);
    manager->addVentilationId(3);
    QCOMPARE(manager->getVentilationNumberSelected(), 2);
    QCOMPARE(log.lines(), (QStringList{"ADDING VENTILATION ID: 7", "ADDING VENTILATION ID: 3"}));
}

void TestTasksManager::deleteWithoutSelectionDoesNothing()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle)), StoreResult::stored(1));
    ListRecorder recorder(manager);
    LogCapture log;
    QVERIFY(manager->deleteVentilation());
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(log.lines(), QStringList{tag + "No ventilation selected"});
}

void TestTasksManager::deleteSelectedAndRefresh()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle) +
                   record(at(24, 1, 4, 10, 30), oneCycle)),
             StoreResult::stored(3));
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();
    const QList<int> ids = recorder.ids;
    manager->addVentilationId(ids.at(0));
    manager->addVentilationId(ids.at(2));
    recorder.clear();

    QVERIFY(manager->deleteVentilation());
    QCOMPARE(recorder.ids, QList<int>{ids.at(1)});
    QCOMPARE(recorder.dates, QStringList{"03/01/24"});
    QCOMPARE(manager->getVentilationNumberSelected(), 0);
}

void TestTasksManager::exportWritesOneFilePerSelectedVentilation()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 11, 45, 0x01), oneCycle) +
                   record(at(24, 1, 4, 12, 0), oneCycle)),
             StoreResult::stored(3));
    QTemporaryDir exportFolder;
    const QString url = QUrl::fromLocalFile(exportFolder.path()).toString();
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();
    QCOMPARE(manager->getLastExportPath(), QString());
    for (int id : std::as_const(recorder.ids))
        manager->addVentilationId(id);

    QVERIFY(manager->exportVentilation(url));
    const QStringList files = QDir(exportFolder.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{"00012345_240102_103000.csv", "00012345_240103_114500.csv",
                                 "00012345_240104_120000.csv"}));
    for (const QString &file : files) {
        QFile csv(exportFolder.filePath(file));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().contains("00012345"));
    }
    QCOMPARE(manager->getVentilationNumberSelected(), 0);
    QCOMPARE(manager->getLastExportPath(), url);
}

void TestTasksManager::exportIntoMissingFolderKeepsState()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle)), StoreResult::stored(1));
    ListRecorder recorder(manager);
    LogCapture log;
    manager->updateVentilations();
    manager->addVentilationId(recorder.ids.first());
    const QString missing = QUrl::fromLocalFile(folder.filePath("no/such/folder")).toString();

    QVERIFY(!manager->exportVentilation(missing));
    QCOMPARE(log.startingWith(tag + "Error: cannot open file ").size(), 1);
    QCOMPARE(manager->getVentilationNumberSelected(), 1);
    QCOMPARE(manager->getLastExportPath(), QString());
    QVERIFY(!QFileInfo::exists(folder.filePath("no")));
}

void TestTasksManager::exportWithoutSelection()
{
    LogCapture log;
    QVERIFY(manager->exportVentilation(QUrl::fromLocalFile(folder.path()).toString()));
    QCOMPARE(log.lines(), QStringList{tag + "No ventilation selected"});
    QCOMPARE(manager->getLastExportPath(), QString());
}

void TestTasksManager::settingsAndFavorites()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle)), StoreResult::stored(1));
    ListRecorder recorder(manager);
    LogCapture quiet;
    QCOMPARE(manager->getDokVersion(), QString("1.4.0"));
    QVERIFY(!manager->getAutoExtract());
    QVERIFY(manager->setAutoExtract(true));
    QVERIFY(manager->getAutoExtract());

    manager->updateVentilations();
    const int id = recorder.ids.first();
    QVERIFY(manager->updateFavorite(id, true));
    recorder.clear();
    manager->updateVentilations();
    QVERIFY(recorder.rows.first().contains("|favorite|"));
}

void TestTasksManager::extractionWithRecordsAsksForErase()
{
    const QByteArray dump = record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle);
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    QSignalSpy nothing(manager, &TasksManager::noVentilationToExtract);
    ListRecorder recorder(manager);
    LogCapture log;

    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(talvik->getNumberOfTasks(), 1);
    QCOMPARE(erasing.size(), 1);
    QCOMPARE(erasing.first().first().toInt(), 2);
    QCOMPARE(nothing.size(), 0);
    QVERIFY(log.contains(tag + "Ventilations extracted"));
    // Stored before any serial number arrived.
    QCOMPARE(recorder.devices, QStringList{"unkown"});
    QCOMPARE(recorder.rows.size(), 2);

    manager->handleDeviceNameReceived("12345a678");
    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(recorder.devices, (QStringList{"unkown", "12345a678"}));
}

void TestTasksManager::extractionWithoutRecordsEndsTheDownload()
{
    const QByteArray dump = QByteArray(64, '\xFF');
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    QSignalSpy nothing(manager, &TasksManager::noVentilationToExtract);
    ListRecorder recorder(manager);
    LogCapture log;

    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(talvik->getNumberOfTasks(), 0);
    QCOMPARE(erasing.size(), 0);
    QCOMPARE(nothing.size(), 1);
    QVERIFY(log.contains(tag + "No ventilation extracted"));
    QCOMPARE(recorder.events.mid(0, 2), (QStringList{"reinit", "clean"}));
}

// A dump that could not be stored stays on the device: no erase, the download ends as failed.
void TestTasksManager::extractionNotStoredIsNotErased_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("database closed") << "closed";
    QTest::newRow("the dump refused") << "CREATE TRIGGER refuse BEFORE INSERT ON eeproms "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    QTest::newRow("the 11th record refused") << "CREATE TRIGGER refuse BEFORE INSERT ON ventilations WHEN "
                                                "(SELECT count(*) FROM ventilations) >= 10 "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END";
}

void TestTasksManager::extractionNotStoredIsNotErased()
{
    QFETCH(QString, refusal);
    QByteArray dump;
    for (int minute = 0; minute < 12; ++minute)
        dump += record(at(24, 1, 2, 10, minute), oneCycle);
    LogCapture log;
    if (refusal == "closed") {
        database->close();
    } else {
        QSqlQuery refuse;
        QVERIFY(refuse.exec(refusal));
    }
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    QSignalSpy nothing(manager, &TasksManager::noVentilationToExtract);
    QSignalSpy failed(manager, &TasksManager::storingFailed);
    QSignalSpy unreadable(manager, &TasksManager::ventilationsUnreadable);
    ListRecorder recorder(manager);

    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(talvik->getNumberOfTasks(), 0);
    QCOMPARE(erasing.size(), 0);
    QCOMPARE(nothing.size(), 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY(log.contains(tag + "Ventilations not stored"));
    QVERIFY(!log.contains(tag + "No ventilation extracted"));
    // The list is refreshed all the same, and holds nothing of the dump; a closed database cannot
    // be read: the list stays as shown, and that is told.
    if (refusal == "closed") {
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(unreadable.size(), 1);
    } else {
        QCOMPARE(recorder.events, (QStringList{"reinit", "clean", "dates", "devices"}));
        QCOMPARE(unreadable.size(), 0);
    }
    if (refusal != "closed") {
        QSqlQuery count;
        QVERIFY(count.exec("SELECT (SELECT count(*) FROM eeproms) + (SELECT count(*) FROM ventilations)"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }
}

// An extraction that is stored, or that holds nothing to store, is no failure: it ends as a
// download or as nothing to extract, and storingFailed() is not emitted.
void TestTasksManager::storedExtractionIsNoFailure_data()
{
    QTest::addColumn<QByteArray>("storedBefore");
    QTest::addColumn<bool>("withDump");
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<int>("erasing"); // the count of erasingVentilations; 0: noVentilationToExtract

    const QByteArray two = record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle);
    QTest::newRow("new records") << QByteArray() << true << two << 2;
    QTest::newRow("records stored before") << two << true << two << 2;
    QTest::newRow("a dump without records") << QByteArray() << true << QByteArray(64, '\xFF') << 0;
    QTest::newRow("an empty dump") << QByteArray() << true << QByteArray() << 0;
    QTest::newRow("no dump") << QByteArray() << false << QByteArray() << 0;
}

void TestTasksManager::storedExtractionIsNoFailure()
{
    QFETCH(QByteArray, storedBefore);
    QFETCH(bool, withDump);
    QFETCH(QByteArray, dump);
    QFETCH(int, erasing);
    manager->handleDeviceNameReceived("00012345");
    if (!storedBefore.isEmpty())
        QCOMPARE(store(storedBefore), StoreResult::stored(2));
    QSignalSpy erasingSpy(manager, &TasksManager::erasingVentilations);
    QSignalSpy nothing(manager, &TasksManager::noVentilationToExtract);
    QSignalSpy failed(manager, &TasksManager::storingFailed);
    LogCapture log;

    manager->handleVentilationsExtracted(withDump ? &dump : nullptr);
    QCOMPARE(erasingSpy.size(), erasing > 0 ? 1 : 0);
    if (erasing > 0)
        QCOMPARE(erasingSpy.first().first().toInt(), erasing);
    QCOMPARE(nothing.size(), erasing > 0 ? 0 : 1);
    QCOMPARE(failed.size(), 0);
    QVERIFY(!log.contains(tag + "Ventilations not stored"));
}

// The same dump downloaded again (its erase was lost): its records are listed once, and the
// count and the erase are those of the whole dump.
void TestTasksManager::dumpDownloadedAgainIsListedOnce()
{
    const QByteArray dump = record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle) +
                            record(at(24, 1, 4, 10, 30), oneCycle);
    manager->handleDeviceNameReceived("12345a678");
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    ListRecorder recorder(manager);
    LogCapture quiet;

    manager->handleVentilationsExtracted(&dump);
    const int queued = talvik->getNumberOfTasks();
    recorder.clear();
    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(talvik->getNumberOfTasks(), queued + 1);
    QCOMPARE(erasing.size(), 2);
    QCOMPARE(erasing.at(1).first().toInt(), 3);
    QCOMPARE(recorder.rows.size(), 3);
    QCOMPARE(QSet<int>(recorder.ids.begin(), recorder.ids.end()).size(), 3);
}

QList<int> TestTasksManager::publishedIds()
{
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->updateVentilations();
    return recorder.ids;
}

// An empty serial-number answer names no device: what it downloads is stored as "unkown".
void TestTasksManager::emptySerialNumberIsNoName()
{
    const QByteArray dump = record(at(24, 1, 2, 10, 30), oneCycle);
    ListRecorder recorder(manager);
    LogCapture quiet;
    manager->handleDeviceNameReceived("12345a678");
    manager->handleDeviceNameReceived("");
    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(recorder.devices, QStringList{"unkown"});
}

// The device that answers after a lost connection may be another one: until it reports its
// serial number, what it holds is stored under "unkown", not under the name of the one before.
void TestTasksManager::lostConnectionForgetsTheDeviceName_data()
{
    QTest::addColumn<QStringList>("events"); // "lost", or the serial number reported
    QTest::addColumn<QString>("storedUnder");
    QTest::newRow("named, then lost") << QStringList{"12345a678", "lost"} << "unkown";
    QTest::newRow("lost, then named") << QStringList{"lost", "98765b432"} << "98765b432";
    QTest::newRow("named, lost, named again") << QStringList{"12345a678", "lost", "98765b432"} << "98765b432";
}

void TestTasksManager::lostConnectionForgetsTheDeviceName()
{
    QFETCH(QStringList, events);
    QFETCH(QString, storedUnder);
    startController();
    const QByteArray dump = record(at(24, 1, 2, 10, 30), oneCycle);
    ListRecorder recorder(manager);
    LogCapture quiet;

    for (const QString &event : std::as_const(events)) {
        if (event == "lost")
            emit talvik->connectionLost();
        else
            emit talvik->receivedDeviceSerialNumber(event);
    }
    manager->handleVentilationsExtracted(&dump);
    QCOMPARE(recorder.devices, QStringList{storedUnder});
}

// A refresh that cannot read emits none of the list's signals: the list shown stays, with its
// selection, and the window is told which file could not be read.
void TestTasksManager::unreadableListIsKept_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("held by another program") << "held";
    QTest::newRow("database closed") << "closed";
}

void TestTasksManager::unreadableListIsKept()
{
    QFETCH(QString, refusal);
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle)),
             StoreResult::stored(2));
    const QList<int> ids = publishedIds();
    manager->addVentilationId(ids.first());
    std::unique_ptr<DatabaseHolder> holder;
    if (refusal == "held")
        QVERIFY((holder = std::make_unique<DatabaseHolder>(databasePath()))->isHolding());
    else
        database->close();
    ListRecorder recorder(manager);
    QSignalSpy unreadable(manager, &TasksManager::ventilationsUnreadable);
    LogCapture log;

    manager->updateVentilations();
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(unreadable.size(), 1);
    QCOMPARE(unreadable.first().first().toString(), QDir::toNativeSeparators(databasePath()));
    QVERIFY(log.contains(tag + "Error: ventilations cannot be read, the list is kept"));
    QCOMPARE(manager->getVentilationNumberSelected(), 1);
}

// A delete the database refuses returns false and is told; the list then shows what is stored,
// or stays as shown when that cannot be read either.
void TestTasksManager::refusedDeleteIsTold_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("events");
    const QStringList all = {"reinit", "clean", "row", "row", "row", "dates", "devices"};
    QTest::newRow("refused by the file") << "trigger" << all;
    QTest::newRow("held by another program") << "held" << QStringList{};
}

void TestTasksManager::refusedDeleteIsTold()
{
    QFETCH(QString, refusal);
    QFETCH(QStringList, events);
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), oneCycle) +
                   record(at(24, 1, 4, 10, 30), oneCycle)),
             StoreResult::stored(3));
    const QList<int> ids = publishedIds();
    manager->addVentilationId(ids.at(0));
    manager->addVentilationId(ids.at(2));
    std::unique_ptr<DatabaseHolder> holder;
    if (refusal == "held")
        QVERIFY((holder = std::make_unique<DatabaseHolder>(databasePath()))->isHolding());
    else
        QVERIFY(executeOnFile("CREATE TRIGGER refuse BEFORE DELETE ON ventilations "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ListRecorder recorder(manager);
    QSignalSpy refused(manager, &TasksManager::deletionRefused);
    QSignalSpy unreadable(manager, &TasksManager::ventilationsUnreadable);
    LogCapture log;

    QVERIFY(!manager->deleteVentilation());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), QDir::toNativeSeparators(databasePath()));
    QVERIFY(log.contains(tag + "Error: ventilations not deleted"));
    QCOMPARE(recorder.events, events);
    QCOMPARE(unreadable.size(), events.isEmpty() ? 1 : 0);
    QCOMPARE(manager->getVentilationNumberSelected(), 0);
    holder.reset();
    QCOMPARE(publishedIds(), ids);
}

// A star the database refuses: false, told, and the stored flag unchanged.
void TestTasksManager::refusedFavoriteIsTold()
{
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle)), StoreResult::stored(1));
    const int id = publishedIds().first();
    QVERIFY(executeOnFile("CREATE TRIGGER refuse BEFORE UPDATE OF favorite ON ventilations "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QSignalSpy refused(manager, &TasksManager::favoriteRefused);
    LogCapture quiet;
    QVERIFY(!manager->updateFavorite(id, true));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), QDir::toNativeSeparators(databasePath()));
    ListRecorder recorder(manager);
    manager->updateVentilations();
    QVERIFY(recorder.rows.first().endsWith("|-|Monitored"));
}

// An export whose records cannot be read, or one of whose records is gone, writes nothing,
// keeps the selection and the stored folder, and tells it; the same export works afterwards.
void TestTasksManager::exportThatCannotReadSavesNothing_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("held by another program") << "held";
    QTest::newRow("a selected record deleted meanwhile") << "deleted";
}

void TestTasksManager::exportThatCannotReadSavesNothing()
{
    QFETCH(QString, refusal);
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 11, 45), oneCycle) +
                   record(at(24, 1, 4, 12, 0), oneCycle)),
             StoreResult::stored(3));
    QTemporaryDir exportFolder;
    const QString url = QUrl::fromLocalFile(exportFolder.path()).toString();
    const QList<int> ids = publishedIds();
    for (int id : ids)
        manager->addVentilationId(id);
    std::unique_ptr<DatabaseHolder> holder;
    if (refusal == "held")
        QVERIFY((holder = std::make_unique<DatabaseHolder>(databasePath()))->isHolding());
    else
        QVERIFY(executeOnFile(QString("DELETE FROM ventilations WHERE id = %1").arg(ids.at(1))));
    QSignalSpy unreadable(manager, &TasksManager::exportUnreadable);
    QSignalSpy missing(manager, &TasksManager::exportMissing);
    QSignalSpy failed(manager, &TasksManager::exportFailed);
    LogCapture log;

    QVERIFY(!manager->exportVentilation(url));
    QVERIFY(filesIn(exportFolder.path()).isEmpty());
    QCOMPARE(manager->getVentilationNumberSelected(), 3);
    holder.reset();
    QCOMPARE(manager->getLastExportPath(), QString());
    QCOMPARE(failed.size(), 0);
    if (refusal == "held") {
        QCOMPARE(unreadable.size(), 1);
        QCOMPARE(unreadable.first().first().toString(), QDir::toNativeSeparators(databasePath()));
        QCOMPARE(missing.size(), 0);
        QVERIFY(log.contains(tag + "Error: selected ventilations cannot be read"));
    } else {
        QCOMPARE(unreadable.size(), 0);
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing.first().first().toInt(), 1);
        QVERIFY(log.contains(tag + "Error: selected ventilations not found 1"));
        manager->removeVentilationId(ids.at(1));
    }

    QVERIFY(manager->exportVentilation(url));
    QCOMPARE(filesIn(exportFolder.path()).size(), refusal == "held" ? 3 : 2);
    QCOMPARE(manager->getLastExportPath(), url);
}

// Ventilations whose file names coincide each get a file: the first in database order the plain
// name, the next ones " (2)", " (3)"; a file left by an earlier export is replaced.
void TestTasksManager::exportGivesEachVentilationItsOwnFile()
{
    // Three starts in one minute, the second and third told apart by their mode; two without a
    // valid date (month 13) at one time.
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 2, 10, 30, 0x01), oneCycle) +
                   record(at(24, 13, 2, 9, 0), oneCycle) + record(at(24, 1, 2, 10, 30, 0x02), oneCycle) +
                   record(at(24, 13, 2, 9, 0, 0x01), oneCycle)),
             StoreResult::stored(5));
    QTemporaryDir exportFolder;
    const QString earlier = exportFolder.filePath("00012345_240102_103000.csv");
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an earlier export");
    }
    for (int id : publishedIds())
        manager->addVentilationId(id);
    LogCapture quiet;

    QVERIFY(manager->exportVentilation(QUrl::fromLocalFile(exportFolder.path()).toString()));
    QCOMPARE(filesIn(exportFolder.path()),
             (QStringList{"00012345_240102_103000 (2).csv", "00012345_240102_103000 (3).csv",
                          "00012345_240102_103000.csv", "00012345__090000 (2).csv", "00012345__090000.csv"}));
    QVERIFY(fileBytes(earlier).contains(";Continuous;Monitored;"));
    QVERIFY(fileBytes(exportFolder.filePath("00012345_240102_103000 (2).csv")).contains(";30:2;Monitored;"));
    QVERIFY(fileBytes(exportFolder.filePath("00012345_240102_103000 (3).csv")).contains(";NA;Blind;"));
}

// A disk that fills part-way: the file it cuts is removed, the files before it stay, and the
// failure names the folder and how many were saved.
void TestTasksManager::exportOntoAFullDiskLeavesNoCutFile()
{
#ifdef HAVE_FILE_SIZE_LIMIT
    QList<CycleData> manyCycles;
    for (int k = 0; k < 400; ++k)
        manyCycles.append(CycleData{quint32(k * 3000), 800, 1200, 1000, 500, 100, 0});
    QCOMPARE(store(record(at(24, 1, 2, 10, 30), oneCycle) + record(at(24, 1, 3, 10, 30), manyCycles) +
                   record(at(24, 1, 4, 10, 30), oneCycle)),
             StoreResult::stored(3));
    QTemporaryDir exportFolder;
    const QString url = QUrl::fromLocalFile(exportFolder.path()).toString();
    for (int id : publishedIds())
        manager->addVentilationId(id);
    QSignalSpy failed(manager, &TasksManager::exportFailed);
    LogCapture log;

    // Files of this process end at 4 KiB: the long ventilation's does not fit.
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool exported = manager->exportVentilation(url);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!exported);
    QCOMPARE(filesIn(exportFolder.path()), QStringList{"00012345_240102_103000.csv"});
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), QDir::toNativeSeparators(exportFolder.path()));
    QCOMPARE(failed.first().at(1).toInt(), 1);
    QCOMPARE(failed.first().at(2).toInt(), 3);
    QCOMPARE(log.startingWith(tag + "Error: cannot write file ").size(), 1);
    QCOMPARE(manager->getVentilationNumberSelected(), 3);
    QCOMPARE(manager->getLastExportPath(), QString());
#else
    QSKIP("no file size limit on this platform");
#endif
}

void TestTasksManager::recordsThatDecodeAlikeAreListedOnce_data()
{
    QTest::addColumn<QList<QByteArray>>("dumps");
    QTest::addColumn<QList<QByteArray>>("storedBodies");

    const QByteArray a = body(at(24, 1, 2, 10, 30), oneCycle);
    const QByteArray b = body(at(24, 1, 3, 10, 30), oneCycle);
    const QByteArray c = body(at(24, 1, 4, 10, 30), oneCycle);
    const QByteArray padding(24, '\xff');
    QList<CycleData> otherCycle = oneCycle;
    otherCycle[0].vi = 600;
    const QByteArray aOtherCycle = body(at(24, 1, 2, 10, 30), otherCycle);

    // The unused memory after the last record belongs to its body until a newer record follows.
    QTest::newRow("padding after the last record, then a newer record")
        << QList<QByteArray>{recordMarker + a + recordMarker + b + padding,
                             recordMarker + a + recordMarker + b + recordMarker + c}
        << QList<QByteArray>{a, b + padding, c};
    QTest::newRow("one record twice in a dump")
        << QList<QByteArray>{recordMarker + a + recordMarker + a} << QList<QByteArray>{a};
    QTest::newRow("the same header with another cycle")
        << QList<QByteArray>{recordMarker + a, recordMarker + aOtherCycle}
        << QList<QByteArray>{a, aOtherCycle};
}

// A record is already stored when a stored one decodes to the same header and cycles; the body
// kept is the one first received, and every record of a dump still counts for its erase.
void TestTasksManager::recordsThatDecodeAlikeAreListedOnce()
{
    QFETCH(QList<QByteArray>, dumps);
    QFETCH(QList<QByteArray>, storedBodies);
    manager->handleDeviceNameReceived("12345a678");
    QSignalSpy erasing(manager, &TasksManager::erasingVentilations);
    ListRecorder recorder(manager);
    LogCapture quiet;

    for (const QByteArray &dump : std::as_const(dumps)) {
        recorder.clear();
        manager->handleVentilationsExtracted(&dump);
        QCOMPARE(erasing.last().first().toInt(), int(dump.count(recordMarker)));
    }
    QCOMPARE(recorder.rows.size(), storedBodies.size());
    QSqlQuery query(QStringLiteral("SELECT ventilation FROM ventilations ORDER BY id"));
    QList<QByteArray> bodies;
    while (query.next())
        bodies.append(query.value(0).toByteArray());
    QCOMPARE(bodies, storedBodies);
}

QTEST_GUILESS_MAIN(TestTasksManager)
#include "tst_tasksmanager.moc"
