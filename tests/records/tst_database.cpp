/*
 * Tests the SQLite-backed Database class: the schema and default settings made by init, storing
 * and reading dumps and ventilations, the favorite flag, the autoExtract and exportPath settings,
 * batch deletes, and failure on files that cannot serve as a database. Each test drives a Database
 * on a path from DatabaseFile and checks both the results and the debug lines caught by
 * LogCapture. FileReader queries the file directly to confirm what reached the disk, and the free
 * execute function runs SQL outside the class's methods. cleanup removes the default connection
 * after each test.
 */
#include "database.h"
#include "databasefile.h"
#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

QString line(const QString &message)
{
    // Every Database log line starts with this padded prefix.
    return QStringLiteral("Database                - ") + message;
}

QStringList tableSchemas(const FileReader &reader)
{
    QStringList schemas;
    // sqlite_sequence is left out because SQLite creates it for AUTOINCREMENT tables. Ordering by
    // name makes the list eeproms, settings, ventilations.
    for (const QVariant &value :
         reader.values(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                      "'table' AND name != 'sqlite_sequence' ORDER BY name")))
        schemas.append(value.toString());
    return schemas;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The open result is not checked; an unopened file reads as empty.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// SQLite's file change counter (header bytes 24 to 27, big-endian): one more per write
// transaction that reached the file.
quint32 fileChangeCounter(const QString &path)
{
    return qFromBigEndian<quint32>(fileBytes(path).mid(24, 4).constData());
}

QList<int> idsFrom(int first, int last)
{
    // Both ends are included; a first value greater than the last gives an empty list.
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initCreatesSchemaAndSettings();
    void secondInitKeepsSettings();
    void existingFileKeepsItsSchema();
    void deviceNameComesBackAsStored_data();
    void deviceNameComesBackAsStored();
    void insertsAndReadsBackRows();
    void rowsReadOneByOneCarryNoDump();
    void ventilationWithoutDumpRowIsRefused();
    void ventilationWithoutDumpRowIsNotRead();
    void favoriteIsUpdated();
    void autoExtractIsTrueOnlyForTrue_data();
    void autoExtractIsTrueOnlyForTrue();
    void exportPathIsKeptExactly();
    void deleteVentilation_data();
    void deleteVentilation();
    void unusableFileFailsEveryOperation_data();
    void unusableFileFailsEveryOperation();
};

