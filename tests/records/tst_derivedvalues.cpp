#include "recordtext.h"
#include "ventilation.h"

#include <QTest>

namespace {

Cycle cycleWith(quint32 systemTime, quint16 ti, quint16 te, quint32 tp, quint16 vi = 500, quint16 ve = 100)
{
    Cycle c;
    c.systemTime = systemTime;
    c.ti = ti;
    c.te = te;
    c.tp = tp;
    c.vi = vi;
    c.ve = ve;
    return c;
}

Ventilation ventilationWith(int reanimationMode, const QList<Cycle> &cycles)
{
    Ventilation v;
    v.reanimationMode = reanimationMode;
    v.cycles = cycles;
    return v;
}

QList<int> positionsOf(const Ventilation &v)
{
    QList<int> positions;
    for (const Cycle &c : v.cycles)
        positions.append(c.pairPosition);
    return positions;
}

QList<int> frequenciesOf(const Ventilation &v)
{
    QList<int> frequencies;
    for (const Cycle &c : v.cycles)
        frequencies.append(c.frequency);
    return frequencies;
}

} // namespace

class TestDerivedValues : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void tidalVolume_data();
    void tidalVolume();
    void meanVolumeIsTruncated();
    void meanFrequency_data();
    void meanFrequency();
    void pairsAndFrequencies_data();
    void pairsAndFrequencies();
    void alarmHighBitAndDiagnostic();
    void noCyclesGiveZeroMeans();
};

void TestDerivedValues::workedExample()
{
    Ventilation v = ventilationWith(1, {cycleWith(1000, 800, 1200, 500), cycleWith(3500, 800, 1200, 500),
                                        cycleWith(6000, 800, 1200, 6000)});
    computeDerivedValues(v);
    QCOMPARE(positionsOf(v), (QList<int>{1, 2, 0}));
    QCOMPARE(frequenciesOf(v), (QList<int>{24, 24, 7}));
    for (const Cycle &c : v.cycles)
        QCOMPARE(c.vt, quint16(220));
    QCOMPARE(v.meanVolume, quint16(220));
    QCOMPARE(v.meanFrequency, quint16(13));
}

void TestDerivedValues::tidalVolume_data()
{
    QTest::addColumn<int>("vi");
    QTest::addColumn<int>("ve");
    QTest::addColumn<int>("vt");

    QTest::newRow("500 100") << 500 << 100 << 220;
    QTest::newRow("ve 0") << 500 << 0 << 0;
    QTest::newRow("both 0") << 0 << 0 << 0;
    QTest::newRow("ve above vi") << 100 << 300 << 240;
    QTest::newRow("order of operations") << 1 << 11 << 8; // 0.3 * vi + 0.7 * ve would give 7
    QTest::newRow("vi 0") << 0 << 65535 << 45874;
    QTest::newRow("largest") << 65535 << 65535 << 65535;
    QTest::newRow("large difference") << 65535 << 1 << 19661;
}

void TestDerivedValues::tidalVolume()
{
    QFETCH(int, vi);
    QFETCH(int, ve);
    QFETCH(int, vt);

    Ventilation v = ventilationWith(0, {cycleWith(0, 800, 1200, 500, quint16(vi), quint16(ve))});
    computeDerivedValues(v);
    QCOMPARE(int(v.cycles[0].vt), vt);
    QCOMPARE(int(v.meanVolume), vt);
}

void TestDerivedValues::meanVolumeIsTruncated()
{
    Ventilation v = ventilationWith(0, {cycleWith(0, 1, 1, 1, 1, 1), cycleWith(0, 1, 1, 1, 2, 2)});
    computeDerivedValues(v);
    QCOMPARE(v.meanVolume, quint16(1));
}

void TestDerivedValues::meanFrequency_data()
{
    QTest::addColumn<QList<Cycle>>("cycles");
    QTest::addColumn<int>("meanFrequency");

    // 1 / (1000 / 60000.0) is 60 in double precision and 59.9999962 in single precision.
    QTest::newRow("single precision") << QList<Cycle>{cycleWith(0, 500, 500, 0)} << 59;
    QTest::newRow("span wraps around 2^32")
        << QList<Cycle>{cycleWith(0xFFFFF000u, 800, 1200, 500), cycleWith(256, 800, 1200, 500)} << 17;
    QTest::newRow("span 0") << QList<Cycle>{cycleWith(0, 0, 0, 0)} << 0;
    QTest::newRow("span 1 ms") << QList<Cycle>{cycleWith(0, 1, 0, 0), cycleWith(0, 0, 0, 1)}
                               << (120000 % 65536);
}

