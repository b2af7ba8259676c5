/*
 * Re-implements the dump layout on the lowercase hexadecimal text of the bytes, so tests can
 * compare the byte parser with a second reading. splitEeprom cuts a dump into ventilation bodies
 * at the f1efccaa marker and keeps only the bodies in which ventilationParser finds a cycle.
 * ventilationParser reads the 12-byte header at the start of a body through headerParser, and the
 * cycles after each c0ac marker through cycleParser. Offsets count hex digits, two per byte.
 * Multi-byte numbers are stored least significant byte first, so they are byte-swapped after the
 * hex is read as a big-endian number.
 */
#include "textreference.h"

#include <QDebug>
#include <QString>
#include <QStringList>

namespace textreference {

namespace {

// Swaps the four bytes: the hex text "01020304" parses to 0x01020304 and comes back as 0x04030201.
quint32 reverse4(quint32 value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}

// Only the low 16 bits are swapped: "3412" parses to 0x3412 and becomes 0x1234.
quint16 reverse2(quint32 value)
{
    return quint16(((value & 0x00FFu) << 8) | ((value & 0xFF00u) >> 8));
}

} // namespace

// A slice past the end of a short text is empty and reads as 0, so a truncated header gives zeros,
// not an error.
VentilationHeader headerParser(const QByteArray &text)
{
    VentilationHeader header;
    header.version = int(text.mid(0, 2).toUInt(nullptr, 16));
    header.systemTime = reverse4(text.mid(2, 8).toUInt(nullptr, 16));
    const int year = text.mid(10, 2).toInt(nullptr, 16);
    const int month = text.mid(12, 2).toInt(nullptr, 16);
    const int day = text.mid(14, 2).toInt(nullptr, 16);
    const int hour = text.mid(16, 2).toInt(nullptr, 16);
    const int minute = text.mid(18, 2).toInt(nullptr, 16);
    const int flagsA = text.mid(20, 2).toInt(nullptr, 16);
    const int flagsB = text.mid(22, 2).toInt(nullptr, 16);
    // An out-of-range month, day, hour or minute leaves the date or time invalid rather than
    // clamped.
    header.date = QDate(2000 + year, month, day);
    header.time = QTime(hour, minute, 0, 0);
    header.reanimationMode = (flagsA & 1) ? 1 : 0;
    header.ventilationMode = (flagsA & 2) ? 1 : 0;
    // The leakage alarm is on when bit 2 is clear, the reverse of the other flags.
    header.leakageAlarm = !(flagsA & 4);
    header.frequencyMode = (flagsA & 8) ? 1 : 0;
    header.patientType = (flagsB & 1) ? 1 : 0;
    // Size takes bits 1 and 2 (0 to 3) and age takes bits 3 to 6 (0 to 15); for example, flagsB
    // 0x0B gives type 1, size 1 and age 1.
    header.patientSize = (flagsB & 6) >> 1;
    header.patientAge = (flagsB & 0x78) >> 3;
    return header;
}

// A cycle takes 34 hex digits (17 bytes). Digits past 34 are ignored and missing ones read as 0.
// vt, frequency, pairPosition and alarmHighBit are not set here.
Cycle cycleParser(const QByteArray &text)
{
    Cycle cycle;
    cycle.systemTime = reverse4(text.mid(0, 8).toUInt(nullptr, 16));
    cycle.ti = reverse2(text.mid(8, 4).toUInt(nullptr, 16));
    cycle.te = reverse2(text.mid(12, 4).toUInt(nullptr, 16));
    cycle.tp = reverse4(text.mid(16, 8).toUInt(nullptr, 16));
    cycle.vi = reverse2(text.mid(24, 4).toUInt(nullptr, 16));
    cycle.ve = reverse2(text.mid(28, 4).toUInt(nullptr, 16));
    cycle.alarms = quint8(text.mid(32, 2).toInt(nullptr, 16) & 0xFF);
    return cycle;
}

Ventilation ventilationParser(const QByteArray &body)
{
    Ventilation ventilation;
    const QString text = QString::fromLatin1(body.toHex());
    const VentilationHeader header = textreference::headerParser(text.toLatin1());
    ventilation.version = header.version;
    ventilation.systemTime = header.systemTime;
    ventilation.date = header.date;
    ventilation.time = header.time;
    ventilation.reanimationMode = header.reanimationMode;
    ventilation.ventilationMode = header.ventilationMode;
    ventilation.leakageAlarm = header.leakageAlarm;
    ventilation.frequencyMode = header.frequencyMode;
    ventilation.patientType = header.patientType;
    ventilation.patientSize = header.patientSize;
    ventilation.patientAge = header.patientAge;

    // The split matches the four digits at any position of the text, including across a byte
    // boundary. pieces[0] holds the header and anything before the first marker. Empty pieces
    // between adjacent markers are kept.
    QStringList pieces = text.split(QStringLiteral("c0ac"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (int j = 1; j < pieces.size(); ++j) {
        // A piece shorter than a cycle's 34 digits that has a piece after it is taken as a cycle
        // whose data contained the marker: the marker is put back and the next piece is appended.
        // The loop then moves on, so a merged piece is not checked again. A short last piece stays
        // and is parsed with zeros for its missing fields.
        if (pieces[j].size() <= 33 && j + 1 < pieces.size()) {
            qDebug().noquote() << "hexVentilationParser   - c0ac issue detected. I'm on it."
                               << QString("\"" + pieces[j] + "\"");
            pieces[j] = pieces[j] + "c0ac" + pieces[j + 1];
            pieces.removeAt(j + 1);
        }
    }
    for (int j = 1; j < pieces.size(); ++j)
        ventilation.cycles.append(textreference::cycleParser(pieces[j].toLatin1()));
    return ventilation;
}

QList<QByteArray> splitEeprom(const QByteArray &eeprom)
{
    const QString text = QString::fromLatin1(eeprom.toHex());
    // The text before the first marker is discarded; with no marker there is a single piece and no
    // body.
    const QStringList pieces = text.split(QStringLiteral("f1efccaa"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    qDebug().noquote() << "hexSplitEeprom          - Number of ventilations:" << pieces.size() - 1;
    QList<QByteArray> bodies;
    for (int i = 1; i < pieces.size(); ++i) {
        const QByteArray body = QByteArray::fromHex(pieces[i].toLatin1());
        // Each body is parsed only to drop those without cycles; the kept bodies are the raw
        // bytes, and the logged count above includes the dropped ones.
        if (ventilationParser(body).cycles.isEmpty())
            qDebug().noquote() << "hexSplitEeprom          - ventilation does not contain cycles";
        else
            bodies.append(body);
    }
    return bodies;
}

} // namespace textreference