void TestDatabase::cleanup()
{
    // QtTest calls this after every test function and data row, so each test's connection starts
    // afresh.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestDatabase::initCreatesSchemaAndSettings()
{
    DatabaseFile file;
    Database db;
    // The capture starts after construction, so only init's two lines are expected.
    LogCapture capture;
    db.init(file.path());
    QCOMPARE(capture.take(),
             (QStringList{line("Init in  \"" + file.path() + "\""), line("Database: connection ok")}));
    // Reading the settings from a good file logs nothing, as the empty capture afterwards shows.
    QCOMPARE(db.getAutoExtract(), false);
    QCOMPARE(db.getExportPath(), QString(""));
    QVERIFY(capture.lines().isEmpty());

    FileReader reader(file.path());
    QCOMPARE(
        tableSchemas(reader),
        (QStringList{"CREATE TABLE eeproms (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eeprom "
                     "BLOB,deviceName TEXT)",
                     "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,key STRING,value "
                     "STRING)",
                     "CREATE TABLE ventilations (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eepromId "
                     "INTEGER NOT NULL,favorite BOOLEAN DEFAULT false,'ventilation' BLOB,FOREIGN "
                     "KEY(eepromId) REFERENCES eeproms(id))"}));
    // init seeds both settings as text: autoExtract "false" at id 1 and an empty exportPath at id
    // 2.
    QCOMPARE(reader.values("SELECT id, key, value FROM settings ORDER BY id"),
             (QVariantList{1, "autoExtract", "false", 2, "exportPath", ""}));
    // A QSqlQuery built without a database runs on the default connection, where foreign key
    // enforcement must read 1.
    QCOMPARE(QSqlQuery("PRAGMA foreign_keys").next(), true);
    QSqlQuery pragma("PRAGMA foreign_keys");
    QVERIFY(pragma.next());
    QCOMPARE(pragma.value(0).toInt(), 1);

    // Drops the lines logged since, so only close's line is compared.
    capture.take();
    db.close();
    QCOMPARE(capture.take(), QStringList{line("Close")});
}

void TestDatabase::secondInitKeepsSettings()
{
    DatabaseFile file;
    {
        Database db;
        db.init(file.path());
        QVERIFY(db.setAutoExtract(true));
        QVERIFY(db.setExportPath("file:///C:/Users/me/Exports"));
        db.close();
    }
    // The default connection is removed by hand before the second Database, as it is between
    // tests.
    cleanup();
    Database db;
    db.init(file.path());
    QCOMPARE(db.getAutoExtract(), true);
    QCOMPARE(db.getExportPath(), QString("file:///C:/Users/me/Exports"));
    FileReader reader(file.path());
    // Still two rows: a second init does not seed the settings again.
    QCOMPARE(reader.values("SELECT count(*) FROM settings"), QVariantList{2});
}

void TestDatabase::existingFileKeepsItsSchema()
{
    DatabaseFile file;
    {
        FileReader older(file.path());
        // An older eeproms table whose deviceName is declared STRING, a type SQLite gives numeric
        // affinity.
        QVERIFY(older.execute("CREATE TABLE eeproms (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eeprom "
                              "BLOB,deviceName STRING)"));
    }
    Database db;
    db.init(file.path());
    // init must keep this table and still create the others, as the successful inserts show.
    const int id = db.insertEeprom("\x01", "00012345");
    QVERIFY(id > 0);
    QVERIFY(db.insertVentilation("\x02", id));
    // A file made before deviceName became TEXT keeps its numeric affinity.
    QCOMPARE(db.getVentilations().value(0).deviceName, QString("12345"));
    FileReader reader(file.path());
    // The table's SQL is unchanged.
    QCOMPARE(tableSchemas(reader).value(0),
             QString("CREATE TABLE eeproms (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eeprom "
                     "BLOB,deviceName STRING)"));
}

void TestDatabase::deviceNameComesBackAsStored_data()
{
    QTest::addColumn<QString>("deviceName");
    // Texts that look like numbers must come back unchanged. With TEXT affinity, 00012345 keeps
    // its zeros and 1e5 is not turned into 100000. The empty name stays text, not NULL.
    QTest::newRow("leading zeros") << "00012345";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("decimal") << "12.50";
    QTest::newRow("unknown device") << "unkown";
    QTest::newRow("empty") << "";
}

void TestDatabase::deviceNameComesBackAsStored()
{
    QFETCH(QString, deviceName);
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const int id = db.insertEeprom("\x01\x02", deviceName);
    QVERIFY(db.insertVentilation("\x03", id));
    const QList<Database::DatabaseVentilation> rows = db.getVentilations();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].deviceName, deviceName);
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT typeof(deviceName) FROM eeproms"), QVariantList{"text"});
}

void TestDatabase::insertsAndReadsBackRows()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    const QByteArray firstDump = QByteArray::fromHex("f1efccaa0001c0ac00");
    // The dump starts with a zero byte, so it is built with an explicit length.
    const QByteArray secondDump = QByteArray("\x00\xff", 2);

    LogCapture capture;
    // Ids start at 1 in a new file, and each insert returns the new row's id.
    QCOMPARE(db.insertEeprom(firstDump, "A1"), 1);
    QCOMPARE(capture.take(), (QStringList{line("Insert eeprom"), line("Insert eeprom ok")}));
    QCOMPARE(db.insertEeprom(secondDump, "B2"), 2);
    QVERIFY(db.insertVentilation(QByteArray("\x00\x01", 2), 1));
    QVERIFY(db.insertVentilation(QByteArray("\x02", 1), 2));
    // An empty ventilation is accepted and comes back empty.
    QVERIFY(db.insertVentilation(QByteArray(), 1));
    capture.take();

    // Rows come back in id order, each carrying its dump's bytes and device name through eepromId.
    // Rows 1 and 3 share the first dump.
    const QList<Database::DatabaseVentilation> rows = db.getVentilations();
    QCOMPARE(capture.take(), (QStringList{line("Get ventilations"), line("Get  3  entry from database")}));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].id, 1);
    QCOMPARE(rows[0].ventilation, QByteArray("\x00\x01", 2));
    QCOMPARE(rows[0].eeprom, firstDump);
    QCOMPARE(rows[0].deviceName, QString("A1"));
    QCOMPARE(rows[0].favorite, 0);
    QCOMPARE(rows[1].id, 2);
    QCOMPARE(rows[1].eeprom, secondDump);
    QCOMPARE(rows[1].deviceName, QString("B2"));
    QCOMPARE(rows[2].id, 3);
    QCOMPARE(rows[2].ventilation, QByteArray());
    QCOMPARE(rows[2].eeprom, firstDump);

    FileReader reader(file.path());
    // The stored types are blob and text, and favorite defaults to 0.
    QCOMPARE(reader.values("SELECT typeof(eeprom), typeof(deviceName) FROM eeproms WHERE id = 1"),
             (QVariantList{"blob", "text"}));
    QCOMPARE(reader.values("SELECT typeof(ventilation), eepromId, favorite FROM ventilations WHERE id = 1"),
             (QVariantList{"blob", 1, 0}));
}

