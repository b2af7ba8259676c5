#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QtGlobal>

class Database;

// One breathing cycle as recorded by the device, with the values derived from it on load.
struct Cycle
{
    quint32 systemTime = 0; // device time, ms
    quint16 ti = 0;         // ms
    quint16 te = 0;         // ms
    quint32 tp = 0;         // ms; above 5000 ends a pair
    quint16 vi = 0;         // mL
    quint16 ve = 0;         // mL
    quint16 vt = 0;         // mL, derived
    quint8 alarms = 0;
    quint16 frequency = 0; // cycles per minute, derived
    int pairPosition = 0;  // 0 single, 1 first and 2 second cycle of a pair; derived
    bool alarmHighBit = false;
};

// One recorded ventilation: its header, its cycles and the values derived on load.
struct Ventilation
{
    int version = 0;
    quint32 systemTime = 0;
    QDate date;
    QTime time;
    int reanimationMode = 0; // 0 continuous, 1 "30:2" / "15:2" with cycles in pairs
    int ventilationMode = 0; // 0 monitored, 1 diagnostic
    bool leakageAlarm = false;
    int frequencyMode = 0; // 0 ERC, 1 AHA
    int patientType = 0;   // 0 adult, 1 child
    int patientSize = 0;
    int patientAge = 0;
    QList<Cycle> cycles;
    bool isDiagnostic = false;
    bool favorite = false;
    quint16 meanVolume = 0;
    quint16 meanFrequency = 0;
    QString deviceName;
    int id = 0;
};

// What createVentilations made of a dump.
struct StoreResult
{
    enum Outcome {
        Stored,        // every record of the dump is in the database, `records` of them
        NoVentilation, // the dump holds no record
        NotStored,     // the database refused part of it and nothing of the dump was kept
    };

    Outcome outcome = NoVentilation;
    int records = 0; // the dump's records, those stored before included; 0 unless Stored

    static StoreResult stored(int records) { return {Stored, records}; }
    static StoreResult noVentilation() { return {NoVentilation, 0}; }
    static StoreResult notStored() { return {NotStored, 0}; }

    bool operator==(const StoreResult &other) const
    {
        return outcome == other.outcome && records == other.records;
    }
};

// Stores the dump and every record found in it that is not yet stored for the device, all in
// one transaction. An empty dump stores nothing; a dump without records is kept all the same.
StoreResult createVentilations(QByteArray const &eeprom, Database *database, QString deviceName);

// Every stored ventilation, parsed again, with its derived values, in database order. *ok,
// when given, is false when they could not be read: the list then holds no more than what was
// read before the failure.
QList<Ventilation> loadVentilations(Database *database, bool *ok = nullptr);

// The same for the stored ventilations whose id is in ids; an id that no row has gives none.
QList<Ventilation> loadVentilations(Database *database, const QList<int> &ids, bool *ok = nullptr);

// Fills vt, frequency, pairPosition, alarmHighBit of the cycles and the ventilation's
// means and isDiagnostic from the parsed header and cycles.
void computeDerivedValues(Ventilation &ventilation);
