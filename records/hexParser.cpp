#include "hexParser.h"

#include "logtag.h"

#include <QDebug>
#include <QVarLengthArray>
#include <QtAlgorithms>
#include <QtEndian>

#include <cstring>

// The dump is read as its lower-case hexadecimal text: markers are found at any digit,
// also in the middle of a byte. The functions below work on the digits of the bytes
// without building that text.

namespace {

const QString splitTag = logTag("hexSplitEeprom");
// The cycle-repair line pads its tag one column less.
const QString parserTag = logTag("hexVentilationParser", 23);

const uchar recordMarker[] = {0xF1, 0xEF, 0xCC, 0xAA};
const uchar cycleMarker[] = {0xC0, 0xAC};
constexpr qsizetype recordMarkerDigits = 8;
constexpr qsizetype cycleMarkerDigits = 4;
constexpr qsizetype shortestCyclePiece = 34;

enum class Reading { Unsigned, Signed };

// Start digits of marker matches; records rarely have more cycles than fit on the stack.
using Matches = QVarLengthArray<qsizetype, 256>;

// A half-open range of digit positions.
struct DigitRange
{
    qsizetype first = 0;
    qsizetype end = 0;
    qsizetype size() const { return end - first; }
};

// The hexadecimal digits of a byte array: digit i is the high half of byte i / 2 when i is
// even and its low half when i is odd.
class HexDigits
{
public:
    explicit HexDigits(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size())
    {
    }

    qsizetype count() const { return 2 * m_size; }
    const uchar *data() const { return m_data; }

    uint at(qsizetype i) const
    {
        const uchar byte = m_data[i >> 1];
        return (i & 1) ? (byte & 0x0F) : (byte >> 4);
    }

    // The number the digits of the range spell, at most 8 of them.
    quint32 number(DigitRange range) const
    {
        quint32 value = 0;
        for (qsizetype i = range.first; i < range.end; ++i)
            value = (value << 4) | at(i);
        return value;
    }

    // The lower-case text of the digits of the range.
    QByteArray text(DigitRange range) const
    {
        static const char digits[] = "0123456789abcdef";
        QByteArray result(range.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < range.size(); ++i)
            result[i] = digits[at(range.first + i)];
        return result;
    }

    // The bytes QByteArray::fromHex makes of the digits of the range: pairs are formed from
    // the end, so an odd count leaves the first digit alone in the low half of the first byte.
    QByteArray bytes(DigitRange range) const
    {
        QByteArray result((range.size() + 1) / 2, Qt::Uninitialized);
        uchar *out = reinterpret_cast<uchar *>(result.data());
        qsizetype digit = range.first;
        if (range.size() & 1)
            *out++ = uchar(at(digit++));
        const qsizetype pairs = (range.end - digit) / 2;
        const uchar *in = m_data + (digit >> 1);
        if ((digit & 1) == 0) {
            if (pairs > 0)
                std::memcpy(out, in, size_t(pairs));
        } else {
            for (qsizetype i = 0; i < pairs; ++i)
                out[i] = uchar((in[i] << 4) | (in[i + 1] >> 4));
        }
        return result;
    }

