#include "CRC8.h"

#include <QtTest>

class TestCrc8 : public QObject
{
    Q_OBJECT

private slots:
    void calculate_data();
    void calculate();
    void checkEmpty();
    void calculatePrefixOnly();
};

void TestCrc8::calculate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    QTest::newRow("check value") << QByteArray("123456789") << 0xA2;
    QTest::newRow("no bytes") << QByteArray() << 0x00;
    QTest::newRow("ping frame") << QByteArray::fromHex("40800100") << 0xC1;
    QTest::newRow("ping answer") << QByteArray::fromHex("4080000100") << 0xC4;
    QTest::newRow("refusal") << QByteArray::fromHex("40700002007f") << 0x69;
}

void TestCrc8::calculate()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    CRC8 crc;
    QCOMPARE(int(crc.calculateCRC(data, static_cast<unsigned short>(data.size()))), expected);
    QVERIFY(crc.checkCRC(data, static_cast<unsigned char>(expected)));
    QVERIFY(!crc.checkCRC(data, static_cast<unsigned char>(expected ^ 0x01)));
}

void TestCrc8::checkEmpty()
{
    CRC8 crc;
    QVERIFY(crc.checkCRC(QByteArray(), 0x00));
    for (int other = 1; other < 256; ++other)
        QVERIFY(!crc.checkCRC(QByteArray(), static_cast<unsigned char>(other)));
}

void TestCrc8::calculatePrefixOnly()
{
    CRC8 crc;
    QCOMPARE(int(crc.calculateCRC(QByteArray("123456789xyz"), 9)), 0xA2);
}

QTEST_GUILESS_MAIN(TestCrc8)
#include "tst_crc8.moc"
