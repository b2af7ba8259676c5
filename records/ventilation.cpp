#include "ventilation.h"

#include "database.h"
#include "hexParser.h"
#include "logtag.h"

#include <QDataStream>
#include <QDebug>
#include <QElapsedTimer>
#include <QIODevice>
#include <QSet>

#include <functional>

namespace {

const QString tag = logTag("Ventilation");
constexpr quint32 pairEndingPause = 5000;

// Truncates toward zero and keeps the low 16 bits. The values met here stay far below 2^63.
quint16 truncatedTo16Bits(double value)
{
    return quint16(qint64(value));
}

// Ti + Te + Tp in unsigned 32-bit arithmetic.
quint32 durationOf(const Cycle &cycle)
{
    return quint32(cycle.ti) + quint32(cycle.te) + cycle.tp;
}

// Cycles per minute for cycles lasting `duration` ms in all; none when they last no time.
quint16 frequencyOf(quint32 cyclesTimesMinute, quint32 duration)
{
    return duration == 0 ? 0 : quint16(cyclesTimesMinute / duration);
}

void computeVolumes(Ventilation &ventilation)
{
    double sum = 0.0;
    for (Cycle &cycle : ventilation.cycles) {
        if (cycle.ve == 0) {
            cycle.vt = 0;
        } else {
            const qint32 difference = qint32(cycle.vi) - qint32(cycle.ve);
            cycle.vt = truncatedTo16Bits(double(cycle.vi) - double(difference) * 0.7);
        }
        sum += cycle.vt;
    }
    const qsizetype n = ventilation.cycles.size();
    ventilation.meanVolume = n == 0 ? 0 : truncatedTo16Bits(sum / double(n));
}

void computeMeanFrequency(Ventilation &ventilation)
{
    ventilation.meanFrequency = 0;
    const qsizetype n = ventilation.cycles.size();
    if (n == 0)
        return;
    const Cycle &first = ventilation.cycles.constFirst();
    const Cycle &last = ventilation.cycles.constLast();
    const quint32 span = last.systemTime + durationOf(last) - first.systemTime;
    const float minutes = float(span / 60000.0);
    if (minutes != 0.0f)
        ventilation.meanFrequency = truncatedTo16Bits(float(n) / minutes);
}

// Cycles of the reanimation modes come in pairs; a long pause or the last cycle ends a pair
// before it begins.
void computePairsAndFrequencies(Ventilation &ventilation)
{
    // One detach for the whole list, not one per access.
    Cycle *cycles = ventilation.cycles.data();
    const qsizetype n = ventilation.cycles.size();
    for (qsizetype k = 0; k < n; ++k) {
        Cycle &cycle = cycles[k];
        if (ventilation.reanimationMode == 0) {
            cycle.pairPosition = 0;
            cycle.frequency = frequencyOf(60000, durationOf(cycle));
            continue;
        }
        if (k > 0 && cycles[k - 1].pairPosition == 1)
            cycle.pairPosition = 2;
        else
            cycle.pairPosition = (cycle.tp > pairEndingPause || k == n - 1) ? 0 : 1;

        switch (cycle.pairPosition) {
        case 0:
            cycle.frequency = frequencyOf(60000, durationOf(cycle));
            break;
        case 1:
            cycle.frequency = 0;
            break;
        default: {
            Cycle &previous = cycles[k - 1];
            cycle.frequency = frequencyOf(120000, durationOf(cycle) + durationOf(previous));
            previous.frequency = cycle.frequency;
            break;
        }
        }
    }
}

} // namespace

void computeDerivedValues(Ventilation &ventilation)
{
    computeVolumes(ventilation);
    computeMeanFrequency(ventilation);
    for (Cycle &cycle : ventilation.cycles)
        cycle.alarmHighBit = (cycle.alarms & 0x80) != 0;
    computePairsAndFrequencies(ventilation);
    ventilation.isDiagnostic = ventilation.ventilationMode != 0;
}

