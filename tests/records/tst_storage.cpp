#include "database.h"
#include "databasefile.h"
#include "databaseholder.h"
#include "dumpbuilder.h"
#include "logcapture.h"
#include "recordtext.h"
#include "storeresulttext.h"
#include "ventilation.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace dumpbuilder;

namespace {

const QString emptyDumpLine =
    QStringLiteral("Ventilation             - Empty eeprom, no insertion in database");
const QString loadLine = QStringLiteral("Ventilation             - Load ventilations from database");

// The worked example: a 30:2 ventilation of three cycles.
QByteArray workedExampleBody()
{
    Header h;
    h.flagsA = 0x01;
    return body(h,
                {CycleData{1000, 800, 1200, 500, 500, 100, 0}, CycleData{3500, 800, 1200, 500, 500, 100, 0},
                 CycleData{6000, 800, 1200, 6000, 500, 100, 0x80}});
}

QByteArray threeRecordDump()
{
    Header second;
    second.minute = 31;
    return QByteArray::fromHex("0000") + recordMarker + workedExampleBody() + recordMarker + header() +
           recordMarker + body(second, {CycleData{}});
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void emptyDumpStoresNothing();
    void storesDumpAndItsRecords();
    void dumpWithoutRecordsIsStillStored();
    void refusedRecordStoresNothingOfTheDump_data();
    void refusedRecordStoresNothingOfTheDump();
    void storedRecordsAreNotStoredAgain_data();
    void storedRecordsAreNotStoredAgain();
    void failedCommitStoresNothing();
    void lostTransactionStoresNothing();
    void closedDatabaseStoresNothing();
    void loadsWorkedExample();
    void loadsInDatabaseOrderWithRowValues();
    void repairLinesFollowTheRowCount();
    void storedBodyWithoutCyclesLoadsWithZeroMeans();
    void failedReadLoadsNothing();
    void failedReadIsToldFromAnEmptyTable_data();
    void failedReadIsToldFromAnEmptyTable();
    void loadsTheGivenIdsInDatabaseOrder();
};

void TestStorage::cleanup()
{
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestStorage::emptyDumpStoresNothing()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    LogCapture capture;
    QCOMPARE(createVentilations(QByteArray(), &db, "A1"), StoreResult::noVentilation());
    QCOMPARE(capture.lines(), QStringList{emptyDumpLine});
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT count(*) FROM eeproms"), QVariantList{0});
}

void TestStorage::storesDumpAndItsRecords()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const QByteArray dump = threeRecordDump();
    QCOMPARE(createVentilations(dump, &db, "00012345"), StoreResult::stored(2));

    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT id, eeprom, deviceName FROM eeproms"),
             (QVariantList{1, dump, "00012345"}));
    Header second;
    second.minute = 31;
    QCOMPARE(reader.values("SELECT id, eepromId, favorite, ventilation FROM ventilations ORDER BY id"),
             (QVariantList{1, 1, 0, workedExampleBody(), 2, 1, 0, body(second, {CycleData{}})}));
}

void TestStorage::dumpWithoutRecordsIsStillStored()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const QByteArray dump = QByteArray::fromHex("0102030405") + recordMarker + header();
    QCOMPARE(createVentilations(dump, &db, "A1"), StoreResult::noVentilation());
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT eeprom FROM eeproms"), QVariantList{dump});
    QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{0});
}

// The database refuses the n-th record insert of a dump: the dump goes as a whole, the dumps
// stored before it stay.
void TestStorage::refusedRecordStoresNothingOfTheDump_data()
{
    QTest::addColumn<int>("refused");
    QTest::newRow("first record") << 1;
    QTest::newRow("a record in the middle") << 3;
    QTest::newRow("last record") << 5;
}

