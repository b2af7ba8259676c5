/*
 * Stores extracted dumps and their ventilation records in an SQLite file, together with two
 * settings, through Qt SQL on the default connection. init must run first: it opens the file,
 * creates the eeproms, ventilations and settings tables, and seeds the two settings rows. Each
 * ventilation row refers to its dump row by eepromId. Reads join the two tables, so every record
 * comes with the device name of its dump and, on request, the dump bytes. Queries are created
 * without naming a connection, so they use the connection init added, and bulk deletes run inside
 * a transaction.
 */
#include "database.h"

#include "logtag.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

const QString tag = logTag("Database");

QDebug log()
{
    // The tag is written without a trailing space, and automatic spacing is then switched back on
    // for what the caller writes. The line is output when the last copy of the returned QDebug is
    // destroyed, at the end of the caller's statement.
    QDebug line = qDebug().noquote();
    line.nospace() << tag;
    line.setAutoInsertSpaces(true);
    return line;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

QSqlDatabase defaultConnection()
{
    // Passing false keeps the lookup from opening the connection, so beginTransaction can tell
    // from isOpen whether init succeeded.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// Runs one UPDATE of the settings table with its value bound.
bool updateSetting(const QString &statement, const QString &value, const char *okLine, const char *errorLine)
{
    // Success means only that the statement ran: an UPDATE that matches no row still returns true.
    QSqlQuery query;
    query.prepare(statement);
    query.bindValue(QStringLiteral(":value"), value);
    if (!query.exec()) {
        log() << errorLine;
        return false;
    }
    log() << okLine;
    return true;
}

// The text of column 0 of the first row of a settings SELECT; false when it fails.
bool readSetting(const QString &statement, QString *value)
{
    QSqlQuery query;
    query.prepare(statement);
    if (!query.exec())
        return false;
    *value = query.next() ? query.value(0).toString() : QString();
    return true;
}

} // namespace

Database::Database(QObject *parent) : QObject(parent) {}

void Database::init(QString path)
{
    log() << "Init in " << quoted(path);
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_database.setDatabaseName(path);
    // If the open fails, no tables are created and later queries on this connection fail.
    if (!m_database.open()) {
        log() << "Error: connection with database fail";
        return;
    }
    log() << "Database: connection ok";

    // deviceName is TEXT: with STRING (numeric affinity) a serial number such as 00012345
    // would be stored as the integer 12345. An existing file keeps the schema it has.
    QSqlQuery query;
    // SQLite enforces foreign keys only when this is on for the connection; with it on, every
    // eepromId must name an existing eeproms row. None of these exec results are checked.
    query.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS eeproms (id INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                              "NULL,eeprom BLOB,deviceName TEXT)"));
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ventilations (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,eepromId "
        "INTEGER NOT NULL,favorite BOOLEAN DEFAULT false,'ventilation' BLOB,FOREIGN KEY(eepromId) REFERENCES "
        "eeproms(id))"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                              "NULL,key STRING,value STRING)"));
    // The fixed ids together with OR IGNORE keep the values already stored in an existing file and
    // create the rows only when they are absent.
    query.exec(
        QStringLiteral("INSERT OR IGNORE INTO settings (id, key, value) VALUES (1, 'autoExtract', 'false')"));
    query.exec(
        QStringLiteral("INSERT OR IGNORE INTO settings (id, key, value) VALUES (2, 'exportPath', '')"));
}

void Database::close()
{
    log() << "Close";
    m_database.close();
}

// Returns the new AUTOINCREMENT id to pass as eepromId to insertVentilation, or -1 when the insert
// fails.
int Database::insertEeprom(QByteArray const &eeprom, QString deviceName)
{
    log() << "Insert eeprom";
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO eeproms (eeprom, deviceName) VALUES (:eeprom, :deviceName)"));
    query.bindValue(QStringLiteral(":eeprom"), eeprom);
    query.bindValue(QStringLiteral(":deviceName"), deviceName);
    if (!query.exec()) {
        log() << "Error: insert eeprom failed";
        return -1;
    }
    log() << "Insert eeprom ok";
    return query.lastInsertId().toInt();
}

