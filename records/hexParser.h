#pragma once

#include "ventilation.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

// The 12-byte header of a ventilation record.
struct VentilationHeader
{
    int version = 0;
    quint32 systemTime = 0;
    QDate date;
    QTime time;
    int reanimationMode = 0;
    int ventilationMode = 0;
    bool leakageAlarm = false;
    int frequencyMode = 0;
    int patientType = 0;
    int patientSize = 0;
    int patientAge = 0;
};

// The bodies of the records of a dump that hold at least one cycle, in dump order.
QList<QByteArray> hexSplitEeprom(QByteArray const &eeprom);

// One record body decoded: header fields and cycles.
Ventilation hexVentilationParser(QByteArray ventilation);
// The same, with its log lines appended to heldLines instead of written.
Ventilation hexVentilationParser(const QByteArray &ventilation, QStringList *heldLines);

// Decodes the first 24 characters of the hexadecimal text of a record body.
VentilationHeader headerParser(QByteArray text);

// Decodes the first 34 characters of the hexadecimal text of one cycle piece.
Cycle cycleParser(QByteArray text);
