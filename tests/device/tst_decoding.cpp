/*
 * Drives SerialPortCommand's decoder with scripted reads and checks the signals it emits and the
 * lines it logs. Each test builds a codec and attaches a SignalRecorder, which turns signals into
 * short texts. It then opens a LogCapture and feeds bytes through decodeData, sometimes calling
 * discardReceivedData between reads. The data-driven streams test compares the whole signal
 * sequence and checks chosen log lines for presence or absence, while bufferLines compares the
 * whole log. Frames come from deviceFrame; withBadCrc and pattern build damaged frames and long
 * payloads.
 */
#include "command.h"
#include "devicecommand.h"
#include "deviceframes.h"
#include "logcapture.h"

#include <QtTest>

namespace {

// Records the codec's signals as short texts, in emission order.
class SignalRecorder : public QObject
{
public:
    // Each connection uses the recorder as its context object, so the lambdas stop being called
    // once the recorder is destroyed, even if the codec lives on.
    explicit SignalRecorder(SerialPortCommand *codec)
    {
        connect(codec, &SerialPortCommand::commandReceived, this,
                [this](int command, const QByteArray *dump) {
                    // A null dump gives the bare form cmd N. A non-null one adds its bytes as
                    // lower-case hex in brackets, so an empty dump shows as [], and the refusal
                    // row relies on this to tell an empty dump from none.
                    events.append(
                        dump ? QString("cmd %1 [%2]").arg(command).arg(QString::fromLatin1(dump->toHex()))
                             : QString("cmd %1").arg(command));
                });
        connect(codec, &SerialPortCommand::commandReceivedStr, this,
                [this](int command, const QString &text) {
                    events.append(QString("str %1 %2").arg(command).arg(text));
                });
        connect(codec, &SerialPortCommand::decodeError, this,
                [this](int error) { events.append(QString("err %1").arg(error)); });
        connect(codec, &SerialPortCommand::corruptedBuffer, this,
                [this](int error) { events.append(QString("corrupt %1").arg(error)); });
        connect(codec, &SerialPortCommand::dataHasBeenDecoded, this, [this] { events.append("decoded"); });
    }
    // Gains one entry per signal; tests compare it whole, so both order and count matter.
    QStringList events;
};

// The bufferLines rows show these bytes as 4080000100c4, and the streams rows decode them as cmd
// 2.
const QByteArray pingAnswer = deviceFrame(0x80);
// In the rows this frame closes a run of data packets: it is what turns the gathered dump into a
// cmd 7 event.
const QByteArray endFrame = deviceFrame(0xB0);

QByteArray withBadCrc(QByteArray frame)
{
    // XOR with 0x5A flips four bits of the last byte, so the result always differs from the byte
    // the frame carried, whatever its value.
    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
    return frame;
}

// Fills size bytes with (i * 7 + seed) mod 256; seed 3 gives 03 0a 11 18. Since 7 is odd the run
// repeats only every 256 bytes, so a dropped or misplaced byte changes the hex text.
QByteArray pattern(int size, int seed)
{
    // Leaving the bytes uninitialized is fine because the loop below writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// Prefix of each codec log line. The tests match lines exactly, so the padding spaces are part of
// every expected text.
const QString tag = "SerialPortCommand       - ";

// Stands for a call of discardReceivedData among the reads.
const QByteArray discard = "discard";

// Lower-case hex with no separators, the form the codec's buffer log lines use.
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestDecoding : public QObject
{
    Q_OBJECT

private slots:
    void streams_data();
    void streams();
    void bufferLines_data();
    void bufferLines();
    void bytesBeforeAFrameStartAreDropped();
    void emptyReadOnEmptyBuffer();
    void longestFrameIsCheckedWhole();
    void discardedBytesDoNotJoinNextFrame();
};

// Each row lists the reads passed one by one to decodeData, the signal texts expected in order,
// log lines that must appear and log lines that must not. In every row each read ends with one
// decoded entry, whether it finished a frame, left one incomplete or failed.
void TestDecoding::streams_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QStringList>("notLogged");

    // The incomplete text marks a frame still waiting for bytes, and decodeError marks a failed
    // decode. In these rows noMoreData shows up where a read ended on a partial frame or on
    // dropped bytes, and the first row checks that it is absent when all bytes formed whole
    // frames.
    const QString noMoreData = tag + "decodeData - No more data to read";
    const QString incomplete = tag + "decodeCommand - Data is not complete";
    const QString decodeError = tag + "decodeData - Error";

    QTest::newRow("two frames in one read")
        << QByteArrayList{pingAnswer + deviceFrame(0x85)} << QStringList{"cmd 2", "cmd 10", "decoded"}
        << QStringList{} << QStringList{noMoreData};
    // The first read yields only decoded; cmd 2 comes with the second read, so the three bytes
    // were kept between calls.
    QTest::newRow("frame split after three bytes")
        << QByteArrayList{pingAnswer.left(3), pingAnswer.mid(3)} << QStringList{"decoded", "cmd 2", "decoded"}
        << QStringList{incomplete, noMoreData} << QStringList{};
    // chopped(1) holds all but the last byte, so the frame is judged only when that final byte
    // arrives alone.
    QTest::newRow("last read is the CRC byte alone")
        << QByteArrayList{deviceFrame(0x70, "1.0").chopped(1), deviceFrame(0x70, "1.0").right(1)}
        << QStringList{"decoded", "str 1 1.0", "decoded"} << QStringList{incomplete} << QStringList{};
    // left(4) ends inside the length, per the row name, so the decoder must wait before it even
    // knows the frame's size.
    QTest::newRow("frame split inside its length")
        << QByteArrayList{deviceFrame(0x70, "1.0").left(4), deviceFrame(0x70, "1.0").mid(4)}
        << QStringList{"decoded", "str 1 1.0", "decoded"} << QStringList{incomplete} << QStringList{};
    // 199 pattern bytes push the length byte to 0x80 or above, as the row name says; the dump must
    // still come back whole in cmd 7.
    const QByteArray longPayload = pattern(199, 3);
    QTest::newRow("length byte 0x80 and above")
        << QByteArrayList{deviceFrame(0xA5, longPayload) + endFrame}
        << QStringList{"cmd 5", "cmd 7 [" + QString::fromLatin1(longPayload.toHex()) + "]", "decoded"}
        << QStringList{} << QStringList{};
    // Two packets in one read give two cmd 5 events. The dump gathers both payloads in order and
    // is emitted once, when the end frame arrives in the next read.
    QTest::newRow("two data packets in one read")
        << QByteArrayList{deviceFrame(0xA5, hexBytes("01 02 03")) + deviceFrame(0xA5, hexBytes("04 05")),
                          endFrame}
        << QStringList{"cmd 5", "cmd 5", "decoded", "cmd 7 [0102030405]", "decoded"} << QStringList{}
        << QStringList{};
    // A payload of 7F alone is a refusal: it gives error 3 instead of cmd 5, and its byte stays
    // out of the dump, so the end frame yields the empty cmd 7 [].
    QTest::newRow("refusal inside a data packet")
        << QByteArrayList{deviceFrame(0xA5, hexBytes("7F")), endFrame}
        << QStringList{"err 3", "decoded", "cmd 7 []", "decoded"}
        << QStringList{tag + "decodeCommand -  Received ACK_NOK", decodeError} << QStringList{};
    // A dump may hold 0x7F at a packet's start: only a payload of that byte alone is a refusal.
    QTest::newRow("data packet that starts with 7F")
        << QByteArrayList{deviceFrame(0xA5, hexBytes("7F 01 02")), endFrame}
        << QStringList{"cmd 5", "decoded", "cmd 7 [7f0102]", "decoded"} << QStringList{}
        << QStringList{tag + "decodeCommand -  Received ACK_NOK", decodeError};
    // Raw bytes rather than deviceFrame are used here. A version answer can be refused the same
    // way, giving error 3 and no str event.
    QTest::newRow("refusal of version") << QByteArrayList{hexBytes("40 70 00 02 00 7F 69")}
                                        << QStringList{"err 3", "decoded"} << QStringList{} << QStringList{};
    // Dropped bytes are logged as lower-case hex after this prefix.
    const QString dropped = tag + "decodeCommand - Bytes before the frame start dropped: ";
    // The zero byte before the frame is dropped and logged, not reported as a decode error.
    QTest::newRow("stray byte at the head is dropped")
        << QByteArrayList{QByteArray(1, '\0') + pingAnswer} << QStringList{"cmd 2", "decoded"}
        << QStringList{dropped + "00"} << QStringList{decodeError};
    // A stray byte alone in a read is dropped at once rather than kept as a frame start.
    // Incomplete is never logged, and the next read decodes the ping answer cleanly.
    QTest::newRow("stray byte read on its own")
        << QByteArrayList{QByteArray(1, '\0'), pingAnswer} << QStringList{"decoded", "cmd 2", "decoded"}
        << QStringList{dropped + "00", noMoreData} << QStringList{decodeError, incomplete};
    // Junk between two whole frames is dropped in a single log entry, ffee, and both frames still
    // decode.
    QTest::newRow("junk between two frames")
        << QByteArrayList{pingAnswer + hexBytes("FF EE") + deviceFrame(0x85)}
        << QStringList{"cmd 2", "cmd 10", "decoded"} << QStringList{dropped + "ffee"} << QStringList{};
    // Stray bytes between packets are dropped without touching the dump, so cmd 7 still holds
    // exactly 0102030405.
    QTest::newRow("stray byte between data packets keeps the dump whole")
        << QByteArrayList{deviceFrame(0xA5, hexBytes("01 02 03")), hexBytes("00"),
                          deviceFrame(0xA5, hexBytes("04 05")) + hexBytes("00"), endFrame}
        << QStringList{"cmd 5", "decoded", "decoded", "cmd 5", "decoded", "cmd 7 [0102030405]", "decoded"}
        << QStringList{dropped + "00"} << QStringList{};
    // Dropping the stray byte does not skip the CRC check on the frame behind it: error 1 still
    // follows.
    QTest::newRow("stray byte before a bad crc")
        << QByteArrayList{QByteArray(1, '\0') + withBadCrc(pingAnswer)} << QStringList{"err 1", "decoded"}
        << QStringList{dropped + "00", tag + "decodeCommand -  CRC ERROR", decodeError} << QStringList{};
    // An error empties the whole buffer, so the good frame in the same read is lost and no cmd 2
    // follows err 1.
    QTest::newRow("bad crc then good frame")
        << QByteArrayList{withBadCrc(pingAnswer) + pingAnswer} << QStringList{"err 1", "decoded"}
        << QStringList{tag + "decodeCommand -  CRC ERROR", decodeError} << QStringList{};
    // A good frame in the next read does decode, so an error does not leave the codec stuck.
    QTest::newRow("buffer usable after an error")
        << QByteArrayList{withBadCrc(pingAnswer), pingAnswer}
        << QStringList{"err 1", "decoded", "cmd 2", "decoded"} << QStringList{} << QStringList{};
    // A frame with an unknown wire code is skipped whole and logged, with no signal. The ping
    // answer behind it still decodes.
    QTest::newRow("unknown wire code is consumed")
        << QByteArrayList{deviceFrame(0x33, hexBytes("01")) + pingAnswer} << QStringList{"cmd 2", "decoded"}
        << QStringList{tag + "decodeCommand - Unknown command"} << QStringList{};

    // A version made only of FF bytes reads as Unknown and logs No version.
    QTest::newRow("version all FF") << QByteArrayList{deviceFrame(0x70, hexBytes("FF FF FF"))}
                                    << QStringList{"str 1 Unknown", "decoded"}
                                    << QStringList{tag + "decodeCommand VERSION - No version"}
                                    << QStringList{};
    // The text stops at the first NUL, so the FF bytes after it are ignored.
    QTest::newRow("version up to NUL")
        << QByteArrayList{deviceFrame(0x70, hexBytes("31 2E 32 2E 33 00 FF FF"))}
        << QStringList{"str 1 1.2.3", "decoded"} << QStringList{} << QStringList{};
    // An empty payload also gives Unknown, but this row does not require the No version line.
    QTest::newRow("version empty") << QByteArrayList{deviceFrame(0x70)}
                                   << QStringList{"str 1 Unknown", "decoded"} << QStringList{}
                                   << QStringList{};
    // Leading zero digits are kept as text, not trimmed as they would be in a number.
    QTest::newRow("serial number with zeros")
        << QByteArrayList{deviceFrame(0x75, hexBytes("30 30 30 31 32 33 34 35"))}
        << QStringList{"str 3 00012345", "decoded"} << QStringList{} << QStringList{};
    // The digit bytes stay digits while 5A comes out as its hex text 5a, so eight bytes give nine
    // characters.
    QTest::newRow("serial number with hex byte")
        << QByteArrayList{deviceFrame(0x75, hexBytes("31 32 33 34 5A 36 37 38"))}
        << QStringList{"str 3 12345a678", "decoded"} << QStringList{} << QStringList{};
    // Two bytes give two characters; a short serial number is not padded.
    QTest::newRow("serial number cut short")
        << QByteArrayList{deviceFrame(0x75, hexBytes("31 32"))} << QStringList{"str 3 12", "decoded"}
        << QStringList{} << QStringList{};
    // The boot version is emitted as text and is also logged.
    QTest::newRow("boot version") << QByteArrayList{deviceFrame(0x71, "B1.4")}
                                  << QStringList{"str 4 B1.4", "decoded"}
                                  << QStringList{tag + "bootloader version: B1.4"} << QStringList{};

    // These rows pass a third argument to deviceFrame, and the outcome follows it: the same A5
    // payload gives erased with 0x25 and unknown with 0x3B.
    QTest::newRow("signature erased ignores payload")
        << QByteArrayList{deviceFrame(0x15, hexBytes("A5"), 0x25)} << QStringList{"str 13 erased", "decoded"}
        << QStringList{} << QStringList{};
    QTest::newRow("signature acked") << QByteArrayList{deviceFrame(0x15, hexBytes("00"), 0x15)}
                                     << QStringList{"str 13 acked", "decoded"} << QStringList{}
                                     << QStringList{};
    // An unrecognised value emits only decoded and logs the value as 0x plus two lower-case hex
    // digits.
    QTest::newRow("signature unknown")
        << QByteArrayList{deviceFrame(0x15, hexBytes("A5"), 0x3B)} << QStringList{"decoded"}
        << QStringList{tag + "decodeCommand UPDATE_SIGNATURE - Unknown answer 0x3b"} << QStringList{};
    // The first payload byte picks the outcome: A5 gives validated and DC gives acked.
    QTest::newRow("packet validated")
        << QByteArrayList{deviceFrame(0x40, hexBytes("A5"))} << QStringList{"str 15 validated", "decoded"}
        << QStringList{} << QStringList{};
    QTest::newRow("packet acked") << QByteArrayList{deviceFrame(0x40, hexBytes("DC"))}
                                  << QStringList{"str 15 acked", "decoded"} << QStringList{} << QStringList{};
    // With no payload the byte is read as 0x00, and the answer is logged as unknown with no str
    // event.
    QTest::newRow("packet unknown") << QByteArrayList{deviceFrame(0x40)} << QStringList{"decoded"}
                                    << QStringList{tag +
                                                   "decodeCommand UPDATE_FIRMWARE - Unknown answer 0x00"}
                                    << QStringList{};
    QTest::newRow("exit updated") << QByteArrayList{deviceFrame(0x45, hexBytes("A5"))}
                                  << QStringList{"str 16 updated", "decoded"} << QStringList{}
                                  << QStringList{};
    QTest::newRow("exit failed") << QByteArrayList{deviceFrame(0x45, hexBytes("01"))}
                                 << QStringList{"str 16 failed", "decoded"} << QStringList{} << QStringList{};
    // For the exit answer an empty payload counts as failed, as 01 does; only A5 reports updated.
    QTest::newRow("exit empty fails")
        << QByteArrayList{deviceFrame(0x45)} << QStringList{"str 16 failed", "decoded"} << QStringList{}
        << QStringList{};
    // Erase answers use the same A5 and DC bytes, and each outcome is also logged.
    QTest::newRow("erase done") << QByteArrayList{deviceFrame(0xD0, hexBytes("A5"))}
                                << QStringList{"str 8 erased", "decoded"}
                                << QStringList{tag + "decodeCommand ERASE_DATA - Erased done"}
                                << QStringList{};
    QTest::newRow("erase acked") << QByteArrayList{deviceFrame(0xD0, hexBytes("DC"))}
                                 << QStringList{"str 8 acked", "decoded"}
                                 << QStringList{tag + "decodeCommand ERASE_DATA - Erased acked"}
                                 << QStringList{};
    QTest::newRow("erase unknown") << QByteArrayList{deviceFrame(0xD0, hexBytes("0B"))}
                                   << QStringList{"decoded"}
                                   << QStringList{tag + "decodeCommand ERASE_DATA - Unknown answer 0x0b"}
                                   << QStringList{};
    // Five frames back to back in one read each give their own signal, in arrival order, followed
    // by a single decoded.
    QTest::newRow("simple answers") << QByteArrayList{deviceFrame(0x10) + deviceFrame(0x20) +
                                                      deviceFrame(0xA0) + deviceFrame(0xE5) +
                                                      deviceFrame(0x85)}
                                    << QStringList{"cmd 11", "cmd 12", "cmd 6", "cmd 17", "cmd 10", "decoded"}
                                    << QStringList{tag + "decodeCommand UPDATE_REQUEST",
                                                   tag + "decodeCommand extract ventilation ACK"}
                                    << QStringList{};
    // Its length is that of a frame without CRC: it waits for one more byte before it is judged.
    QTest::newRow("header of length zero alone is not complete")
        << QByteArrayList{hexBytes("40 80 00 00 00"), hexBytes("00")}
        << QStringList{"decoded", "err 1", "decoded"} << QStringList{incomplete} << QStringList{};
    // With a sixth byte present the length-zero header is judged at once. It fails with error 1,
    // the same code the bad-CRC rows get, instead of reading beyond the six bytes.
    QTest::newRow("zero length never reads past the buffer")
        << QByteArrayList{hexBytes("40 80 00 00 00 00")} << QStringList{"err 1", "decoded"} << QStringList{}
        << QStringList{};
}

void TestDecoding::streams()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, notLogged);

    SerialPortCommand codec;
    SignalRecorder recorder(&codec);
    // Asking for an extraction empties the dump, as invalidAckStillEmptiesDump shows, so each row
    // starts with nothing gathered. The log capture starts after this call so the send stays out
    // of it.
    codec.sendCommand(COMMAND_EXTRACT_VENTILATIONS, QByteArray(), ACK_NONE);
    LogCapture log;
    for (const QByteArray &read : reads)
        codec.decodeData(read);

    // The signal sequence must match exactly. The log is only checked line by line for presence or
    // absence, so other lines may appear.
    QCOMPARE(recorder.events, expected);
    for (const QString &line : logged)
        QVERIFY2(log.contains(line), qPrintable(line));
    for (const QString &line : notLogged)
        QVERIFY2(!log.contains(line), qPrintable(line));
}