void TestDatabase::rowsReadOneByOneCarryNoDump()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QVERIFY(db.insertVentilation("\x03\x04", db.insertEeprom("\x01\x02", "A1")));
    QVERIFY(db.updateFavorite(1, true));

    LogCapture capture;
    QList<Database::DatabaseVentilation> rows;
    // readVentilations hands each row to the callback. Unlike getVentilations, it leaves eeprom
    // empty, while favorite, set just before, reads 1.
    db.readVentilations([&rows](Database::DatabaseVentilation &row) { rows.append(row); });
    QCOMPARE(capture.take(), (QStringList{line("Get ventilations"), line("Get  1  entry from database")}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, 1);
    QCOMPARE(rows[0].ventilation, QByteArray("\x03\x04"));
    QCOMPARE(rows[0].deviceName, QString("A1"));
    QCOMPARE(rows[0].favorite, 1);
    QCOMPARE(rows[0].eeprom, QByteArray());
}

void TestDatabase::ventilationWithoutDumpRowIsRefused()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    LogCapture capture;
    // No dump row 42 exists, so with foreign keys on the insert is refused and returns false.
    QCOMPARE(db.insertVentilation("\x01", 42), false);
    QCOMPARE(capture.take(),
             (QStringList{line("Insert ventilation"), line("Error: insert ventilation failed")}));
}

void TestDatabase::ventilationWithoutDumpRowIsNotRead()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QVERIFY(db.insertVentilation("\x01", db.insertEeprom("\x01", "A")));
    // Foreign keys are switched off only to plant a row that points at a missing dump 99, then
    // switched back on.
    QVERIFY(execute("PRAGMA foreign_keys = OFF;"));
    QVERIFY(execute("INSERT INTO ventilations (ventilation, eepromId) VALUES (x'02', 99)"));
    QVERIFY(execute("PRAGMA foreign_keys = ON;"));
    // Only the row whose dump exists comes back.
    const QList<Database::DatabaseVentilation> rows = db.getVentilations();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, 1);
}

void TestDatabase::favoriteIsUpdated()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QVERIFY(db.insertVentilation("\x01", db.insertEeprom("\x01", "A")));

    LogCapture capture;
    QVERIFY(db.updateFavorite(1, true));
    // A successful update logs one line, with no opening line.
    QCOMPARE(capture.take(), QStringList{line("Update favorite ok")});
    QCOMPARE(db.getVentilations().value(0).favorite, 1);
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT favorite FROM ventilations"), QVariantList{1});

    QVERIFY(db.updateFavorite(1, false));
    QCOMPARE(db.getVentilations().value(0).favorite, 0);
    QVERIFY(db.updateFavorite(77, true)); // no such row: still a success
}

void TestDatabase::autoExtractIsTrueOnlyForTrue_data()
{
    QTest::addColumn<QString>("storedValue");
    QTest::addColumn<bool>("autoExtract");
    // Values are pasted into the SQL as written, quotes included. Only the exact text 'true' reads
    // as true; TRUE, the number 1 and NULL read as false.
    QTest::newRow("true") << "'true'" << true;
    QTest::newRow("false") << "'false'" << false;
    QTest::newRow("capitals") << "'TRUE'" << false;
    QTest::newRow("digit") << "1" << false;
    QTest::newRow("null") << "NULL" << false;
}