    // Start digits of the matches of a marker, searched from left to right as QString::split
    // does: each search starts behind the previous match, so matches never overlap.
    // The marker's size is a constant, so that its comparisons compile to a few instructions.
    template <qsizetype markerBytes>
    Matches find(const uchar (&marker)[markerBytes]) const
    {
        // The marker one digit later: its first digit in a low half, its last in a high half.
        uchar shifted[8];
        for (qsizetype j = 1; j < markerBytes; ++j)
            shifted[j] = uchar((marker[j - 1] << 4) | (marker[j] >> 4));
        const uint firstDigit = marker[0] >> 4;
        const uint lastDigit = marker[markerBytes - 1] & 0x0F;
        const qsizetype markerDigits = 2 * markerBytes;

        Matches matches;
        qsizetype nextAllowed = 0;
        const qsizetype lastStart = m_size - markerBytes;
        const auto matchAt = [&](qsizetype i) {
            const qsizetype even = 2 * i;
            if (even >= nextAllowed && i <= lastStart && m_data[i] == marker[0] &&
                std::memcmp(m_data + i + 1, marker + 1, size_t(markerBytes - 1)) == 0) {
                matches.append(even);
                nextAllowed = even + markerDigits;
                return;
            }
            const qsizetype odd = even + 1;
            if (odd >= nextAllowed && i < lastStart && (m_data[i] & 0x0F) == firstDigit &&
                std::memcmp(m_data + i + 1, shifted + 1, size_t(markerBytes - 1)) == 0 &&
                (m_data[i + markerBytes] >> 4) == lastDigit) {
                matches.append(odd);
                nextAllowed = odd + markerDigits;
            }
        };

        // Every match has marker[1] (on byte boundaries) or shifted[1] (one digit later) as
        // its second byte: eight bytes at a time, only the starts before such a byte are tried.
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 low7Bits = 0x7F7F7F7F7F7F7F7FULL;
        const quint64 evenKey = ones * marker[1];
        const quint64 oddKey = ones * shifted[1];
        const auto zeroBytes = [](quint64 word) {
            return ~(((word & low7Bits) + low7Bits) | word | low7Bits);
        };
        qsizetype i = 0;
        for (; i + 9 <= m_size; i += 8) {
            const quint64 word = qFromLittleEndian<quint64>(m_data + i + 1);
            for (quint64 keys = zeroBytes(word ^ evenKey) | zeroBytes(word ^ oddKey); keys != 0;
                 keys &= keys - 1)
                matchAt(i + qCountTrailingZeroBits(keys) / 8);
        }
        for (; i <= lastStart; ++i)
            matchAt(i);
        return matches;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
};

// The pieces of a text split on a marker, without piece 0 (the text before the first match).
QList<DigitRange> piecesAfterMarkers(const Matches &matches, qsizetype markerDigits, qsizetype textEnd)
{
    QList<DigitRange> pieces;
    pieces.reserve(matches.size());
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const qsizetype end = i + 1 < matches.size() ? matches[i + 1] : textEnd;
        pieces.append({matches[i] + markerDigits, end});
    }
    return pieces;
}

quint16 swapLowBytes(quint32 value)
{
    return quint16(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

// Decoders shared by the text functions and the digit reader; read(position, length, reading)
// returns the number spelled by the field's characters, cut at the end of the text.
template <typename Read>
VentilationHeader decodeHeader(const Read &read)
{
    VentilationHeader header;
    header.version = int(read(0, 2, Reading::Unsigned));
    header.systemTime = qbswap(read(2, 8, Reading::Unsigned));
    const int year = int(read(10, 2, Reading::Signed));
    const int month = int(read(12, 2, Reading::Signed));
    const int day = int(read(14, 2, Reading::Signed));
    const int hour = int(read(16, 2, Reading::Signed));
    const int minute = int(read(18, 2, Reading::Signed));
    const int flagsA = int(read(20, 2, Reading::Signed));
    const int flagsB = int(read(22, 2, Reading::Signed));
    header.date = QDate(2000 + year, month, day);
    header.time = QTime(hour, minute, 0, 0);
    header.reanimationMode = flagsA & 0x01;
    header.ventilationMode = (flagsA >> 1) & 0x01;
    header.leakageAlarm = (flagsA & 0x04) == 0;
    header.frequencyMode = (flagsA >> 3) & 0x01;
    header.patientType = flagsB & 0x01;
    header.patientSize = (flagsB >> 1) & 0x03;
    header.patientAge = (flagsB >> 3) & 0x0F;
    return header;
}

template <typename Read>
Cycle decodeCycle(const Read &read)
{
    Cycle cycle;
    cycle.systemTime = qbswap(read(0, 8, Reading::Unsigned));
    cycle.ti = swapLowBytes(read(8, 4, Reading::Unsigned));
    cycle.te = swapLowBytes(read(12, 4, Reading::Unsigned));
    cycle.tp = qbswap(read(16, 8, Reading::Unsigned));
    cycle.vi = swapLowBytes(read(24, 4, Reading::Unsigned));
    cycle.ve = swapLowBytes(read(28, 4, Reading::Unsigned));
    cycle.alarms = quint8(read(32, 2, Reading::Signed));
    return cycle;
}

// Reads fields from the characters of a text, as QByteArray::mid and toUInt / toInt do.
struct TextReader
{
    const QByteArray &text;
    quint32 operator()(qsizetype position, qsizetype length, Reading reading) const
    {
        const QByteArray field = text.mid(position, length);
        if (reading == Reading::Signed)
            return quint32(field.toInt(nullptr, 16));
        return field.toUInt(nullptr, 16);
    }
};

// Reads fields from the digits of one piece; digits behind the piece's end are missing.
struct DigitReader
{
    const HexDigits &digits;
    DigitRange piece;
    quint32 operator()(qsizetype position, qsizetype length, Reading) const
    {
        const qsizetype first = qMin(piece.first + position, piece.end);
        const qsizetype end = qMin(first + length, piece.end);
        return digits.number({first, end});
    }
};

Cycle decodeCyclePiece(const HexDigits &digits, DigitRange piece)
{
    if ((piece.first & 1) || piece.size() < shortestCyclePiece)
        return decodeCycle(DigitReader{digits, piece});
    // A whole cycle on byte boundaries: the fields are the little-endian numbers themselves.
    const uchar *data = digits.data() + piece.first / 2;
    Cycle cycle;
    cycle.systemTime = qFromLittleEndian<quint32>(data);
    cycle.ti = qFromLittleEndian<quint16>(data + 4);
    cycle.te = qFromLittleEndian<quint16>(data + 6);
    cycle.tp = qFromLittleEndian<quint32>(data + 8);
    cycle.vi = qFromLittleEndian<quint16>(data + 12);
    cycle.ve = qFromLittleEndian<quint16>(data + 14);
    cycle.alarms = data[16];
    return cycle;
}

// Hands each cycle piece of a record body to onPiece after the repair of false cycle
// boundaries: a piece too short for a cycle that has a successor was cut by marker text
// inside cycle data, and is joined with that successor. A joined piece is not tested again.
// Each repair is logged, or its line appended to heldLines when given.
template <typename OnPiece>
void forEachCyclePiece(const HexDigits &digits, const Matches &matches, OnPiece &&onPiece,
                       QStringList *heldLines = nullptr)
{
    const qsizetype count = matches.size();
    const auto pieceAt = [&](qsizetype i) {
        return DigitRange{matches[i] + cycleMarkerDigits, i + 1 < count ? matches[i + 1] : digits.count()};
    };
    for (qsizetype i = 0; i < count; ++i) {
        DigitRange piece = pieceAt(i);
        if (piece.size() < shortestCyclePiece && i + 1 < count) {
            const QString line = parserTag + QStringLiteral("c0ac issue detected. I'm on it. \"%1\"")
                                                 .arg(QString::fromLatin1(digits.text(piece)));
            if (heldLines)
                heldLines->append(line);
            else
                qDebug().noquote() << line;
            piece.end = pieceAt(++i).end;
        }
        onPiece(piece);
    }
}

} // namespace

QList<QByteArray> hexSplitEeprom(QByteArray const &eeprom)
{
    const HexDigits digits(eeprom);
    const QList<DigitRange> pieces =
        piecesAfterMarkers(digits.find(recordMarker), recordMarkerDigits, digits.count());
    qDebug().noquote() << splitTag + QStringLiteral("Number of ventilations:") << pieces.size();

    QList<QByteArray> bodies;
    for (const DigitRange &piece : pieces) {
        QByteArray body = digits.bytes(piece);
        // Parsed as hexVentilationParser does, with its log lines, without decoding the cycles.
        const HexDigits bodyDigits(body);
        const Matches cycleMarkers = bodyDigits.find(cycleMarker);
        forEachCyclePiece(bodyDigits, cycleMarkers, [](DigitRange) {});
        if (cycleMarkers.isEmpty()) {
            qDebug().noquote() << splitTag + QStringLiteral("ventilation does not contain cycles");
            continue;
        }
        bodies.append(std::move(body));
    }
    return bodies;
}

Ventilation hexVentilationParser(QByteArray ventilation)
{
    return hexVentilationParser(ventilation, nullptr);
}

Ventilation hexVentilationParser(const QByteArray &ventilation, QStringList *heldLines)
{
    const HexDigits digits(ventilation);
    const VentilationHeader header = decodeHeader(DigitReader{digits, {0, digits.count()}});

    Ventilation result;
    result.version = header.version;
    result.systemTime = header.systemTime;
    result.date = header.date;
    result.time = header.time;
    result.reanimationMode = header.reanimationMode;
    result.ventilationMode = header.ventilationMode;
    result.leakageAlarm = header.leakageAlarm;
    result.frequencyMode = header.frequencyMode;
    result.patientType = header.patientType;
    result.patientSize = header.patientSize;
    result.patientAge = header.patientAge;

    // One cycle per marker at most: joined pieces leave the list shorter.
    const Matches cycleMarkers = digits.find(cycleMarker);
    // Exactly as many as asked for: a growing list would round its block up.
    result.cycles.reserve(cycleMarkers.size());
    result.cycles.resize(cycleMarkers.size());
    Cycle *cycles = result.cycles.data();
    qsizetype count = 0;
    forEachCyclePiece(
        digits, cycleMarkers, [&](DigitRange piece) { cycles[count++] = decodeCyclePiece(digits, piece); },
        heldLines);
    result.cycles.resize(count);
    return result;
}

VentilationHeader headerParser(QByteArray text)
{
    return decodeHeader(TextReader{text});
}

Cycle cycleParser(QByteArray text)
{
    return decodeCycle(TextReader{text});
}