void TestStorage::refusedRecordStoresNothingOfTheDump()
{
    QFETCH(int, refused);
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const QByteArray earlier = recordMarker + body({}, {CycleData{}}) + recordMarker + workedExampleBody();
    QCOMPARE(createVentilations(earlier, &db, "A1"), StoreResult::stored(2));
    QVERIFY(
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ventilations WHEN (SELECT "
                               "count(*) FROM ventilations) >= %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(2 + refused - 1)));
    QByteArray dump;
    for (int minute = 0; minute < 5; ++minute) {
        Header h;
        h.minute = quint8(minute);
        dump += recordMarker + body(h, {CycleData{}});
    }

    LogCapture capture;
    QCOMPARE(createVentilations(dump, &db, "A1"), StoreResult::notStored());
    QCOMPARE(capture.lines().count("Database                - Insert ventilation ok"), refused - 1);
    QCOMPARE(capture.lines().count("Database                - Error: insert ventilation failed"), 1);
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT eeprom FROM eeproms"), QVariantList{earlier});
    QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{2});
}

// A record already stored for the same device is not stored again, and still counts; the dump
// itself is kept again as received.
void TestStorage::storedRecordsAreNotStoredAgain_data()
{
    QTest::addColumn<QString>("firstDevice");
    QTest::addColumn<int>("firstRecords");
    QTest::addColumn<QString>("secondDevice");
    QTest::addColumn<int>("secondRecords");
    QTest::addColumn<bool>("deleteFirstRow");
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<bool>("olderFile");

    QTest::newRow("the same dump again") << "12345a678" << 3 << "12345a678" << 3 << false << 3 << false;
    QTest::newRow("two new records behind the stored ones")
        << "12345a678" << 3 << "12345a678" << 5 << false << 5 << false;
    QTest::newRow("another device") << "12345a678" << 3 << "98765b432" << 3 << false << 6 << false;
    QTest::newRow("both unknown") << "unkown" << 3 << "unkown" << 3 << false << 3 << false;
    QTest::newRow("a deleted record comes again")
        << "12345a678" << 3 << "12345a678" << 3 << true << 3 << false;
    // A file made with the device name's column declared STRING keeps 00012345 as a number.
    QTest::newRow("a number as device name, older file")
        << "00012345" << 2 << "00012345" << 2 << false << 2 << true;
}

void TestStorage::storedRecordsAreNotStoredAgain()
{
    QFETCH(QString, firstDevice);
    QFETCH(int, firstRecords);
    QFETCH(QString, secondDevice);
    QFETCH(int, secondRecords);
    QFETCH(bool, deleteFirstRow);
    QFETCH(int, storedRows);
    QFETCH(bool, olderFile);
    const auto dumpOf = [](int records) {
        QByteArray dump = QByteArray::fromHex("0000");
        for (int minute = 0; minute < records; ++minute) {
            Header h;
            h.minute = quint8(minute);
            dump += recordMarker + body(h, {CycleData{}, CycleData{}});
        }
        return dump;
    };
    DatabaseFile file;
    if (olderFile) {
        FileReader older(file.path());
        QVERIFY(older.execute("CREATE TABLE eeproms (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eeprom "
                              "BLOB,deviceName STRING)"));
    }
    Database db;
    db.init(file.path());
    QCOMPARE(createVentilations(dumpOf(firstRecords), &db, firstDevice), StoreResult::stored(firstRecords));
    if (deleteFirstRow)
        QVERIFY(db.deleteVentilation({1}));

    LogCapture capture;
    QCOMPARE(createVentilations(dumpOf(secondRecords), &db, secondDevice),
             StoreResult::stored(secondRecords));
    const int again = firstDevice == secondDevice ? firstRecords - (deleteFirstRow ? 1 : 0) : 0;
    QCOMPARE(capture.lines().count("Ventilation             - Ventilation already stored"), again);
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{storedRows});
    QCOMPARE(
        reader.values("SELECT count(*) FROM (SELECT DISTINCT ventilations.ventilation, eeproms.deviceName "
                      "FROM ventilations INNER JOIN eeproms ON ventilations.eepromId = eeproms.id)"),
        QVariantList{storedRows});
    QCOMPARE(reader.values("SELECT eeprom FROM eeproms ORDER BY id"),
             (QVariantList{dumpOf(firstRecords), dumpOf(secondRecords)}));
}