// With foreign keys on, an eepromId that names no dump row makes the insert fail. favorite takes
// the table's default of false.
bool Database::insertVentilation(QByteArray const &ventilation, int eepromId)
{
    log() << "Insert ventilation";
    QSqlQuery query;
    query.prepare(
        QStringLiteral("INSERT INTO ventilations (ventilation, eepromId) VALUES (:ventilation, :eepromId)"));
    query.bindValue(QStringLiteral(":ventilation"), ventilation);
    query.bindValue(QStringLiteral(":eepromId"), eepromId);
    if (!query.exec()) {
        log() << "Error: insert ventilation failed";
        return false;
    }
    log() << "Insert ventilation ok";
    return true;
}

// Adds every stored record body of the dumps carrying that device name to the set; equal bodies
// collapse into one entry.
bool Database::readVentilationBodies(QString deviceName, QSet<QByteArray> *bodies)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    // The device's dumps first, in one pass: a dump row is not read once per record.
    query.prepare(
        QStringLiteral("SELECT ventilation FROM ventilations WHERE eepromId IN (SELECT id FROM eeproms "
                       "WHERE deviceName = :deviceName)"));
    query.bindValue(QStringLiteral(":deviceName"), deviceName);
    if (!query.exec()) {
        log() << "Error: get stored ventilations failed";
        return false;
    }
    while (query.next())
        bodies->insert(query.value(0).toByteArray());
    return true;
}

QList<Database::DatabaseVentilation> Database::getVentilations(bool *ok)
{
    QList<DatabaseVentilation> rows;
    // Dump::Read is the only mode that fetches the dump bytes.
    const bool read = readVentilationRows(Dump::Read, QString(), [&rows](DatabaseVentilation &row) {
        // The records of one dump come one after another; they share one copy of it.
        if (!rows.isEmpty() && rows.constLast().eeprom == row.eeprom)
            row.eeprom = rows.constLast().eeprom;
        rows.append(std::move(row));
    });
    if (ok)
        *ok = read;
    return rows;
}

bool Database::readVentilations(const std::function<void(DatabaseVentilation &)> &onRow)
{
    // Dump::Left leaves each row's eeprom empty.
    return readVentilationRows(Dump::Left, QString(), onRow);
}

bool Database::readVentilations(const QList<int> &ids,
                                const std::function<void(DatabaseVentilation &)> &onRow)
{
    // Ids are numbers written by this program, not text from outside: they go into the
    // statement as they are, however many there are.
    QStringList numbers;
    numbers.reserve(ids.size());
    for (int id : ids)
        numbers.append(QString::number(id));
    // Example: ids {3, 7} give the condition " WHERE ventilations.id IN (3,7)".
    return readVentilationRows(
        Dump::Left, QStringLiteral(" WHERE ventilations.id IN (%1)").arg(numbers.join(QLatin1Char(','))),
        onRow);
}

