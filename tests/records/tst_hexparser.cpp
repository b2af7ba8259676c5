#include "dumpbuilder.h"
#include "hexParser.h"
#include "logcapture.h"
#include "recordtext.h"
#include "textreference.h"

#include <QRandomGenerator>
#include <QTest>

using namespace dumpbuilder;

namespace {

const QString countLine = QStringLiteral("hexSplitEeprom          - Number of ventilations: %1");
const QString noCyclesLine = QStringLiteral("hexSplitEeprom          - ventilation does not contain cycles");

QString repairLine(const QByteArray &piece)
{
    return QStringLiteral("hexVentilationParser   - c0ac issue detected. I'm on it. \"%1\"")
        .arg(QString::fromLatin1(piece));
}

// Dumps made of pieces that the markers and the repair react to: markers on and off byte
// boundaries, overlapping cycle marker text, pieces around 34 digits, whole records.
class AdversarialDumps
{
public:
    explicit AdversarialDumps(quint32 seed) : m_random(seed) {}

    QByteArray next()
    {
        QByteArray out;
        const int parts = int(m_random.bounded(0, 30));
        for (int i = 0; i < parts; ++i)
            appendPart(out);
        return out;
    }

private:
    quint8 nibble() { return quint8(m_random.bounded(16)); }
    char byte() { return char(m_random.bounded(256)); }

    void appendPart(QByteArray &out)
    {
        static const uchar tricky[] = {0x00, 0x0A, 0xAC, 0xC0, 0xCA, 0x0C, 0xF1, 0xEF,
                                       0xCC, 0xAA, 0x1E, 0xFC, 0xA5, 0x0F, 0xFF, 0xC0};
        switch (m_random.bounded(13)) {
        case 0:
            out += recordMarker;
            break;
        case 1: // "f1efccaa" starting in the low half of a byte
            out += char((nibble() << 4) | 0x0F);
            out += QByteArray::fromHex("1efcca");
            out += char(0xA0 | nibble());
            break;
        case 2:
            out += cycleMarker;
            break;
        case 3: // "c0ac" starting in the low half of a byte
            out += char((nibble() << 4) | 0x0C);
            out += char(0x0A);
            out += char(0xC0 | nibble());
            break;
        case 4: // "c0ac0ac": two overlapping marker texts
            out += QByteArray::fromHex("c0ac0a");
            out += char(0xC0 | nibble());
            break;
        case 5:
            for (int n = int(m_random.bounded(0, 40)); n > 0; --n)
                out += byte();
            break;
        case 6:
            for (int n = int(m_random.bounded(0, 24)); n > 0; --n)
                out += char(tricky[m_random.bounded(16)]);
            break;
        case 7:
            for (int n = 0; n < 17; ++n)
                out += byte();
            break;
        case 8:
            for (int n = int(m_random.bounded(15, 19)); n > 0; --n) // pieces of 30 to 36 digits
                out += byte();
            break;
        case 9:
            for (int n = 0; n < 12; ++n)
                out += byte();
            break;
        case 10: {
            Header h;
            h.flagsA = quint8(byte());
            h.flagsB = quint8(byte());
            QList<CycleData> cycles;
            for (int n = int(m_random.bounded(0, 6)); n > 0; --n) {
                CycleData c;
                c.systemTime = m_random.generate();
                c.ti = quint16(m_random.bounded(4000));
                c.vi = quint16(m_random.bounded(65536));
                cycles.append(c);
            }
            out += record(h, cycles);
            break;
        }
        case 11: // marker bytes inside cycle data
            out += cycleMarker + QByteArray::fromHex("0102030405") + cycleMarker +
                   QByteArray::fromHex("060708090a0b0c0d0e0f11");
            break;
        default:
            out.chop(qMin<qsizetype>(out.size(), m_random.bounded(3)));
            break;
        }
    }

    QRandomGenerator m_random;
};

} // namespace

class TestHexParser : public QObject
{
    Q_OBJECT

private slots:
    void splitsDumpIntoBodies_data();
    void splitsDumpIntoBodies();
    void decodesHeaderFlags_data();
    void decodesHeaderFlags();
    void decodesHeaderDateAndTime_data();
    void decodesHeaderDateAndTime();
    void decodesLittleEndianFields();
    void repairsMarkerInsideCycleData();
    void twoMarkersInsideOneCycleLoseTheNextCycle();
    void lastCycleCutShortByEndOfBody_data();
    void lastCycleCutShortByEndOfBody();
    void bodyEndingWithCycleMarkerGetsZeroCycle();
    void bodyWithoutCycleMarkerHasNoCycles();
    void textFunctionsReadShortAndForeignText_data();
    void textFunctionsReadShortAndForeignText();
    void matchesTextRulesOnAdversarialDumps();
    void matchesTextRulesOnRandomBytes();
};