void TestStorage::failedCommitStoresNothing()
{
    DatabaseFile file;
    {
        // A file whose records point at a missing row, checked only at commit time.
        FileReader older(file.path());
        QVERIFY(older.execute("CREATE TABLE ventilations (id INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                              "NULL,eepromId INTEGER NOT NULL,favorite BOOLEAN DEFAULT false,'ventilation' "
                              "BLOB,checked INTEGER DEFAULT 99 REFERENCES eeproms(id) DEFERRABLE INITIALLY "
                              "DEFERRED,FOREIGN KEY(eepromId) REFERENCES eeproms(id))"));
    }
    Database db;
    db.init(file.path());
    LogCapture capture;
    QCOMPARE(createVentilations(threeRecordDump(), &db, "A1"), StoreResult::notStored());
    QVERIFY(capture.lines().contains("Database                - Error: commit failed"));
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT count(*) FROM eeproms"), QVariantList{0});
    QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{0});

    // The connection is usable again afterwards.
    QVERIFY(db.setAutoExtract(true));
    QCOMPARE(reader.values("SELECT value FROM settings WHERE id = 1"), QVariantList{"true"});
}

void TestStorage::lostTransactionStoresNothing()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    // The second record makes SQLite roll back the whole transaction.
    const QByteArray undoing = workedExampleBody();
    QVERIFY(execute(QStringLiteral("CREATE TRIGGER undo BEFORE INSERT ON ventilations WHEN "
                                   "length(NEW.ventilation) = %1 BEGIN SELECT RAISE(ROLLBACK, 'undone'); END")
                        .arg(undoing.size())));
    const QByteArray record = recordMarker + body({}, {CycleData{}});
    QCOMPARE(createVentilations(record + recordMarker + undoing + record, &db, "A1"),
             StoreResult::notStored());
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT count(*) FROM eeproms"), QVariantList{0});
    QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{0});
}

void TestStorage::closedDatabaseStoresNothing()
{
    QTemporaryDir folder;
    Database db;
    db.init(folder.filePath("missing/brindock.db"));
    LogCapture capture;
    QCOMPARE(createVentilations(threeRecordDump(), &db, "A1"), StoreResult::notStored());
    QVERIFY(capture.lines().contains("Database                - Error: begin transaction failed"));
    QVERIFY(!capture.lines().contains("Database                - Insert eeprom"));
}

void TestStorage::loadsWorkedExample()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QCOMPARE(createVentilations(recordMarker + workedExampleBody(), &db, "00012345"), StoreResult::stored(1));
    QVERIFY(db.updateFavorite(1, true));

    LogCapture capture;
    const QList<Ventilation> ventilations = loadVentilations(&db);
    QCOMPARE(ventilations.size(), 1);
    const Ventilation &v = ventilations[0];
    QCOMPARE(v.id, 1);
    QCOMPARE(v.deviceName, QString("00012345"));
    QCOMPARE(v.favorite, true);
    QCOMPARE(v.reanimationMode, 1);
    QCOMPARE(v.isDiagnostic, false);
    QCOMPARE(v.date, QDate(2024, 1, 2));
    QCOMPARE(v.time, QTime(10, 30));
    QCOMPARE(v.meanVolume, quint16(220));
    QCOMPARE(v.meanFrequency, quint16(13));
    QCOMPARE(v.cycles.size(), 3);
    QCOMPARE(describe(v.cycles[0]),
             QString("st=1000 ti=800 te=1200 tp=500 vi=500 ve=100 vt=220 al=0 f=24 pp=1 hb=0"));
    QCOMPARE(describe(v.cycles[1]),
             QString("st=3500 ti=800 te=1200 tp=500 vi=500 ve=100 vt=220 al=0 f=24 pp=2 hb=0"));
    QCOMPARE(describe(v.cycles[2]),
             QString("st=6000 ti=800 te=1200 tp=6000 vi=500 ve=100 vt=220 al=128 f=7 pp=0 hb=1"));

    const QStringList log = capture.lines();
    QCOMPARE(log.size(), 4);
    QCOMPARE(log[0], loadLine);
    QCOMPARE(log[1], QString("Database                - Get ventilations"));
    QCOMPARE(log[2], QString("Database                - Get  1  entry from database"));
    QVERIFY2(QRegularExpression("^Ventilation             - Load ventilations from database took \\d+ ns$")
                 .match(log[3])
                 .hasMatch(),
             qPrintable(log[3]));
}