// Each row gives the exact log expected, without the tag. As the rows show, decodeData logs the
// whole buffer after taking a read, and decodeCommand logs what is left before each frame attempt.
void TestDecoding::bufferLines_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QStringList>("lines");
    const QByteArray syncAnswer = deviceFrame(0x85);
    const QString incomplete = "decodeCommand - Data is not complete";
    const QString noMoreData = "decodeData - No more data to read";
    const QString ping = "decodeCommand PING";

    QTest::newRow("frame in three reads")
        << QByteArrayList{hexBytes("40 80"), hexBytes("00 01"), hexBytes("00 C4")}
        << QStringList{"decodeData - 4080",         "decodeCommand - 4080",         incomplete, noMoreData,
                       "decodeData - 40800001",     "decodeCommand - 40800001",     incomplete, noMoreData,
                       "decodeData - 4080000100c4", "decodeCommand - 4080000100c4", ping};
    // The decodeCommand lines shrink as frames are consumed: first the whole buffer, then the sync
    // answer plus 4080, then 4080 alone, which waits for the second read.
    QTest::newRow("two frames and a cut third, then its rest")
        << QByteArrayList{pingAnswer + syncAnswer + hexBytes("40 80"), hexBytes("00 01 00 C4")}
        << QStringList{"decodeData - " + hexText(pingAnswer + syncAnswer) + "4080",
                       "decodeCommand - " + hexText(pingAnswer + syncAnswer) + "4080",
                       ping,
                       "decodeCommand - " + hexText(syncAnswer) + "4080",
                       "decodeCommand SYNC_TIME",
                       "decodeCommand - 4080",
                       incomplete,
                       noMoreData,
                       "decodeData - 4080000100c4",
                       "decodeCommand - 4080000100c4",
                       ping};
    // After the CRC error the buffer is empty, so the next decodeData line shows only the new
    // read.
    QTest::newRow("an error empties the buffer; the next read starts afresh")
        << QByteArrayList{withBadCrc(pingAnswer), pingAnswer}
        << QStringList{"decodeData - " + hexText(withBadCrc(pingAnswer)),
                       "decodeCommand - " + hexText(withBadCrc(pingAnswer)),
                       "decodeCommand -  CRC ERROR",
                       "decodeData - Error",
                       "decodeData - 4080000100c4",
                       "decodeCommand - 4080000100c4",
                       ping};
    // discardReceivedData empties the buffer, so the three bytes do not reappear in front of the
    // next read.
    QTest::newRow("discarded bytes leave the text")
        << QByteArrayList{hexBytes("40 80 00"), discard, pingAnswer}
        << QStringList{"decodeData - 408000",       "decodeCommand - 408000",       incomplete, noMoreData,
                       "decodeData - 4080000100c4", "decodeCommand - 4080000100c4", ping};
    // The second read's line holds no trace of the first frame, which was consumed whole.
    QTest::newRow("the same frame twice")
        << QByteArrayList{pingAnswer, pingAnswer}
        << QStringList{"decodeData - 4080000100c4", "decodeCommand - 4080000100c4", ping,
                       "decodeData - 4080000100c4", "decodeCommand - 4080000100c4", ping};
    // Bytes that match the tail of the last frame are not joined to it. They stand alone and are
    // dropped as junk.
    QTest::newRow("a read that repeats the end of the last buffer")
        << QByteArrayList{pingAnswer, hexBytes("00 C4")}
        << QStringList{"decodeData - 4080000100c4",
                       "decodeCommand - 4080000100c4",
                       ping,
                       "decodeData - 00c4",
                       "decodeCommand - 00c4",
                       "decodeCommand - Bytes before the frame start dropped: 00c4",
                       noMoreData};
    // After 0011 is dropped the remaining 4080 is kept, and the next read completes it.
    QTest::newRow("bytes dropped before a frame start, then the rest of the frame")
        << QByteArrayList{hexBytes("00 11 40 80"), hexBytes("00 01 00 C4")}
        << QStringList{"decodeData - 00114080",
                       "decodeCommand - 00114080",
                       "decodeCommand - Bytes before the frame start dropped: 0011",
                       incomplete,
                       noMoreData,
                       "decodeData - 4080000100c4",
                       "decodeCommand - 4080000100c4",
                       ping};
}