void TestHexParser::splitsDumpIntoBodies_data()
{
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QStringList>("log");

    const QByteArray oneCycle = body({}, {CycleData{}});
    Header second;
    second.minute = 31;
    const QByteArray twoCycles = body(second, {CycleData{}, CycleData{}});

    QTest::newRow("empty dump") << QByteArray() << QList<QByteArray>{} << QStringList{countLine.arg(0)};
    QTest::newRow("no record marker")
        << QByteArray::fromHex("0102c0ac0304") << QList<QByteArray>{} << QStringList{countLine.arg(0)};
    QTest::newRow("bytes before the first marker are ignored")
        << QByteArray::fromHex("00112233") + recordMarker + oneCycle << QList<QByteArray>{oneCycle}
        << QStringList{countLine.arg(1)};
    QTest::newRow("records in dump order")
        << recordMarker + oneCycle + recordMarker + twoCycles << QList<QByteArray>{oneCycle, twoCycles}
        << QStringList{countLine.arg(2)};
    QTest::newRow("two markers in a row")
        << recordMarker + recordMarker + oneCycle << QList<QByteArray>{oneCycle}
        << QStringList{countLine.arg(2), noCyclesLine};
    QTest::newRow("record without cycle marker is dropped")
        << recordMarker + header() + recordMarker + twoCycles << QList<QByteArray>{twoCycles}
        << QStringList{countLine.arg(2), noCyclesLine};

    // 0F 1E FC CA A5 holds "f1efccaa" from its second digit; the piece behind it is odd.
    const QByteArray rest = header().mid(1) + cycleMarker + cycleData({});
    QTest::newRow("marker in the middle of a byte")
        << QByteArray::fromHex("0f1efccaa5") + rest << QList<QByteArray>{QByteArray::fromHex("05") + rest}
        << QStringList{countLine.arg(1)};
    // The piece before that marker is odd too and ends inside the 0F byte: a body between
    // an aligned and a shifted marker is built from digits that straddle bytes.
    QTest::newRow("body between aligned and shifted markers")
        << recordMarker + oneCycle + QByteArray::fromHex("0f1efccaa5")
        << QList<QByteArray>{QByteArray::fromHex("0" + oneCycle.toHex() + "0")}
        << QStringList{countLine.arg(2), noCyclesLine};
}

void TestHexParser::splitsDumpIntoBodies()
{
    QFETCH(QByteArray, dump);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QStringList, log);

    LogCapture capture;
    QCOMPARE(hexSplitEeprom(dump), bodies);
    QCOMPARE(capture.lines(), log);
}

void TestHexParser::decodesHeaderFlags_data()
{
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    QTest::addColumn<QList<int>>("modes"); // reanimation, ventilation, frequency
    QTest::addColumn<bool>("leakageAlarm");
    QTest::addColumn<QList<int>>("patient"); // type, size, age

    QTest::newRow("all clear") << 0x00 << 0x00 << QList<int>{0, 0, 0} << true << QList<int>{0, 0, 0};
    QTest::newRow("leakage bit set") << 0x04 << 0x00 << QList<int>{0, 0, 0} << false << QList<int>{0, 0, 0};
    QTest::newRow("reanimation") << 0x01 << 0x00 << QList<int>{1, 0, 0} << true << QList<int>{0, 0, 0};
    QTest::newRow("diagnostic") << 0x02 << 0x00 << QList<int>{0, 1, 0} << true << QList<int>{0, 0, 0};
    QTest::newRow("AHA") << 0x08 << 0x00 << QList<int>{0, 0, 1} << true << QList<int>{0, 0, 0};
    QTest::newRow("unread bits") << 0xF0 << 0x80 << QList<int>{0, 0, 0} << true << QList<int>{0, 0, 0};
    QTest::newRow("child") << 0x00 << 0x01 << QList<int>{0, 0, 0} << true << QList<int>{1, 0, 0};
    QTest::newRow("small") << 0x00 << 0x02 << QList<int>{0, 0, 0} << true << QList<int>{0, 1, 0};
    QTest::newRow("tall") << 0x00 << 0x06 << QList<int>{0, 0, 0} << true << QList<int>{0, 3, 0};
    QTest::newRow("age 1") << 0x00 << 0x09 << QList<int>{0, 0, 0} << true << QList<int>{1, 0, 1};
    QTest::newRow("age 6") << 0x00 << 0x31 << QList<int>{0, 0, 0} << true << QList<int>{1, 0, 6};
    QTest::newRow("age 15") << 0x00 << 0x79 << QList<int>{0, 0, 0} << true << QList<int>{1, 0, 15};
    QTest::newRow("all set") << 0xFF << 0xFF << QList<int>{1, 1, 1} << false << QList<int>{1, 3, 15};
}