namespace {

// What a record body decodes to, header and cycles, as one comparable value: a record's body
// runs to the next marker or the dump's end, so the bytes after its last cycle may differ from
// one download to the next while the ventilation is the same.
QByteArray decodedForm(const QByteArray &body)
{
    // The parser's lines are written when the record is split and when it is loaded.
    QStringList repeatedLines;
    const Ventilation ventilation = hexVentilationParser(body, &repeatedLines);
    QByteArray form;
    QDataStream out(&form, QIODevice::WriteOnly);
    out << ventilation.version << ventilation.systemTime << ventilation.date << ventilation.time
        << ventilation.reanimationMode << ventilation.ventilationMode << ventilation.leakageAlarm
        << ventilation.frequencyMode << ventilation.patientType << ventilation.patientSize
        << ventilation.patientAge;
    for (const Cycle &cycle : ventilation.cycles)
        out << cycle.systemTime << cycle.ti << cycle.te << cycle.tp << cycle.vi << cycle.ve << cycle.alarms;
    return form;
}

// The decoded forms of the records stored for the device; false when they cannot be read.
bool readStoredForms(Database *database, const QString &deviceName, QSet<QByteArray> *forms)
{
    QSet<QByteArray> bodies;
    if (!database->readVentilationBodies(deviceName, &bodies))
        return false;
    for (const QByteArray &body : std::as_const(bodies))
        forms->insert(decodedForm(body));
    return true;
}

// Stores the dump and those of its records not yet stored for the device, inside the caller's
// transaction; gives up at the first refusal. A record is already stored when a stored one
// decodes alike; the stored body stays as it was first received.
StoreResult storeDump(QByteArray const &eeprom, Database *database, const QString &deviceName)
{
    QSet<QByteArray> stored;
    if (!readStoredForms(database, deviceName, &stored))
        return StoreResult::notStored();
    const int eepromId = database->insertEeprom(eeprom, deviceName);
    if (eepromId == -1)
        return StoreResult::notStored();
    int records = 0;
    for (const QByteArray &body : hexSplitEeprom(eeprom)) {
        if (body.isEmpty())
            continue;
        const QByteArray form = decodedForm(body);
        if (stored.contains(form))
            qDebug().noquote() << tag + QStringLiteral("Ventilation already stored");
        else if (database->insertVentilation(body, eepromId))
            stored.insert(form);
        else
            return StoreResult::notStored();
        ++records;
    }
    return records > 0 ? StoreResult::stored(records) : StoreResult::noVentilation();
}

} // namespace

StoreResult createVentilations(QByteArray const &eeprom, Database *database, QString deviceName)
{
    if (eeprom.isEmpty()) {
        qDebug().noquote() << tag + QStringLiteral("Empty eeprom, no insertion in database");
        return StoreResult::noVentilation();
    }
    // The dump is stored whole or not at all: the caller erases the device for what is counted
    // here.
    if (!database->beginTransaction())
        return StoreResult::notStored();
    const StoreResult result = storeDump(eeprom, database, deviceName);
    if (result.outcome == StoreResult::NotStored) {
        database->rollbackTransaction();
        return result;
    }
    if (!database->commitTransaction())
        return StoreResult::notStored();
    return result;
}

namespace {

using RowHandler = std::function<void(Database::DatabaseVentilation &)>;

// The rows of one read of the database, parsed as they come, with the log lines of a load.
QList<Ventilation> loadRows(const std::function<bool(const RowHandler &)> &read, bool *ok)
{
    qDebug().noquote() << tag + QStringLiteral("Load ventilations from database");
    QElapsedTimer timer;
    timer.start();

    // Each row is parsed as it is read, so that its memory takes the next row. The parser's
    // lines are held until the database has logged its count, as if all rows came first.
    QList<Ventilation> ventilations;
    QStringList parserLines;
    const bool complete = read([&](Database::DatabaseVentilation &row) {
        Ventilation ventilation = hexVentilationParser(row.ventilation, &parserLines);
        computeDerivedValues(ventilation);
        ventilation.favorite = row.favorite != 0;
        ventilation.deviceName = row.deviceName;
        ventilation.id = row.id;
        ventilations.append(std::move(ventilation));
    });
    for (const QString &line : std::as_const(parserLines))
        qDebug().noquote() << line;

    qDebug().noquote() << tag + QStringLiteral("Load ventilations from database took") << timer.nsecsElapsed()
                       << "ns";
    if (ok)
        *ok = complete;
    return ventilations;
}

} // namespace

QList<Ventilation> loadVentilations(Database *database, bool *ok)
{
    return loadRows([database](const RowHandler &onRow) { return database->readVentilations(onRow); }, ok);
}

QList<Ventilation> loadVentilations(Database *database, const QList<int> &ids, bool *ok)
{
    return loadRows(
        [database, &ids](const RowHandler &onRow) { return database->readVentilations(ids, onRow); }, ok);
}
