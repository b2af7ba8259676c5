/*
 * Checks the frames SerialPortCommand writes for each command, using a RecordingLink that keeps
 * the frames sent and a FixedClockCommand whose clock the test sets. Each test hands the link to
 * the codec through init, calls sendCommand and compares the recorded bytes, and sometimes the
 * log. Clock bytes are tested directly through appendTimeData. Further tests check which ids and
 * ack values send nothing, that an extraction request still empties the gathered dump, and the
 * size of a full firmware packet.
 */
#include "command.h"
#include "devicecommand.h"
#include "deviceframes.h"
#include "logcapture.h"
#include "recordinglink.h"

#include <QtTest>

namespace {

// A codec whose clock is fixed by the test.
class FixedClockCommand : public SerialPortCommand
{
public:
    // 15 March 2024 14:05:09 was a Friday. The sync time rows turn it into 18 03 0F 05 0E 05 09:
    // year 24, month 3, day 15, weekday 5, then hours, minutes and seconds.
    QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
    // Overrides the codec's clock, so the frames built in these tests take their time from now.
    QDateTime getCurrentQDateTimeMS() override { return now; }
};

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void workedFrames_data();
    void workedFrames();
    void clockBytes_data();
    void clockBytes();
    void syncTimeWithParameter();
    void idsWithoutFrame_data();
    void idsWithoutFrame();
    void invalidAckStillEmptiesDump();
    void fullFirmwarePacket();
};

// Each row gives an id, a parameter, an ack type and the exact bytes expected. An empty expected
// value marks the one row whose bytes are only checked in part.
void TestFrames::workedFrames_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("parameter");
    QTest::addColumn<int>("ackType");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ping") << int(COMMAND_PING) << QByteArray() << 0 << hexBytes("40 80 01 00 C1");
    QTest::newRow("version") << int(COMMAND_VERSION) << QByteArray() << 0 << hexBytes("40 70 01 00 3B");
    QTest::newRow("serial number") << int(COMMAND_SERIAL_NUMBER) << QByteArray() << 0
                                   << hexBytes("40 75 01 00 54");
    QTest::newRow("boot version") << int(COMMAND_BOOT_VERSION) << QByteArray() << 0
                                  << hexBytes("40 71 01 00 7D");
    QTest::newRow("extract") << int(COMMAND_EXTRACT_VENTILATIONS) << QByteArray() << 0
                             << hexBytes("40 A0 01 00 B8");
    QTest::newRow("erase") << int(COMMAND_ERASE_DATA) << QByteArray() << 0 << hexBytes("40 D0 01 00 97");
    // The ack type changes the status byte, A5 when accepted and 7F when rejected, and the final
    // byte changes with it.
    QTest::newRow("packet accepted") << int(COMMAND_EXTRACT_PACKET_ACK) << QByteArray() << int(ACK_OK)
                                     << hexBytes("40 A5 02 00 A5 50");
    QTest::newRow("packet rejected") << int(COMMAND_EXTRACT_PACKET_ACK) << QByteArray() << int(ACK_NOK)
                                     << hexBytes("40 A5 02 00 7F 8F");
    QTest::newRow("update request") << int(COMMAND_UPDATE_REQUEST) << QByteArray() << 0
                                    << hexBytes("40 10 01 00 B0");
    QTest::newRow("update hash") << int(COMMAND_UPDATE_HASH) << hexBytes("01 02 03 04") << 0
                                 << hexBytes("40 20 05 00 01 02 03 04 8A");
    QTest::newRow("update exit") << int(COMMAND_UPDATE_EXIT) << QByteArray() << 0
                                 << hexBytes("40 45 01 00 89");
    QTest::newRow("diagnostic on") << int(COMMAND_DIAGNOSTIC_ON) << hexBytes("01") << 0
                                   << hexBytes("40 E5 02 00 01 88");
    QTest::newRow("diagnostic off") << int(COMMAND_DIAGNOSTIC_OFF) << hexBytes("00") << 0
                                    << hexBytes("40 E5 02 00 00 B9");
    // The seven clock bytes come from the fixed clock, not from the empty parameter.
    QTest::newRow("sync time") << int(COMMAND_SYNC_TIME) << QByteArray() << 0
                               << hexBytes("40 85 08 00 18 03 0F 05 0E 05 09 E1");
    QTest::newRow("received ack") << int(COMMAND_EXTRACT_PACKET_ACK) << QByteArray() << int(ACK_RECEIVED)
                                  << QByteArray();
}

void TestFrames::workedFrames()
{
    QFETCH(int, command);
    QFETCH(QByteArray, parameter);
    QFETCH(int, ackType);
    QFETCH(QByteArray, expected);

    RecordingLink link;
    FixedClockCommand codec;
    codec.init(&link);
    LogCapture log;
    codec.sendCommand(command, parameter, ackType);

    // Exactly one frame per sendCommand call.
    QCOMPARE(link.frames.size(), 1);
    if (expected.isEmpty()) {
        // ACK_RECEIVED: status byte DC before the CRC.
        QCOMPARE(link.frames.first().left(5), hexBytes("40 A5 02 00 DC"));
        return;
    }
    // toHex(' ') makes a failed comparison print spaced bytes that can be read against the rows.
    QCOMPARE(link.frames.first().toHex(' '), expected.toHex(' '));
    // The send is logged exactly once, as the whole frame in lower-case hex without spaces.
    QCOMPARE(log.lines(),
             QStringList{"SerialPortCommand       - sendCommand - " + QString::fromLatin1(expected.toHex())});
}