// Each row goes to onRow as it is read, and onRow may move its data out. On a failure, the rows
// already passed to onRow stay delivered, and the function returns false.
bool Database::readVentilationRows(Dump dump, const QString &condition,
                                   const std::function<void(DatabaseVentilation &)> &onRow)
{
    log() << "Get ventilations";
    qsizetype count = 0;
    QSqlQuery query;
    // Each row is read once: the query need not keep a copy of every row it has passed.
    query.setForwardOnly(true);
    // Without the dump's column no row gets a copy of its dump; SQLite only follows the dump's
    // pages to the device name stored behind it.
    const QString dumpColumn = dump == Dump::Read ? QStringLiteral(", eeproms.eeprom") : QString();
    query.prepare(
        QStringLiteral("SELECT eeproms.deviceName, ventilations.ventilation, ventilations.favorite, "
                       "ventilations.id") +
        dumpColumn +
        QStringLiteral(" FROM ventilations INNER JOIN eeproms ON ventilations.eepromId = eeproms.id") +
        condition);
    bool read = query.exec();
    if (read) {
        while (query.next()) {
            DatabaseVentilation row;
            row.deviceName = query.value(0).toString();
            row.ventilation = query.value(1).toByteArray();
            // The stored BOOLEAN becomes 1 or 0.
            row.favorite = query.value(2).toBool() ? 1 : 0;
            row.id = query.value(3).toInt();
            if (dump == Dump::Read)
                row.eeprom = query.value(4).toByteArray();
            ++count;
            onRow(row);
        }
        // A step that fails (a damaged page, a lock taken meanwhile) ends the rows as the last
        // one would.
        read = !query.lastError().isValid();
    }
    if (!read)
        log() << "Error: get ventilations failed";
    log() << "Get " << count << " entry from database";
    return read;
}

// One prepared statement is rebound for each id. An id with no row is not an error. The first
// failing delete stops the loop, and the later ids are not tried.
bool Database::deleteVentilation(QList<int> ids)
{
    log() << "Delete ventilation";
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM ventilations WHERE id = :id"));
    // If no transaction can be started, each delete is committed on its own.
    const bool inTransaction = beginTransaction();
    for (int id : ids) {
        query.bindValue(QStringLiteral(":id"), id);
        if (!query.exec()) {
            log() << "Error: delete ventilation failed";
            // What was deleted before the failing id stays deleted.
            if (inTransaction)
                commitTransaction();
            return false;
        }
    }
    // Without a transaction the function returns true once every delete has run.
    return !inTransaction || commitTransaction();
}

bool Database::updateFavorite(int id, bool favorite)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE ventilations SET favorite = :favorite WHERE id = :id"));
    query.bindValue(QStringLiteral(":favorite"), favorite);
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec()) {
        log() << "Error: update favorite failed";
        return false;
    }
    log() << "Update favorite ok";
    return true;
}

QString Database::getExportPath()
{
    QString value;
    if (!readSetting(QStringLiteral("SELECT value FROM settings WHERE key = 'exportPath'"), &value)) {
        log() << "Error: get exportPath failed";
        return QString();
    }
    return value;
}

bool Database::setExportPath(QString path)
{
    return updateSetting(QStringLiteral("UPDATE settings SET value = :value WHERE key = 'exportPath'"), path,
                         "Set exportPath ok", "Error: set exportPath failed");
}

bool Database::getAutoExtract()
{
    QString value;
    if (!readSetting(QStringLiteral("SELECT value FROM settings WHERE key = 'autoExtract'"), &value)) {
        log() << "Error: get autoExtract failed";
        return false;
    }
    // Any stored text other than "true", including empty text, reads as false.
    return value == QLatin1String("true");
}

bool Database::setAutoExtract(bool autoExtract)
{
    return updateSetting(QStringLiteral("UPDATE settings SET value = :value WHERE key = 'autoExtract'"),
                         autoExtract ? QStringLiteral("true") : QStringLiteral("false"), "Set autoExtract ok",
                         "Error: set autoExtract failed");
}

bool Database::beginTransaction()
{
    QSqlDatabase connection = defaultConnection();
    // Fails without trying a transaction when the connection is not open, for example after init
    // failed to open the file.
    if (!connection.isOpen() || !connection.transaction()) {
        log() << "Error: begin transaction failed";
        return false;
    }
    return true;
}

bool Database::commitTransaction()
{
    QSqlDatabase connection = defaultConnection();
    if (!connection.commit()) {
        log() << "Error: commit failed";
        // Rolls back after a failed commit so the connection is not left inside an open
        // transaction.
        connection.rollback();
        return false;
    }
    return true;
}

void Database::rollbackTransaction()
{
    // The result of the rollback is not checked.
    defaultConnection().rollback();
}
