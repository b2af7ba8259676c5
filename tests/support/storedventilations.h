#pragma once

#include "dumpbuilder.h"
#include "ventilation.h"

#include <QDate>

// The `index`-th ventilation of a stored series: one cycle, three a day from 1 January 2020 on,
// at 08:00, 12:20 and 16:40.
inline QByteArray seriesRecord(int index)
{
    const QList<dumpbuilder::CycleData> oneCycle = {dumpbuilder::CycleData{0, 800, 1200, 1000, 500, 100, 0}};
    const QDate date = QDate(2020, 1, 1).addDays(index / 3);
    dumpbuilder::Header h;
    h.year = quint8(date.year() - 2000);
    h.month = quint8(date.month());
    h.day = quint8(date.day());
    h.hour = quint8(8 + (index % 3) * 4);
    h.minute = quint8((index % 3) * 20);
    return dumpbuilder::record(h, oneCycle);
}

// Stores the first `count` ventilations of the series as two downloads, alternately from the
// devices "00012345" and "00067890". Returns the number stored: count when both are stored.
inline int storeVentilations(Database *database, int count)
{
    QByteArray dumpA;
    QByteArray dumpB;
    for (int i = 0; i < count; ++i)
        (i % 2 == 0 ? dumpA : dumpB) += seriesRecord(i);
    const StoreResult fromA = createVentilations(dumpA, database, "00012345");
    const StoreResult fromB = createVentilations(dumpB, database, "00067890");
    return fromA.records + fromB.records;
}