void TestFrames::clockBytes_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("clock");

    // The rows show the year as an offset from 2000 in one byte, 2000 as 00 and 2255 as FF. The
    // weekday runs from Monday as 01 to Sunday as 07.
    QTest::newRow("year 2000, saturday")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << hexBytes("00 01 01 06 00 00 00");
    QTest::newRow("year 2255, sunday")
        << QDateTime(QDate(2255, 12, 30), QTime(23, 59, 59)) << hexBytes("FF 0C 1E 07 17 3B 3B");
    QTest::newRow("monday") << QDateTime(QDate(2024, 3, 11), QTime(8, 30, 1))
                            << hexBytes("18 03 0B 01 08 1E 01");
}

void TestFrames::clockBytes()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, clock);

    FixedClockCommand codec;
    codec.now = when;
    QByteArray frame;
    // appendTimeData appends to the array it gets, so starting empty leaves only the seven clock
    // bytes to compare.
    codec.appendTimeData(frame);
    QCOMPARE(frame.toHex(' '), clock.toHex(' '));
}

void TestFrames::syncTimeWithParameter()
{
    RecordingLink link;
    FixedClockCommand codec;
    codec.init(&link);
    // The parameter follows the seven clock bytes: 4 leading bytes, 7 clock bytes, 2 parameter
    // bytes and 1 final byte make 14.
    codec.sendCommand(COMMAND_SYNC_TIME, hexBytes("AA BB"), ACK_NONE);

    QCOMPARE(link.frames.size(), 1);
    const QByteArray frame = link.frames.first();
    QCOMPARE(frame.left(4), hexBytes("40 85 0A 00"));
    QCOMPARE(frame.mid(4, 7), hexBytes("18 03 0F 05 0E 05 09"));
    QCOMPARE(frame.mid(11, 2), hexBytes("AA BB"));
    QCOMPARE(frame.size(), 14);
}

void TestFrames::idsWithoutFrame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("ackType");

    // Each listed id, negative and large ones included, must send no frame and log nothing; the
    // second loop does the same for a ping with ack values 4, -1 and 255.
    for (int id : {0, 6, 7, 14, 19, -1, 1000})
        QTest::newRow(qPrintable(QString("id %1").arg(id))) << id << int(ACK_NONE);
    for (int ack : {4, -1, 255})
        QTest::newRow(qPrintable(QString("ping with ack %1").arg(ack))) << int(COMMAND_PING) << ack;
}

void TestFrames::idsWithoutFrame()
{
    QFETCH(int, command);
    QFETCH(int, ackType);

    RecordingLink link;
    SerialPortCommand codec;
    codec.init(&link);
    LogCapture log;
    codec.sendCommand(command, QByteArray(), ackType);
    QVERIFY(link.frames.isEmpty());
    QVERIFY(log.lines().isEmpty());
}

void TestFrames::invalidAckStillEmptiesDump()
{
    RecordingLink link;
    SerialPortCommand codec;
    codec.init(&link);
    // Starts non-empty, so the final check fails if the end signal never comes.
    QByteArray dump = "not reached";
    connect(&codec, &SerialPortCommand::commandReceived, this, [&](int command, const QByteArray *parameter) {
        if (command == COMMAND_EXTRACT_VENTILATIONS_END)
            dump = *parameter;
    });

    // Gathers 11 22 into the dump before the extraction request.
    codec.decodeData(deviceFrame(0xA5, hexBytes("11 22")));
    // Ack type 4 sends nothing, as idsWithoutFrame shows, yet the call still empties the dump.
    codec.sendCommand(COMMAND_EXTRACT_VENTILATIONS, QByteArray(), 4);
    QVERIFY(link.frames.isEmpty());
    codec.decodeData(deviceFrame(0xB0));
    // The end frame carries an empty dump, so the 11 22 gathered earlier were cleared.
    QCOMPARE(dump, QByteArray());
}

void TestFrames::fullFirmwarePacket()
{
    RecordingLink link;
    SerialPortCommand codec;
    codec.init(&link);
    // 2048 parameter bytes make a 2053-byte frame, five bytes more, the same as the size of the
    // ping frame with its empty parameter.
    codec.sendCommand(COMMAND_UPDATE_FIRMWARE, QByteArray(2048, '\x5A'), ACK_NONE);

    QCOMPARE(link.frames.size(), 1);
    const QByteArray frame = link.frames.first();
    QCOMPARE(frame.size(), 2053);
    QCOMPARE(frame.left(4), hexBytes("40 40 01 08"));
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
