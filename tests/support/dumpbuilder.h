#pragma once

#include "hexParser.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

// Builds dumps byte by byte as the device lays them out.
namespace dumpbuilder {

struct Header
{
    quint8 version = 1;
    quint32 systemTime = 0;
    quint8 year = 24;
    quint8 month = 1;
    quint8 day = 2;
    quint8 hour = 10;
    quint8 minute = 30;
    quint8 flagsA = 0;
    quint8 flagsB = 0;
};

struct CycleData
{
    quint32 systemTime = 0;
    quint16 ti = 800;
    quint16 te = 1200;
    quint32 tp = 500;
    quint16 vi = 500;
    quint16 ve = 100;
    quint8 alarms = 0;
};

inline const QByteArray recordMarker = QByteArray::fromHex("f1efccaa");
inline const QByteArray cycleMarker = QByteArray::fromHex("c0ac");

inline void appendLittleEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void appendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline QByteArray header(const Header &h = {})
{
    QByteArray out;
    out.append(char(h.version));
    appendLittleEndian32(out, h.systemTime);
    for (quint8 byte : {h.year, h.month, h.day, h.hour, h.minute, h.flagsA, h.flagsB})
        out.append(char(byte));
    return out;
}

// The 17 data bytes of a cycle, without its marker.
inline QByteArray cycleData(const CycleData &c)
{
    QByteArray out;
    appendLittleEndian32(out, c.systemTime);
    appendLittleEndian16(out, c.ti);
    appendLittleEndian16(out, c.te);
    appendLittleEndian32(out, c.tp);
    appendLittleEndian16(out, c.vi);
    appendLittleEndian16(out, c.ve);
    out.append(char(c.alarms));
    return out;
}

inline QByteArray body(const Header &h, const QList<CycleData> &cycles)
{
    QByteArray out = header(h);
    for (const CycleData &c : cycles)
        out += cycleMarker + cycleData(c);
    return out;
}

inline QByteArray record(const Header &h, const QList<CycleData> &cycles)
{
    return recordMarker + body(h, cycles);
}

} // namespace dumpbuilder
