/*
 * Turns parsed records into one text each, with every field under a short label. A QCOMPARE of two
 * such texts then prints the whole record on failure, and the field that differs can be spotted.
 * The ventilation text starts with two lines of ventilation fields and then nests the cycle text,
 * one line per cycle.
 */
#pragma once

#include "hexParser.h"

#include <QString>
#include <QStringList>

// Every field of the records as one text, so that comparisons show what differs.
inline QString describe(const Cycle &c)
{
    return QStringLiteral("st=%1 ti=%2 te=%3 tp=%4 vi=%5 ve=%6 vt=%7 al=%8 f=%9 pp=%10 hb=%11")
        .arg(c.systemTime)
        .arg(c.ti)
        .arg(c.te)
        .arg(c.tp)
        .arg(c.vi)
        .arg(c.ve)
        .arg(c.vt)
        .arg(c.alarms)
        .arg(c.frequency)
        .arg(c.pairPosition)
        .arg(c.alarmHighBit);
}

inline QString describe(const VentilationHeader &h)
{
    // The validity of the date and of the time is printed next to them, since an invalid QDate or
    // QTime gives an empty string and would otherwise look like any other empty value.
    return QStringLiteral(
               "v=%1 st=%2 date=%3(%4) time=%5(%6) rm=%7 vm=%8 leak=%9 fm=%10 pt=%11 ps=%12 pa=%13")
        .arg(h.version)
        .arg(h.systemTime)
        .arg(h.date.toString(Qt::ISODate))
        .arg(h.date.isValid())
        .arg(h.time.toString(Qt::ISODateWithMs))
        .arg(h.time.isValid())
        .arg(h.reanimationMode)
        .arg(h.ventilationMode)
        .arg(h.leakageAlarm)
        .arg(h.frequencyMode)
        .arg(h.patientType)
        .arg(h.patientSize)
        .arg(h.patientAge);
}

inline QString describe(const Ventilation &v)
{
    QStringList lines;
    lines << QStringLiteral("v=%1 st=%2 date=%3(%4,%5) time=%6(%7) rm=%8 vm=%9 leak=%10 fm=%11")
                 .arg(v.version)
                 .arg(v.systemTime)
                 .arg(v.date.toString(Qt::ISODate))
                 .arg(v.date.isValid())
                 .arg(v.date.isNull())
                 .arg(v.time.toString(Qt::ISODateWithMs))
                 .arg(v.time.isValid())
                 .arg(v.reanimationMode)
                 .arg(v.ventilationMode)
                 .arg(v.leakageAlarm)
                 .arg(v.frequencyMode);
    lines << QStringLiteral("pt=%1 ps=%2 pa=%3 diag=%4 fav=%5 mv=%6 mf=%7 dev=%8 id=%9")
                 .arg(v.patientType)
                 .arg(v.patientSize)
                 .arg(v.patientAge)
                 .arg(v.isDiagnostic)
                 .arg(v.favorite)
                 .arg(v.meanVolume)
                 .arg(v.meanFrequency)
                 .arg(v.deviceName)
                 .arg(v.id);
    // Cycles follow in stored order, so a missing, extra or reordered cycle shows up as a shifted
    // line.
    for (const Cycle &c : v.cycles)
        lines << describe(c);
    return lines.join(u'\n');
}