// The hexadecimal text of every buffer line is the whole buffer at that moment, however the
// buffer came to hold it.
void TestDecoding::bufferLines()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QStringList, lines);

    // No signals are recorded here. Only the log is compared, in full and in order, so any extra
    // line fails the row.
    SerialPortCommand codec;
    LogCapture log;
    for (const QByteArray &read : reads) {
        if (read == discard)
            codec.discardReceivedData();
        else
            codec.decodeData(read);
    }
    // Adds the tag to each row's line so the rows stay short.
    QStringList expected;
    for (const QString &line : lines)
        expected.append(tag + line);
    QCOMPARE(log.lines(), expected);
}

// Junk at the head is no corrupted buffer: it is dropped, and the frame start behind it waits
// for the rest of its frame.
void TestDecoding::bytesBeforeAFrameStartAreDropped()
{
    SerialPortCommand codec;
    SignalRecorder recorder(&codec);
    LogCapture log;
    codec.decodeData(hexBytes("00 11 40 80"));
    codec.decodeData(hexBytes("00 01 00 C4"));
    QCOMPARE(recorder.events, (QStringList{"decoded", "cmd 2", "decoded"}));
    // count rather than contains, because the drop must be logged once even though the frame only
    // completes in the second read.
    QCOMPARE(log.count(tag + "decodeCommand - Bytes before the frame start dropped: 0011"), 1);
    // The leading junk must not make the decoder erase the buffer as it would for an unknown
    // command.
    QVERIFY(!log.contains(tag + "decodeCommand - Unknown command, erasing buffer"));
}