void TestDatabase::autoExtractIsTrueOnlyForTrue()
{
    QFETCH(QString, storedValue);
    QFETCH(bool, autoExtract);
    DatabaseFile file;
    Database db;
    db.init(file.path());
    QVERIFY(execute("UPDATE settings SET value = " + storedValue + " WHERE key = 'autoExtract'"));
    QCOMPARE(db.getAutoExtract(), autoExtract);

    LogCapture capture;
    // Setting writes the texts true and false, each logging one line, while reads log nothing. The
    // last write leaves "false" at id 1.
    QVERIFY(db.setAutoExtract(true));
    QVERIFY(db.getAutoExtract());
    QVERIFY(db.setAutoExtract(false));
    QVERIFY(!db.getAutoExtract());
    QCOMPARE(capture.take(), (QStringList{line("Set autoExtract ok"), line("Set autoExtract ok")}));
    FileReader reader(file.path());
    QCOMPARE(reader.values("SELECT value FROM settings WHERE id = 1"), QVariantList{"false"});
}

void TestDatabase::exportPathIsKeptExactly()
{
    DatabaseFile file;
    Database db;
    db.init(file.path());
    // A URL with a non-ASCII letter, a space, ';', a single quote and a double quote must come
    // back character for character.
    const QString url = QString::fromUtf8("file:///C:/Users/Zoë/My Exports/;x'y\"");
    LogCapture capture;
    QVERIFY(db.setExportPath(url));
    QCOMPARE(capture.take(), QStringList{line("Set exportPath ok")});
    QCOMPARE(db.getExportPath(), url);
}

void TestDatabase::deleteVentilation_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("keptId"); // a trigger refuses its delete; 0 for none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<quint32>("writes");
    QTest::addColumn<QStringList>("lines");

    const QStringList deleted = {line("Delete ventilation")};
    const QStringList failed = {line("Delete ventilation"), line("Error: delete ventilation failed")};
    // writes counts steps of SQLite's file change counter. A batch, even of a thousand ids,
    // commits as one write. An empty or unmatched list writes nothing yet still returns true and
    // logs its opening line. With the trigger on 7, id 5 is deleted and committed, 7 stays, 9 is
    // never removed, and there is still one write.
    QTest::newRow("three of nine") << 9 << QList<int>{1, 2, 3} << 0 << true << idsFrom(4, 9) << 1u << deleted;
    QTest::newRow("a thousand in one write")
        << 1000 << idsFrom(1, 1000) << 0 << true << QList<int>{} << 1u << deleted;
    // What was deleted before the failing id stays deleted.
    QTest::newRow("stops at the first failure")
        << 9 << QList<int>{5, 7, 9} << 7 << false << QList<int>{1, 2, 3, 4, 6, 7, 8, 9} << 1u << failed;
    QTest::newRow("nothing") << 1 << QList<int>{} << 0 << true << QList<int>{1} << 0u << deleted;
    QTest::newRow("unknown ids") << 1 << QList<int>{12, 13} << 0 << true << QList<int>{1} << 0u << deleted;
}