void TestStorage::loadsInDatabaseOrderWithRowValues()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QCOMPARE(createVentilations(threeRecordDump(), &db, "first"), StoreResult::stored(2));
    QCOMPARE(createVentilations(recordMarker + workedExampleBody(), &db, "second"), StoreResult::stored(1));
    QVERIFY(db.deleteVentilation({1}));

    const QList<Ventilation> ventilations = loadVentilations(&db);
    QCOMPARE(ventilations.size(), 2);
    QCOMPARE(ventilations[0].id, 2);
    QCOMPARE(ventilations[0].deviceName, QString("first"));
    QCOMPARE(ventilations[0].time, QTime(10, 31));
    QCOMPARE(ventilations[0].favorite, false);
    QCOMPARE(ventilations[1].id, 3);
    QCOMPARE(ventilations[1].deviceName, QString("second"));
    QCOMPARE(ventilations[1].meanFrequency, quint16(13));
}

// The records are parsed after all rows are read: the parser's lines come after the count.
void TestStorage::repairLinesFollowTheRowCount()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const CycleData inner{1000, 800, 1200, 500, 44224, 100, 0}; // vi 44224 is the bytes C0 AC
    QCOMPARE(createVentilations(recordMarker + body({}, {CycleData{}, inner, CycleData{}}), &db, "A1"),
             StoreResult::stored(1));
    QCOMPARE(createVentilations(recordMarker + workedExampleBody(), &db, "A2"), StoreResult::stored(1));
    QCOMPARE(createVentilations(recordMarker + body({}, {inner, CycleData{}}), &db, "A3"),
             StoreResult::stored(1));

    LogCapture capture;
    const QList<Ventilation> ventilations = loadVentilations(&db);
    QCOMPARE(ventilations.size(), 3);
    QCOMPARE(ventilations[0].cycles.size(), 3);
    QCOMPARE(ventilations[0].cycles[1].vi, quint16(44224));
    QCOMPARE(ventilations[2].deviceName, QString("A3"));
    const QString repair = QStringLiteral("hexVentilationParser   - c0ac issue detected. I'm on it. \"%1\"")
                               .arg(QString::fromLatin1(cycleData(inner).toHex().left(24)));
    QStringList log = capture.lines();
    QCOMPARE(log.size(), 6);
    QVERIFY(log.takeLast().startsWith(loadLine + " took "));
    QCOMPARE(log, (QStringList{loadLine, "Database                - Get ventilations",
                               "Database                - Get  3  entry from database", repair, repair}));
}

void TestStorage::storedBodyWithoutCyclesLoadsWithZeroMeans()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QVERIFY(db.insertVentilation(header(), db.insertEeprom("\x01", "A1")));
    const QList<Ventilation> ventilations = loadVentilations(&db);
    QCOMPARE(ventilations.size(), 1);
    QVERIFY(ventilations[0].cycles.isEmpty());
    QCOMPARE(ventilations[0].meanVolume, quint16(0));
    QCOMPARE(ventilations[0].meanFrequency, quint16(0));
}

void TestStorage::failedReadLoadsNothing()
{
    QTemporaryDir folder;
    Database db;
    db.init(folder.filePath("missing/brindock.db"));
    LogCapture capture;
    QVERIFY(loadVentilations(&db).isEmpty());
    QCOMPARE(capture.lines().first(), loadLine);
    QVERIFY(capture.lines().last().startsWith(loadLine + " took "));
}

