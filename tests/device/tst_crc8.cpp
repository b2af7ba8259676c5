/*
 * Checks the table-driven CRC8 against bitwiseCrc8, a bit-at-a-time reference, through the static
 * compute function and the QByteArray methods calculateCRC and checkCRC. The data covers a check
 * string, empty input, frame bytes and long inputs, one of them longer than a 16-bit length
 * allows. A further test matches all 256 single-byte inputs between the two implementations.
 */
#include "CRC8.h"
#include "bitwisecrc.h"

#include <QtTest>

namespace {

QByteArray counting(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

// (7i + 3) mod 256 for i = 0, 1, ...
QByteArray steppedBy7(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((7 * i + 3) & 0xFF);
    return bytes;
}

} // namespace

class TestCrc8 : public QObject
{
    Q_OBJECT

private slots:
    void calculate_data();
    void calculate();
    void checkEmpty();
    void calculatePrefixOnly();
    void everyTableEntry();
};

void TestCrc8::calculate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    // "123456789" is the usual CRC check string; here it must give 0xA2.
    QTest::newRow("check value") << QByteArray("123456789") << 0xA2;
    // Empty input gives 0x00, the value checkEmpty relies on.
    QTest::newRow("no bytes") << QByteArray() << 0x00;
    QTest::newRow("ping frame") << QByteArray::fromHex("40800100") << 0xC1;
    QTest::newRow("ping answer") << QByteArray::fromHex("4080000100") << 0xC4;
    QTest::newRow("refusal") << QByteArray::fromHex("40700002007f") << 0x69;
    // Values computed apart from both implementations; each is longer than any short frame.
    QTest::newRow("0..255 eight times") << counting(2048) << 0xCA;
    QTest::newRow("300 bytes 7i+3") << steppedBy7(300) << 0xE4;
    QTest::newRow("65540 bytes A5") << QByteArray(65540, char(0xA5)) << 0x87;
}

void TestCrc8::calculate()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QCOMPARE(int(CRC8::compute(data.constData(), int(data.size()))), expected);
    QCOMPARE(int(bitwiseCrc8(data)), expected);
    // calculateCRC takes an unsigned short length, so 65540 would wrap to 65540 mod 65536 = 4
    // bytes. Such rows are only checked through compute and the reference.
    if (data.size() > 0xFFFF)
        return; // beyond the 16-bit length of the QByteArray interface
    CRC8 crc;
    QCOMPARE(int(crc.calculateCRC(data, static_cast<unsigned short>(data.size()))), expected);
    QVERIFY(crc.checkCRC(data, static_cast<unsigned char>(expected)));
    // Flipping the lowest bit of the right CRC must make checkCRC reject it.
    QVERIFY(!crc.checkCRC(data, static_cast<unsigned char>(expected ^ 0x01)));
}

void TestCrc8::checkEmpty()
{
    CRC8 crc;
    QVERIFY(crc.checkCRC(QByteArray(), 0x00));
    // For empty data, only 0x00 is accepted; each of the other 255 values is rejected.
    for (int other = 1; other < 256; ++other)
        QVERIFY(!crc.checkCRC(QByteArray(), static_cast<unsigned char>(other)));
}

void TestCrc8::calculatePrefixOnly()
{
    CRC8 crc;
    // The length of 9 limits the CRC to the first nine bytes. The trailing "xyz" is ignored and
    // the check value is 0xA2.
    QCOMPARE(int(crc.calculateCRC(QByteArray("123456789xyz"), 9)), 0xA2);
}

// The CRC of one byte is the table entry for that byte.
void TestCrc8::everyTableEntry()
{
    // Every byte value 0 to 255 is compared between the table-driven and the bitwise
    // implementation.
    for (int value = 0; value < 256; ++value) {
        const QByteArray single(1, char(value));
        QCOMPARE(int(CRC8::compute(single.constData(), 1)), int(bitwiseCrc8(single)));
    }
}

QTEST_GUILESS_MAIN(TestCrc8)
#include "tst_crc8.moc"