void TestDatabase::deleteVentilation()
{
    QFETCH(int, stored);
    QFETCH(QList<int>, ids);
    QFETCH(int, keptId);
    QFETCH(bool, result);
    QFETCH(QList<int>, remaining);
    QFETCH(quint32, writes);
    QFETCH(QStringList, lines);

    DatabaseFile file;
    Database db;
    db.init(file.path());
    QCOMPARE(db.insertEeprom("\x01", "A"), 1);
    // A recursive CTE counts from 1 to stored, inserting that many ventilations with ids 1 to
    // stored, all on dump 1.
    QVERIFY(execute(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO ventilations (eepromId, ventilation) SELECT 1, x'01' FROM n")
                        .arg(stored)));
    // RAISE(ABORT) in a BEFORE DELETE trigger makes the delete of that one id fail.
    if (keptId)
        QVERIFY(execute(QString("CREATE TRIGGER kept BEFORE DELETE ON ventilations WHEN OLD.id = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                            .arg(keptId)));

    // The counter is read from the file itself, before and after, to count committed writes.
    const quint32 counterBefore = fileChangeCounter(file.path());
    LogCapture capture;
    QCOMPARE(db.deleteVentilation(ids), result);
    QCOMPARE(capture.take(), lines);
    QCOMPARE(fileChangeCounter(file.path()) - counterBefore, writes);
    FileReader reader(file.path());
    QVariantList remainingIds;
    for (int id : remaining)
        remainingIds.append(id);
    QCOMPARE(reader.values("SELECT id FROM ventilations ORDER BY id"), remainingIds);
    // Deleting ventilations never removes their dump.
    QCOMPARE(reader.values("SELECT count(*) FROM eeproms"), QVariantList{1});

    // Nothing is left open: the next delete goes through.
    if (!remaining.isEmpty()) {
        // The first remaining id is never the kept one in these rows, so this delete must succeed;
        // it would fail if an earlier failure had left a transaction open.
        QCOMPARE(db.deleteVentilation({remaining.first()}), true);
        QCOMPARE(reader.values("SELECT count(*) FROM ventilations"), QVariantList{remaining.size() - 1});
    }
}

void TestDatabase::unusableFileFailsEveryOperation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    // Only the corrupt file gets through init's connection step; its error shows in every later
    // statement.
    QTest::newRow("folder does not exist") << "missing" << false;
    QTest::newRow("parent is a regular file") << "under file" << false;
    QTest::newRow("path is a folder") << "folder" << false;
    QTest::newRow("corrupt file") << "corrupt" << true;
}

void TestDatabase::unusableFileFailsEveryOperation()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);

    QTemporaryDir folder;
    QString path = folder.filePath("missing/brindock.db");
    // 28 bytes repeated 300 times gives 8400 bytes, so the file is not empty, which SQLite would
    // take as a new database.
    const QByteArray garbage = QByteArray("This is not an SQLite file. ").repeated(300);
    if (kind == "under file") {
        QFile regular(folder.filePath("regular"));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        // The QFile is closed when it leaves scope but the file stays, so the database path lies
        // under a regular file.
        path = folder.filePath("regular/brindock.db");
    } else if (kind == "folder") {
        QVERIFY(QDir(folder.path()).mkdir("brindock.db"));
        path = folder.filePath("brindock.db");
    } else if (kind == "corrupt") {
        path = folder.filePath("brindock.db");
        QFile corrupt(path);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(garbage);
    }

    Database db;
    LogCapture capture;
    db.init(path);
    // init logs the path and then either success or failure of the connection.
    QCOMPARE(capture.take(),
             (QStringList{line("Init in  \"" + path + "\""),
                          line(opens ? "Database: connection ok" : "Error: connection with database fail")}));

    // insertEeprom returns -1 on failure. Each failing call logs its opening line, if it has one,
    // and then an error.
    QCOMPARE(db.insertEeprom("\x01", "A"), -1);
    QCOMPARE(capture.take(), (QStringList{line("Insert eeprom"), line("Error: insert eeprom failed")}));
    QCOMPARE(db.insertVentilation("\x01", 1), false);
    QCOMPARE(capture.take(),
             (QStringList{line("Insert ventilation"), line("Error: insert ventilation failed")}));
    QCOMPARE(db.getVentilations().size(), 0);
    // getVentilations logs the error and still reports the count, 0.
    QCOMPARE(capture.take(), (QStringList{line("Get ventilations"), line("Error: get ventilations failed"),
                                          line("Get  0  entry from database")}));
    // These calls log only the error line; getExportPath gives an empty string and getAutoExtract
    // gives false.
    QCOMPARE(db.updateFavorite(1, true), false);
    QCOMPARE(capture.take(), QStringList{line("Error: update favorite failed")});
    QCOMPARE(db.getExportPath(), QString());
    QCOMPARE(capture.take(), QStringList{line("Error: get exportPath failed")});
    QCOMPARE(db.setExportPath("file:///x"), false);
    QCOMPARE(capture.take(), QStringList{line("Error: set exportPath failed")});
    QCOMPARE(db.getAutoExtract(), false);
    QCOMPARE(capture.take(), QStringList{line("Error: get autoExtract failed")});
    QCOMPARE(db.setAutoExtract(true), false);
    QCOMPARE(capture.take(), QStringList{line("Error: set autoExtract failed")});
    QCOMPARE(db.deleteVentilation({1}), false);
    // Only the error line is checked among the delete's lines.
    QVERIFY(capture.take().contains(line("Error: delete ventilation failed")));
    db.close();

    // The corrupt file is left byte for byte as written, and in the other cases no file was
    // created at the path.
    if (kind == "corrupt")
        QCOMPARE(fileBytes(path), garbage);
    else
        QVERIFY(!QFileInfo(path).isFile());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