void TestDerivedValues::meanFrequency()
{
    QFETCH(QList<Cycle>, cycles);
    QFETCH(int, meanFrequency);

    Ventilation v = ventilationWith(0, cycles);
    computeDerivedValues(v);
    QCOMPARE(int(v.meanFrequency), meanFrequency);
}

void TestDerivedValues::pairsAndFrequencies_data()
{
    QTest::addColumn<int>("reanimationMode");
    QTest::addColumn<QList<Cycle>>("cycles");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("frequencies");

    const Cycle normal = cycleWith(0, 800, 1200, 500);
    const Cycle pause5000 = cycleWith(0, 800, 1200, 5000);
    const Cycle pause5001 = cycleWith(0, 800, 1200, 5001);
    const Cycle zero = cycleWith(0, 0, 0, 0);

    QTest::newRow("continuous") << 0 << QList<Cycle>{normal, pause5001} << QList<int>{0, 0}
                                << QList<int>{24, 8};
    QTest::newRow("single cycle") << 1 << QList<Cycle>{normal} << QList<int>{0} << QList<int>{24};
    QTest::newRow("tp 5000 does not end a pair")
        << 1 << QList<Cycle>{pause5000, normal} << QList<int>{1, 2} << QList<int>{12, 12};
    QTest::newRow("tp 5001 ends a pair")
        << 1 << QList<Cycle>{pause5001, normal} << QList<int>{0, 0} << QList<int>{8, 24};
    QTest::newRow("last cycle starts no pair")
        << 1 << QList<Cycle>{normal, normal, normal} << QList<int>{1, 2, 0} << QList<int>{24, 24, 24};
    QTest::newRow("two pairs") << 1 << QList<Cycle>{normal, normal, normal, normal} << QList<int>{1, 2, 1, 2}
                               << QList<int>{24, 24, 24, 24};
    // Times adding up to 0 have no frequency; they give 0.
    QTest::newRow("continuous zero times")
        << 0 << QList<Cycle>{zero, normal} << QList<int>{0, 0} << QList<int>{0, 24};
    QTest::newRow("single zero times")
        << 1 << QList<Cycle>{pause5001, zero} << QList<int>{0, 0} << QList<int>{8, 0};
    QTest::newRow("pair of zero times")
        << 1 << QList<Cycle>{zero, zero, normal} << QList<int>{1, 2, 0} << QList<int>{0, 0, 24};
    QTest::newRow("times wrap to 0") << 0 << QList<Cycle>{cycleWith(0, 1, 0, 0xFFFFFFFFu)} << QList<int>{0}
                                     << QList<int>{0};
    QTest::newRow("pair frequency kept in 16 bits")
        << 1 << QList<Cycle>{cycleWith(0, 1, 0, 0), zero} << QList<int>{1, 2} << QList<int>{54464, 54464};
}

void TestDerivedValues::pairsAndFrequencies()
{
    QFETCH(int, reanimationMode);
    QFETCH(QList<Cycle>, cycles);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, frequencies);

    Ventilation v = ventilationWith(reanimationMode, cycles);
    computeDerivedValues(v);
    QCOMPARE(positionsOf(v), positions);
    QCOMPARE(frequenciesOf(v), frequencies);
}

void TestDerivedValues::alarmHighBitAndDiagnostic()
{
    Cycle high = cycleWith(0, 800, 1200, 500);
    high.alarms = 0x80;
    Cycle low = high;
    low.alarms = 0x7F;
    Ventilation v = ventilationWith(0, {high, low});
    v.ventilationMode = 1;
    computeDerivedValues(v);
    QVERIFY(v.cycles[0].alarmHighBit);
    QVERIFY(!v.cycles[1].alarmHighBit);
    QVERIFY(v.isDiagnostic);

    v.ventilationMode = 0;
    computeDerivedValues(v);
    QVERIFY(!v.isDiagnostic);
}

void TestDerivedValues::noCyclesGiveZeroMeans()
{
    Ventilation v = ventilationWith(1, {});
    computeDerivedValues(v);
    QCOMPARE(v.meanVolume, quint16(0));
    QCOMPARE(v.meanFrequency, quint16(0));
}

QTEST_GUILESS_MAIN(TestDerivedValues)
#include "tst_derivedvalues.moc"