void TestDecoding::emptyReadOnEmptyBuffer()
{
    SerialPortCommand codec;
    SignalRecorder recorder(&codec);
    LogCapture log;
    // An empty read still emits decoded but logs nothing, not even the decodeData buffer line.
    codec.decodeData(QByteArray());
    QCOMPARE(recorder.events, QStringList{"decoded"});
    QVERIFY(log.lines().isEmpty());
}

void TestDecoding::longestFrameIsCheckedWhole()
{
    SerialPortCommand codec;
    SignalRecorder recorder(&codec);
    // 65534 payload bytes make a 65540-byte frame, six bytes more than the payload.
    const QByteArray payload = pattern(65534, 11);
    const QByteArray frame = deviceFrame(0xA5, payload);
    QCOMPARE(frame.size(), 65540);

    // Buffer log lines hold the whole buffer as hex, so each would run past 130000 characters. A
    // handler that drops all messages keeps them out of the output, and the handler it returns is
    // put back afterwards.
    QtMessageHandler quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The 40000-byte cut leaves the frame incomplete, so the first read gives only decoded and the
    // second completes it.
    codec.decodeData(frame.left(40000));
    codec.decodeData(frame.mid(40000));
    codec.decodeData(endFrame);
    qInstallMessageHandler(quiet);

    // Five events are expected: decoded, cmd 5 and decoded for the two reads, then cmd 7 and
    // decoded for the end frame.
    QCOMPARE(recorder.events.size(), 5);
    QCOMPARE(recorder.events.mid(0, 3), (QStringList{"decoded", "cmd 5", "decoded"}));
    // QVERIFY on == rather than QCOMPARE, so a failure does not print two texts of over 130000
    // characters.
    QVERIFY(recorder.events.at(3) == "cmd 7 [" + QString::fromLatin1(payload.toHex()) + "]");
    QCOMPARE(recorder.events.at(4), QString("decoded"));
}

void TestDecoding::discardedBytesDoNotJoinNextFrame()
{
    SerialPortCommand codec;
    SignalRecorder recorder(&codec);
    // A ping answer cut short by an unplug: its length field now reads 0x8000.
    codec.decodeData(hexBytes("40 80 00"));
    codec.discardReceivedData();
    // Had the three bytes stayed in the buffer, they would sit in front of the ping answer and it
    // would not decode as cmd 2.
    codec.decodeData(pingAnswer);
    QCOMPARE(recorder.events, (QStringList{"decoded", "cmd 2", "decoded"}));
}

QTEST_GUILESS_MAIN(TestDecoding)
#include "tst_decoding.moc"
