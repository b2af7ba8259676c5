// The generated demo memory reads back as the dump format defines it: records found by their
// marker text, a 12-byte header, 17-byte cycles found by theirs, and no marker text elsewhere.

#include "demomemory.h"

#include <QDate>
#include <QTime>
#include <QtTest>

namespace {

// Reads size bytes at offset as little-endian, starting from the last byte: the bytes 34 12 with
// size 2 give 0x1234.
quint32 littleEndian(const QByteArray &bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

// One cycle as read here: 4, 2, 2, 4, 2 and 2 bytes from offset 0, which is 16 of the cycle's 17
// bytes; byte 16 is not looked at.
struct Cycle
{
    quint32 systemTime;
    int ti;
    int te;
    quint32 tp;
    int vi;
    int ve;
};

} // namespace

class TestDemoMemory : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data();
    void readsBack();
    void dependsOnCountAndFirstRecordOnly();
};

void TestDemoMemory::readsBack_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three kinds") << 3;
    QTest::newRow("forty") << 40;
}

void TestDemoMemory::readsBack()
{
    QFETCH(int, count);

    const QByteArray memory = makeDemoMemory(count);
    // When memory begins with a marker and holds it exactly count times, splitting its hex on the
    // marker gives an empty first piece and count + 1 pieces in all. With count 0 the empty memory
    // splits into one empty piece.
    const QStringList records =
        QString::fromLatin1(memory.toHex()).split(QStringLiteral("f1efccaa"), Qt::KeepEmptyParts);
    QCOMPARE(records.size(), count + 1);
    QCOMPARE(records.first(), QString());

    const int expectedCycles[] = {12, 10, 8};
    for (int index = 0; index < count; ++index) {
        const QString text = records.at(index + 1);
        // Within a record, the piece before the first cycle marker is the header and each later
        // piece is one cycle.
        const QStringList pieces = text.split(QStringLiteral("c0ac"), Qt::KeepEmptyParts);
        // 24 hex digits make the 12-byte header.
        QCOMPARE(pieces.first().size(), 24);
        // Record kinds repeat every three records, with 12, 10 and 8 cycles.
        QCOMPARE(pieces.size() - 1, expectedCycles[index % 3]);

        const QByteArray header = QByteArray::fromHex(pieces.first().toLatin1());
        // Header bytes 5 to 9 are read as the year after 2000, month, day, hour and minute.
        const QDate date(2000 + header.at(5), header.at(6), header.at(7));
        QVERIFY(date.isValid());
        QVERIFY(QTime(header.at(8), header.at(9)).isValid());
        const int flagsA = static_cast<unsigned char>(header.at(10));
        const int flagsB = static_cast<unsigned char>(header.at(11));
        const bool paired = (flagsA & 0x01) != 0;
        QCOMPARE(paired, index % 3 != 0);
        QCOMPARE((flagsB & 0x01) != 0, index % 3 == 2); // the 15:2 record is a child's

        quint32 previousTime = 0;
        for (int number = 1; number < pieces.size(); ++number) {
            // 34 hex digits make a 17-byte cycle.
            QCOMPARE(pieces.at(number).size(), 34);
            const QByteArray data = QByteArray::fromHex(pieces.at(number).toLatin1());
            const Cycle cycle{littleEndian(data, 0, 4),       int(littleEndian(data, 4, 2)),
                              int(littleEndian(data, 6, 2)),  littleEndian(data, 8, 4),
                              int(littleEndian(data, 12, 2)), int(littleEndian(data, 14, 2))};
            // System time must rise strictly within a record; previousTime starts again at 0 for
            // each record.
            QVERIFY(cycle.systemTime > previousTime);
            previousTime = cycle.systemTime;
            QVERIFY(cycle.ti > 500 && cycle.ti < 2000);
            QVERIFY(cycle.te > 1000 && cycle.te < 3000);
            QVERIFY(cycle.vi > 50 && cycle.vi < 800);
            QVERIFY(cycle.ve > 0 && cycle.ve < cycle.vi);
            // A pause above 5000 ms closes a pair, and only the second cycle of a pair has one.
            const bool closesPair = paired && number % 2 == 0;
            QCOMPARE(cycle.tp > 5000, closesPair);
        }
    }
}

void TestDemoMemory::dependsOnCountAndFirstRecordOnly()
{
    QCOMPARE(makeDemoMemory(3), makeDemoMemory(3));
    // Adding records leaves the earlier ones unchanged.
    QVERIFY(makeDemoMemory(5).startsWith(makeDemoMemory(3)));
    // Two records made with 3 as the second argument must equal the bytes that follow the first
    // three records of five.
    QCOMPARE(makeDemoMemory(3) + makeDemoMemory(2, 3), makeDemoMemory(5));
    QVERIFY(makeDemoMemory(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestDemoMemory)
#include "tst_demomemory.moc"
