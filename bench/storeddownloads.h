#pragma once

#include "database.h"
#include "dumpbuilder.h"
#include "storedventilations.h"
#include "ventilation.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <algorithm>

// The stored databases of the screen benchmark: a series of ventilations, three a day, stored
// as downloads through createVentilations, as the program stores what a device sends.
class StoredDownloads
{
public:
    enum Kind {
        // Downloads of ten one-cycle records, alternately from two devices.
        TenShort,
        // Downloads of forty records of 53 cycles (about 1 KB a record) from four devices in turn.
        FortyFull,
    };

    StoredDownloads(Kind kind, int count) : kind(kind), count(count)
    {
        // The newest ventilation is the first of its day, so that it is the only row of its date,
        // and the one before it keeps two more of its date.
        if (kind == FortyFull)
            dayShift = (3 - (count - 1) % 3) % 3;
    }

    static const char *nameOf(Kind kind) { return kind == TenShort ? "d10" : "d40"; }

    // The first `count` ventilations of the series, one download after the other.
    void store(Database *database) const
    {
        for (int start = 0; start < count; start += perDownload()) {
            QByteArray dump;
            for (int i = start; i < std::min(count, start + perDownload()); ++i)
                dump += record(i);
            storeDownload(dump, database, deviceOf(start));
        }
    }

    // The series' ventilation `index` stored again, as a download of its own from its device.
    void storeAgain(Database *database, int index) const
    {
        storeDownload(record(index), database, deviceOf(index));
    }

    // The list's date and time texts of the ventilation `index`.
    QString shownStartOf(int index) const
    {
        const int place = index + dayShift;
        const QDate date = QDate(2020, 1, 1).addDays(place / 3);
        const QTime time(8 + (place % 3) * 4, (place % 3) * 20);
        return date.toString(QStringLiteral("dd/MM/yy")) + ' ' + time.toString(QStringLiteral("hh:mm"));
    }

    const Kind kind;
    const int count;

private:
    // A download the database refuses leaves the benchmark without the rows it times.
    static void storeDownload(const QByteArray &dump, Database *database, const QString &device)
    {
        if (createVentilations(dump, database, device).outcome != StoreResult::Stored)
            qFatal("A download of the benchmark's database was not stored");
    }

    int perDownload() const { return kind == TenShort ? 10 : 40; }

    QString deviceOf(int index) const
    {
        static const char *const devices[] = {"00012345", "00067890", "00024680", "00013579"};
        const int download = index / perDownload();
        return QString::fromLatin1(devices[kind == TenShort ? download % 2 : download % 4]);
    }

    QByteArray record(int index) const { return kind == TenShort ? seriesRecord(index) : fullRecord(index); }

    // The hexadecimal text of `bytes` holds the cycle marker only at its start and at its end,
    // and the record marker nowhere: the parser then finds exactly the cycles written.
    static bool markersOnlyAtEnds(const QByteArray &bytes, bool markerFirst)
    {
        const QByteArray text = bytes.toHex();
        return !text.contains("f1efccaa") && text.indexOf("c0ac", markerFirst ? 4 : 0) == text.size() - 4;
    }

    // One recorded ventilation as a device stores it: a continuous, 30:2 or 15:2 ventilation of
    // 53 cycles with varying times and volumes, monitored or diagnostic.
    QByteArray fullRecord(int index) const
    {
        struct Profile
        {
            quint8 flagsA; // bit 0 30:2 or 15:2, bit 1 diagnostic, bit 2 no leakage, bit 3 AHA
            quint8 flagsB; // bit 0 child, bits 1-2 size, bits 3-6 age class
            int volume;
        };
        static const Profile profiles[] = {
            {0x04, 0x04, 500}, {0x05, 0x06, 550}, {0x0D, 0x21, 150}, {0x06, 0x02, 450}, {0x05, 0x04, 520}};
        const Profile &profile = profiles[index % 5];
        const bool paired = (profile.flagsA & 0x01) != 0;
        const int place = index + dayShift;

        dumpbuilder::Header h;
        h.version = 2;
        h.systemTime = 86400000u + quint32(index) * 600000u;
        const QDate date = QDate(2020, 1, 1).addDays(place / 3);
        h.year = quint8(date.year() - 2000);
        h.month = quint8(date.month());
        h.day = quint8(date.day());
        h.hour = quint8(8 + (place % 3) * 4);
        h.minute = quint8((place % 3) * 20);
        h.flagsA = profile.flagsA;
        h.flagsB = profile.flagsB;
        // A header whose digits would read as a marker gets another system time, all of its bytes
        // moved; the date is kept.
        const quint32 systemTime = h.systemTime;
        QByteArray body = dumpbuilder::header(h);
        for (quint32 variant = 1; !markersOnlyAtEnds(body + dumpbuilder::cycleMarker, false); ++variant) {
            h.systemTime = systemTime + variant * 0x01010101u;
            body = dumpbuilder::header(h);
        }

        quint32 time = h.systemTime + 1000u;
        for (int k = 0; k < 53; ++k) {
            // A cycle whose digits would read as a marker gets every value moved by a millisecond
            // or a millilitre.
            dumpbuilder::CycleData c;
            QByteArray data;
            for (int variant = 0;; ++variant) {
                c.systemTime = time + quint32(variant);
                c.ti = quint16(900 + (k * 37 + index * 11) % 300 + variant);
                c.te = quint16(1500 + (k * 53 + index * 7) % 500 + variant);
                c.tp = quint32((paired ? (k % 2 == 0 ? 300 + (k * 17) % 200 : 6000 + (k * 211 + index) % 3000)
                                       : 1500 + (k * 71 + index) % 800) +
                               variant);
                c.vi = quint16(profile.volume - 40 + (k * 29 + index) % 90 + variant);
                c.ve = quint16(c.vi - 5 - (k * 7) % 25);
                c.alarms = c.vi > profile.volume + 40 ? 0x80 : 0x00;
                data = dumpbuilder::cycleData(c);
                if (markersOnlyAtEnds(dumpbuilder::cycleMarker + data + dumpbuilder::cycleMarker, true))
                    break;
            }
            body += dumpbuilder::cycleMarker + data;
            time = c.systemTime + c.ti + c.te + c.tp;
        }
        return dumpbuilder::recordMarker + body;
    }

    int dayShift = 0;
};