void TestHexParser::decodesHeaderFlags()
{
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(QList<int>, modes);
    QFETCH(bool, leakageAlarm);
    QFETCH(QList<int>, patient);

    Header h;
    h.flagsA = quint8(flagsA);
    h.flagsB = quint8(flagsB);
    const Ventilation v = hexVentilationParser(body(h, {CycleData{}}));
    QCOMPARE((QList<int>{v.reanimationMode, v.ventilationMode, v.frequencyMode}), modes);
    QCOMPARE(v.leakageAlarm, leakageAlarm);
    QCOMPARE((QList<int>{v.patientType, v.patientSize, v.patientAge}), patient);

    const VentilationHeader parsed = headerParser(header(h).toHex());
    QCOMPARE((QList<int>{parsed.reanimationMode, parsed.ventilationMode, parsed.frequencyMode}), modes);
    QCOMPARE(parsed.leakageAlarm, leakageAlarm);
    QCOMPARE((QList<int>{parsed.patientType, parsed.patientSize, parsed.patientAge}), patient);
}

void TestHexParser::decodesHeaderDateAndTime_data()
{
    QTest::addColumn<QList<int>>("bytes"); // year, month, day, hour, minute
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("valid") << QList<int>{24, 1, 2, 10, 30} << QDate(2024, 1, 2) << QTime(10, 30);
    QTest::newRow("leap day") << QList<int>{24, 2, 29, 0, 0} << QDate(2024, 2, 29) << QTime(0, 0);
    QTest::newRow("no leap day") << QList<int>{23, 2, 29, 23, 59} << QDate() << QTime(23, 59);
    QTest::newRow("day 0") << QList<int>{24, 1, 0, 10, 30} << QDate() << QTime(10, 30);
    QTest::newRow("month 13") << QList<int>{24, 13, 1, 10, 30} << QDate() << QTime(10, 30);
    QTest::newRow("hour 24") << QList<int>{24, 1, 2, 24, 0} << QDate(2024, 1, 2) << QTime();
    QTest::newRow("minute 60") << QList<int>{24, 1, 2, 10, 60} << QDate(2024, 1, 2) << QTime();
    QTest::newRow("year 255") << QList<int>{255, 12, 31, 0, 0} << QDate(2255, 12, 31) << QTime(0, 0);
}

void TestHexParser::decodesHeaderDateAndTime()
{
    QFETCH(QList<int>, bytes);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    Header h;
    h.year = quint8(bytes[0]);
    h.month = quint8(bytes[1]);
    h.day = quint8(bytes[2]);
    h.hour = quint8(bytes[3]);
    h.minute = quint8(bytes[4]);
    const Ventilation v = hexVentilationParser(body(h, {CycleData{}}));
    QCOMPARE(v.date, date);
    QCOMPARE(v.date.isValid(), date.isValid());
    QCOMPARE(v.time, time);
    QCOMPARE(v.time.isValid(), time.isValid());
}

