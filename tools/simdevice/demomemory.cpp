#include "demomemory.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <iterator>

namespace {

const QByteArray recordMarker = QByteArray::fromHex("f1efccaa");
const QByteArray cycleMarker = QByteArray::fromHex("c0ac");

constexpr int headerSize = 12;
constexpr int cycleSize = 17;
constexpr int maxVariants = 64;

// One kind of ventilation the demo memory holds.
struct Profile
{
    unsigned char flagsA; // bit 0 30:2 or 15:2, bit 1 diagnostic, bit 2 no leakage, bit 3 AHA
    unsigned char flagsB; // bit 0 child, bits 1-2 size, bits 3-6 age class
    int cycleCount;
    bool paired;
    int volume; // mL around which the insufflations vary
};

const Profile profiles[] = {
    {0x04, 0x04, 12, false, 500}, // continuous, adult of medium size, monitored, ERC
    {0x09, 0x06, 10, true, 550},  // 30:2, tall adult, monitored, AHA, leakage alarm
    {0x07, 0x21, 8, true, 150},   // 15:2, child of 5-6 years, diagnostic, ERC
};

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// The body reads back as its header and exactly `cycleCount` whole cycles.
bool readsBackCleanly(const QByteArray &body, int cycleCount)
{
    const QString text = QString::fromLatin1(body.toHex());
    if (text.contains(QLatin1String("f1efccaa")))
        return false;
    const QStringList pieces = text.split(QLatin1String("c0ac"), Qt::KeepEmptyParts);
    if (pieces.size() != cycleCount + 1 || pieces.first().size() != headerSize * 2)
        return false;
    for (int i = 1; i < pieces.size(); ++i) {
        if (pieces.at(i).size() != cycleSize * 2)
            return false;
    }
    return true;
}

QByteArray header(int index, const Profile &profile)
{
    const QDate date = QDate(2024, 3, 11).addDays(index);
    QByteArray bytes;
    bytes.append(char(0x02));
    appendLittleEndian(bytes, quint32(86400000u + quint32(index) * 3600000u), 4);
    bytes.append(char(date.year() - 2000));
    bytes.append(char(date.month()));
    bytes.append(char(date.day()));
    bytes.append(char(8 + index % 12));
    bytes.append(char((7 * index + 5) % 60));
    bytes.append(char(profile.flagsA));
    bytes.append(char(profile.flagsB));
    return bytes;
}

QByteArray cycle(quint32 systemTime, int number, int variant, const Profile &profile, quint32 *duration)
{
    const int ti = 950 + (number * 37 + variant * 3) % 200;
    const int te = 1700 + (number * 53) % 300;
    const bool endsPair = profile.paired && number % 2 == 1;
    const int tp = profile.paired ? (endsPair ? 12000 + (number * 211) % 3000 : 300 + (number * 17) % 200)
                                  : 1500 + (number * 71) % 800;
    const int vi = profile.volume - 40 + (number * 29) % 90 + variant;
    const int ve = vi - 5 - (number * 7) % 25;
    const unsigned char alarms = vi > profile.volume + 40 ? 0x80 : 0x00;

    QByteArray bytes;
    appendLittleEndian(bytes, systemTime, 4);
    appendLittleEndian(bytes, quint32(ti), 2);
    appendLittleEndian(bytes, quint32(te), 2);
    appendLittleEndian(bytes, quint32(tp), 4);
    appendLittleEndian(bytes, quint32(vi), 2);
    appendLittleEndian(bytes, quint32(ve), 2);
    bytes.append(char(alarms));
    *duration = quint32(ti + te + tp);
    return bytes;
}

QByteArray recordBody(int index)
{
    const Profile &profile = profiles[index % std::size(profiles)];
    QByteArray body = header(index, profile);
    quint32 systemTime = 86400000u + quint32(index) * 3600000u + 1000u;
    for (int number = 0; number < profile.cycleCount; ++number) {
        // A value whose digits would read as a marker is moved by a millilitre or a millisecond.
        QByteArray candidate;
        quint32 duration = 0;
        for (int variant = 0; variant < maxVariants; ++variant) {
            candidate = body + cycleMarker +
                        cycle(systemTime + quint32(variant), number, variant, profile, &duration);
            if (readsBackCleanly(candidate, number + 1))
                break;
        }
        body = candidate;
        systemTime += duration;
    }
    return body;
}

} // namespace

QByteArray makeDemoMemory(int ventilationCount, int firstRecord)
{
    QByteArray memory;
    for (int index = firstRecord; index < firstRecord + ventilationCount; ++index)
        memory += recordMarker + recordBody(index);
    return memory;
}