// A read that fails says so, whether it fails at once or after some rows; an empty table reads
// as a success. Neither load changes the file.
void TestStorage::failedReadIsToldFromAnEmptyTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readable");
    QTest::newRow("empty table") << "empty" << true;
    QTest::newRow("stored rows") << "stored" << true;
    QTest::newRow("folder missing") << "missing" << false;
    QTest::newRow("not an SQLite file") << "foreign" << false;
    QTest::newRow("truncated file") << "truncated" << false;
    QTest::newRow("held by another connection") << "held" << false;
}

void TestStorage::failedReadIsToldFromAnEmptyTable()
{
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    DatabaseFile file;
    QString path = file.path();
    if (kind == "missing") {
        path = file.folder() + "/missing/brindock.db";
    } else if (kind == "foreign") {
        QFile foreign(path);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(QByteArray("Not a database. ").repeated(500));
    } else if (kind != "empty") {
        // Enough records to fill pages beyond the schema's.
        {
            Database writer;
            writer.init(path);
            QByteArray dump;
            for (int minute = 0; minute < 60; ++minute) {
                Header h;
                h.minute = quint8(minute);
                dump += recordMarker +
                        body(h, QList<CycleData>(40, CycleData{1000, 800, 1200, 500, 500, 100, 0}));
            }
            QCOMPARE(createVentilations(dump, &writer, "A1"), StoreResult::stored(60));
            writer.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        if (kind == "truncated") {
            QFile cut(path);
            QVERIFY(cut.size() > 64 * 1024);
            QVERIFY(cut.resize(cut.size() / 2));
        }
    }
    const QByteArray before = QFileInfo::exists(path) ? fileBytes(path) : QByteArray();

    Database db;
    db.init(path);
    std::unique_ptr<DatabaseHolder> holder;
    if (kind == "held") {
        holder = std::make_unique<DatabaseHolder>(path);
        QVERIFY(holder->isHolding());
    }
    LogCapture capture;
    bool ok = !readable;
    const QList<Ventilation> all = loadVentilations(&db, &ok);
    QCOMPARE(ok, readable);
    QCOMPARE(capture.lines().contains("Database                - Error: get ventilations failed"), !readable);
    ok = !readable;
    const QList<Ventilation> some = loadVentilations(&db, QList<int>{2, 1}, &ok);
    QCOMPARE(ok, readable);
    if (kind == "stored") {
        QCOMPARE(all.size(), 60);
        QCOMPARE(some.size(), 2);
    } else if (readable) {
        QVERIFY(all.isEmpty());
        QVERIFY(some.isEmpty());
    }
    bool rowsRead = !readable;
    db.getVentilations(&rowsRead);
    QCOMPARE(rowsRead, readable);

    holder.reset();
    db.close();
    if (kind == "foreign" || kind == "truncated")
        QCOMPARE(fileBytes(path), before);
}

// An export reads the selected records only: the ids given, in database order, and no row for an
// id that is not stored.
void TestStorage::loadsTheGivenIdsInDatabaseOrder()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QCOMPARE(createVentilations(threeRecordDump(), &db, "first"), StoreResult::stored(2));
    QCOMPARE(createVentilations(recordMarker + workedExampleBody(), &db, "second"), StoreResult::stored(1));

    LogCapture capture;
    bool ok = false;
    const QList<Ventilation> ventilations = loadVentilations(&db, QList<int>{3, 99, 1}, &ok);
    QVERIFY(ok);
    QCOMPARE(ventilations.size(), 2);
    QCOMPARE(ventilations[0].id, 1);
    QCOMPARE(ventilations[0].deviceName, QString("first"));
    QCOMPARE(ventilations[1].id, 3);
    QCOMPARE(ventilations[1].meanFrequency, quint16(13));
    QVERIFY(capture.lines().contains("Database                - Get  2  entry from database"));
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