void TestHexParser::decodesLittleEndianFields()
{
    Header h;
    h.version = 0xA7;
    h.systemTime = 0xDEADBEEF;
    const CycleData data{0x89ABCDEF, 0xFEDC, 0x1234, 0xF0E1D2C3, 0xBEEF, 0x0102, 0x80};
    const Ventilation v = hexVentilationParser(body(h, {data}));

    QCOMPARE(v.version, 0xA7);
    QCOMPARE(v.systemTime, 0xDEADBEEFu);
    QCOMPARE(v.cycles.size(), 1);
    const Cycle &c = v.cycles[0];
    QCOMPARE(c.systemTime, 0x89ABCDEFu);
    QCOMPARE(c.ti, quint16(0xFEDC));
    QCOMPARE(c.te, quint16(0x1234));
    QCOMPARE(c.tp, 0xF0E1D2C3u);
    QCOMPARE(c.vi, quint16(0xBEEF));
    QCOMPARE(c.ve, quint16(0x0102));
    QCOMPARE(c.alarms, quint8(0x80));
    QCOMPARE(c.vt, quint16(0));
    QCOMPARE(c.frequency, quint16(0));
    QCOMPARE(c.pairPosition, 0);
    QCOMPARE(c.alarmHighBit, false);

    QCOMPARE(describe(cycleParser(cycleData(data).toHex())), describe(c));
    QCOMPARE(describe(headerParser(header(h).toHex() + "ffff")), describe(headerParser(header(h).toHex())));
}

void TestHexParser::repairsMarkerInsideCycleData()
{
    CycleData inner{1000, 800, 1200, 500, 44224, 100, 0}; // vi 44224 is the bytes C0 AC
    const QByteArray data = body({}, {CycleData{}, inner, CycleData{}});

    LogCapture capture;
    const Ventilation v = hexVentilationParser(data);
    QCOMPARE(capture.lines(), QStringList{repairLine(cycleData(inner).toHex().left(24))});
    QCOMPARE(v.cycles.size(), 3);
    QCOMPARE(v.cycles[1].vi, quint16(44224));
    QCOMPARE(describe(v.cycles[1]), describe(cycleParser(cycleData(inner).toHex())));
}

void TestHexParser::twoMarkersInsideOneCycleLoseTheNextCycle()
{
    const CycleData cut{0x01020304, 0x0506, 0xACC0, 0x0A0B0C0D, 0xACC0, 0x1112, 0x13};
    const CycleData next{0x21222324, 0x2526, 0x2728, 0x292A2B2C, 0x2D2E, 0x2F30, 0x31};

    LogCapture capture;
    const Ventilation v = hexVentilationParser(body({}, {cut, next}));
    QCOMPARE(capture.lines(), (QStringList{repairLine("040302010605"), repairLine("121113")}));
    QCOMPARE(v.cycles.size(), 2);
    // Joined at the first cut, short again at the second: vi, ve and alarms are missing.
    QCOMPARE(describe(v.cycles[0]), describe(Cycle{0x01020304, 0x0506, 0xACC0, 0x0A0B0C0D}));
    // The rest of the cut cycle joined with the next one: "121113" "c0ac" "2423222126252827...".
    QCOMPARE(describe(v.cycles[1]),
             describe(Cycle{0xC0131112, 0x24AC, 0x2223, 0x28252621, 0x2C27, 0x2A2B, 0, 0x29}));
}

void TestHexParser::lastCycleCutShortByEndOfBody_data()
{
    QTest::addColumn<int>("bytesLeft");
    QTest::addColumn<QString>("cycle");

    QTest::newRow("all 17 bytes")
        << 17 << "st=50462976 ti=2309 te=2828 tp=252579084 vi=4368 ve=4779 vt=0 al=205 f=0 pp=0 hb=0";
    QTest::newRow("one byte of ve left")
        << 15 << "st=50462976 ti=2309 te=2828 tp=252579084 vi=4368 ve=43776 vt=0 al=0 f=0 pp=0 hb=0";
    QTest::newRow("three bytes of systemTime")
        << 3 << "st=33619968 ti=0 te=0 tp=0 vi=0 ve=0 vt=0 al=0 f=0 pp=0 hb=0";
    QTest::newRow("nothing left") << 0 << "st=0 ti=0 te=0 tp=0 vi=0 ve=0 vt=0 al=0 f=0 pp=0 hb=0";
}

void TestHexParser::lastCycleCutShortByEndOfBody()
{
    QFETCH(int, bytesLeft);
    QFETCH(QString, cycle);

    // systemTime 00 01 02 03, ti 05 09, te 0C 0B, tp 0C 0D 0E 0F, vi 10 11, ve AB 12, alarms CD
    const QByteArray data = QByteArray::fromHex("0001020305090c0b0c0d0e0f1011ab12cd");
    const Ventilation v = hexVentilationParser(header() + cycleMarker + data.left(bytesLeft));
    QCOMPARE(v.cycles.size(), 1);
    QCOMPARE(describe(v.cycles[0]), cycle);
}

void TestHexParser::bodyEndingWithCycleMarkerGetsZeroCycle()
{
    const CycleData data{1000, 800, 1200, 500, 500, 100, 0};
    const Ventilation v = hexVentilationParser(body({}, {data}) + cycleMarker);
    QCOMPARE(v.cycles.size(), 2);
    QCOMPARE(describe(v.cycles[1]), describe(Cycle{}));
}

void TestHexParser::bodyWithoutCycleMarkerHasNoCycles()
{
    Header h;
    h.version = 3;
    const Ventilation v = hexVentilationParser(header(h) + QByteArray::fromHex("0102030405"));
    QCOMPARE(v.version, 3);
    QVERIFY(v.cycles.isEmpty());
    // Missing header digits read 0: no date, but midnight is a valid time.
    const Ventilation empty = hexVentilationParser(QByteArray());
    QVERIFY(!empty.date.isValid());
    QCOMPARE(empty.time, QTime(0, 0));
    QVERIFY(empty.cycles.isEmpty());
}

void TestHexParser::textFunctionsReadShortAndForeignText_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one digit") << QByteArray("a");
    QTest::newRow("odd length") << QByteArray("0102030405060708091");
    QTest::newRow("upper case digits") << QByteArray("0A0B0C0D0E0F0A0B0C0D0E0F0A0B0C0D0E0F");
    QTest::newRow("not hexadecimal") << QByteArray("zz0102gg0304+1-1 1x0x1f0a0b0c0d0e0f");
    QTest::newRow("minus signs") << QByteArray("-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1");
    QTest::newRow("long") << QByteArray("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c");
}

void TestHexParser::textFunctionsReadShortAndForeignText()
{
    QFETCH(QByteArray, text);
    QCOMPARE(describe(headerParser(text)), describe(textreference::headerParser(text)));
    QCOMPARE(describe(cycleParser(text)), describe(textreference::cycleParser(text)));
}

void TestHexParser::matchesTextRulesOnAdversarialDumps()
{
    const quint32 seed = 20240102;
    AdversarialDumps dumps(seed);
    int bodies = 0;
    int repairs = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray dump = dumps.next();
        LogCapture capture;
        const QList<QByteArray> split = hexSplitEeprom(dump);
        const QStringList splitLog = capture.take();
        const QList<QByteArray> expected = textreference::splitEeprom(dump);
        const QStringList expectedLog = capture.take();
        if (split != expected || splitLog != expectedLog)
            QFAIL(qPrintable(QStringLiteral("split differs for seed %1 round %2: %3")
                                 .arg(seed)
                                 .arg(round)
                                 .arg(QString::fromLatin1(dump.toHex()))));

        QList<QByteArray> parsed = split;
        parsed.append(dump); // the whole dump read as one body: its markers fall anywhere
        for (const QByteArray &body : parsed) {
            const QString got = describe(hexVentilationParser(body));
            const QStringList gotLog = capture.take();
            const QString want = describe(textreference::ventilationParser(body));
            const QStringList wantLog = capture.take();
            if (got != want || gotLog != wantLog)
                QFAIL(qPrintable(QStringLiteral("parse differs for seed %1 round %2: %3")
                                     .arg(seed)
                                     .arg(round)
                                     .arg(QString::fromLatin1(body.toHex()))));
            repairs += int(gotLog.size());
        }
        bodies += int(split.size());
    }
    // The generator must reach the cases that matter.
    QVERIFY2(bodies > 20000, qPrintable(QString::number(bodies)));
    QVERIFY2(repairs > 20000, qPrintable(QString::number(repairs)));
}

void TestHexParser::matchesTextRulesOnRandomBytes()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes(qsizetype(random.bounded(0, 200)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        LogCapture capture;
        QCOMPARE(hexSplitEeprom(bytes), textreference::splitEeprom(bytes));
        QCOMPARE(describe(hexVentilationParser(bytes)), describe(textreference::ventilationParser(bytes)));
        const QByteArray text = bytes.toHex().left(random.bounded(0, 40));
        QCOMPARE(describe(headerParser(text)), describe(textreference::headerParser(text)));
        QCOMPARE(describe(cycleParser(text)), describe(textreference::cycleParser(text)));
    }
}

QTEST_GUILESS_MAIN(TestHexParser)
#include "tst_hexparser.moc"
