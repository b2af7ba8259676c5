// The simulated device's side of every dialogue, driven through a real serial port on its slave.

#include "demomemory.h"
#include "framebytes.h"
#include "hostport.h"
#include "identitypayloads.h"
#include "simulatedvelmora.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Setup = std::function<void(SimulatedVelmora &)>;
// Registers the std::function type so that it can serve as a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Setup)

using FrameBytes::deviceFrame;
using FrameBytes::hostFrame;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in some literals
// below only set off the last byte, the CRC.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Byte i is (31·i + 7·seed + i/256) mod 256, so seed 1 starts 07 26. The i >> 8 term shifts each
// 256-byte block so that the blocks do not repeat.
QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// Frames shared by several tests; packetAccepted and packetRejected are the two verdicts the host
// sends on an extracted packet.
const QByteArray pingFrame = hex("40800100c1");
const QByteArray pingAnswer = hex("4080000100c4");
const QByteArray extractRequest = hex("40a00100b8");
const QByteArray packetAccepted = hex("40a50200a550");
const QByteArray packetRejected = hex("40a502007f8f");

} // namespace

class TestSimDialogues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void extraction_data();
    void extraction();
    void extractionRestartsOnANewRequest();
    void verdictWithoutDownloadGoesUnanswered();
    void erase_data();
    void erase();
    void firmwareUpdate_data();
    void firmwareUpdate();
    void updateStepsOutOfOrder_data();
    void updateStepsOutOfOrder();

private:
    QByteArray exchange(const QByteArray &request);

    std::unique_ptr<SimulatedVelmora> m_device;
    std::unique_ptr<HostPort> m_host;
};

void TestSimDialogues::init()
{
    // A new device and host for every test function and data row, so frame counts, memory, faults
    // and answers set by one row never reach the next.
    m_device = std::make_unique<SimulatedVelmora>();
    QVERIFY2(m_device->start(), qPrintable(m_device->errorString()));
    m_host = std::make_unique<HostPort>();
    // If a check in init fails, the test function is not run.
    QVERIFY2(m_host->open(m_device->portName()), qPrintable(m_host->port().errorString()));
}

void TestSimDialogues::cleanup()
{
    // Destroying the host first closes its port before the device serving that path goes away.
    m_host.reset();
    m_device.reset();
}

QByteArray TestSimDialogues::exchange(const QByteArray &request)
{
    // Waits up to readFrame's default 5000 ms for one answer; an empty array means none came.
    m_host->send(request);
    return m_host->readFrame();
}

void TestSimDialogues::answers_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expectedAnswer");
    QTest::addColumn<QByteArray>("expectedClock");
    QTest::addColumn<int>("expectedDiagnostic"); // -1: not looked at

    // A setup runs on the device before the request, for instance to change an identity answer or
    // to start in diagnostic mode.
    const Setup none = [](SimulatedVelmora &) {};
    QTest::newRow("ping") << none << pingFrame << pingAnswer << QByteArray() << -1;
    QTest::newRow("version text") << none << hex("40700100 3b") << hex("4070000700322e312e3000bf")
                                  << QByteArray() << -1;
    QTest::newRow("version unknown") << Setup([](SimulatedVelmora &d) {
        d.setVersionPayload(IdentityPayloads::unknownVersion());
    }) << hex("407001003b") << hex("4070000900ffffffffffffffff41")
                                     << QByteArray() << -1;
    QTest::newRow("serial number, 000 form")
        << none << hex("4075010054") << hex("40750009003030303132333435f4") << QByteArray() << -1;
    QTest::newRow("serial number, hex byte form")
        << Setup([](SimulatedVelmora &d) { QVERIFY(d.setSerialNumber(QStringLiteral("12345a678"))); })
        << hex("4075010054") << hex("4075000900313233345a363738e9") << QByteArray() << -1;
    QTest::newRow("boot version") << none << hex("407101007d") << hex("4071000600312e302e33bd")
                                  << QByteArray() << -1;
    // The clock request carries a seven-byte body, and clockBytes must hold that body unchanged
    // afterwards.
    QTest::newRow("clock") << none << hex("4085080018030f050e0509e1") << hex("408500010051")
                           << hex("18030f050e0509") << -1;
    // A three-byte body gets a different answer, and the clock is not checked because this row's
    // expected clock is a null array.
    QTest::newRow("clock too short") << none << hex("4085040018030f62") << hex("40850002007f53")
                                     << QByteArray() << -1;
    QTest::newRow("diagnostic on") << none << hex("40e5020001 88") << hex("40e5000100c1") << QByteArray()
                                   << 1;
    QTest::newRow("diagnostic off") << Setup([](SimulatedVelmora &d) { d.setDiagnosticMode(true); })
                                    << hex("40e5020000b9") << hex("40e5000100c1") << QByteArray() << 0;
    QTest::newRow("diagnostic with a bad parameter")
        << Setup([](SimulatedVelmora &d) { d.setDiagnosticMode(true); }) << hex("40e5020002db")
        << hex("40e50002007f6a") << QByteArray() << 1;
    QTest::newRow("unknown command") << none << hex("4033010003") << hex("40330002007fec") << QByteArray()
                                     << -1;
}

void TestSimDialogues::answers()
{
    QFETCH(Setup, setup);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expectedAnswer);
    QFETCH(QByteArray, expectedClock);
    QFETCH(int, expectedDiagnostic);

    setup(*m_device);
    QSignalSpy commands(m_device.get(), &SimulatedVelmora::commandReceived);

    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(exchange(request).toHex(), expectedAnswer.toHex());
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toInt(), int(static_cast<unsigned char>(request.at(1))));
    // The body is request.mid(4, size - 5): it skips the lead byte, the code and the two length
    // bytes, and drops the CRC.
    QCOMPARE(commands.at(0).at(1).toByteArray(), request.mid(4, request.size() - 5));
    // Exactly one frame with this code reached the device, so the exchange sent nothing else.
    QCOMPARE(m_device->frameCount(static_cast<unsigned char>(request.at(1))), 1);
    // isNull rather than isEmpty: rows that pass QByteArray() skip the clock check.
    if (!expectedClock.isNull())
        QCOMPARE(m_device->clockBytes().toHex(), expectedClock.toHex());
    if (expectedDiagnostic >= 0)
        QCOMPARE(m_device->diagnosticMode(), expectedDiagnostic == 1);
}

void TestSimDialogues::extraction_data()
{
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<QList<int>>("rejected"); // packets the host rejects once
    QTest::addColumn<QList<int>>("damaged");  // packets the device sends damaged once
    QTest::addColumn<int>("expectedPackets"); // distinct packets

    // The expected count is the memory size rounded up to whole packets. Ten bytes in 4-byte
    // packets go as 4, 4 and 2, which is 3. 20000 bytes in 4096-byte packets are four full packets
    // and one of 3616, which is 5.
    QTest::newRow("empty memory") << QByteArray() << 256 << QList<int>() << QList<int>() << 0;
    QTest::newRow("one short packet") << patternBytes(10, 1) << 256 << QList<int>() << QList<int>() << 1;
    QTest::newRow("uneven last packet") << patternBytes(10, 2) << 4 << QList<int>() << QList<int>() << 3;
    QTest::newRow("exact multiple") << patternBytes(8, 3) << 4 << QList<int>() << QList<int>() << 2;
    // A 200-byte payload has length 201, above 0x7f, which the frame size reader must treat as
    // unsigned.
    QTest::newRow("length byte above 0x7f")
        << patternBytes(300, 4) << 200 << QList<int>() << QList<int>() << 2;
    QTest::newRow("demo memory") << makeDemoMemory(3) << 64 << QList<int>() << QList<int>()
                                 << int((makeDemoMemory(3).size() + 63) / 64);
    QTest::newRow("large packets") << patternBytes(20000, 5) << 4096 << QList<int>() << QList<int>() << 5;
    // Packets 0 and 2 are each rejected once, so 3 distinct packets take 5 packet frames.
    QTest::newRow("rejected packets sent again")
        << patternBytes(10, 6) << 4 << QList<int>{0, 2} << QList<int>() << 3;
    QTest::newRow("damaged packets sent again")
        << patternBytes(10, 7) << 4 << QList<int>() << QList<int>{0, 1} << 3;
}

void TestSimDialogues::extraction()
{
    QFETCH(QByteArray, memory);
    QFETCH(int, packetSize);
    QFETCH(QList<int>, rejected);
    QFETCH(QList<int>, damaged);
    QFETCH(int, expectedPackets);

    m_device->setMemory(memory);
    m_device->setPacketSize(packetSize);
    QSignalSpy answers(m_device.get(), &SimulatedVelmora::answerSent);
    QSignalSpy finished(m_device.get(), &SimulatedVelmora::extractionFinished);

    // The fault for packet 0 must be in place before the request; faults for later packets are set
    // just before the verdict that releases them.
    if (damaged.contains(0))
        m_device->injectFault(SimulatedFault::DamagedPacket);
    // The answer to the extraction request comes before any packet.
    QCOMPARE(exchange(extractRequest).toHex(), QByteArray("40a0000100b4"));

    QByteArray dump;
    int index = 0;
    int packetFrames = 0;
    int verdicts = 0;
    QList<int> rejectedOnce;
    // Reads one frame per turn and gives each packet exactly one verdict, until the end frame
    // arrives.
    for (;;) {
        const QByteArray frame = m_host->readFrame();
        QVERIFY2(!frame.isEmpty(), "no packet or end frame came");
        // Each packet leaves only once the previous one was judged: nothing else is on its way.
        QCOMPARE(answers.count(), 1 + packetFrames + 1);
        if (FrameBytes::deviceCode(frame) == 0xB0) {
            QCOMPARE(frame.toHex(), QByteArray("40b00001008c"));
            break;
        }
        // Counted after the check above, which therefore expects the request's answer, every
        // earlier packet and this frame: 2 answers for the first packet.
        ++packetFrames;
        QCOMPARE(FrameBytes::deviceCode(frame), 0xA5);
        QCOMPARE(FrameBytes::deviceStatus(frame), 0x00);
        // A damaged packet is rejected without advancing index, so the same data is expected
        // again. Its fault is not set again, so it arrives damaged only once.
        if (!FrameBytes::deviceCrcMatches(frame)) {
            QVERIFY(damaged.contains(index));
            m_host->send(packetRejected);
            ++verdicts;
            continue;
        }
        QCOMPARE(FrameBytes::devicePayload(frame).toHex(),
                 memory.mid(index * packetSize, packetSize).toHex());
        // rejectedOnce makes the resend of a rejected packet go through to acceptance.
        if (rejected.contains(index) && !rejectedOnce.contains(index)) {
            rejectedOnce.append(index);
            m_host->send(packetRejected);
            ++verdicts;
            continue;
        }
        dump += FrameBytes::devicePayload(frame);
        ++index;
        // index now names the next packet, so its fault is in place before the accept below
        // releases it.
        if (damaged.contains(index))
            m_device->injectFault(SimulatedFault::DamagedPacket);
        m_host->send(packetAccepted);
        ++verdicts;
    }

    QCOMPARE(dump.toHex(), memory.toHex());
    QCOMPARE(index, expectedPackets);
    // Each rejection and each damaged packet adds one resend to the distinct packets.
    QCOMPARE(packetFrames, expectedPackets + int(rejected.size()) + int(damaged.size()));
    QCOMPARE(m_device->frameCount(0xA0), 1);
    // The device counts every verdict as an 0xA5 frame, including the last accept that drew the
    // end frame.
    QCOMPARE(m_device->frameCount(0xA5), verdicts);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_device->memory(), memory); // kept until erased
}

void TestSimDialogues::extractionRestartsOnANewRequest()
{
    const QByteArray memory = patternBytes(12, 8);
    m_device->setMemory(memory);
    m_device->setPacketSize(4);

    QCOMPARE(exchange(extractRequest).toHex(), QByteArray("40a0000100b4"));
    // Packets follow the request's answer, and no verdict is needed to start the first one.
    QCOMPARE(FrameBytes::devicePayload(m_host->readFrame()), memory.left(4));
    m_host->send(packetAccepted);
    // This second packet is read but never judged.
    QCOMPARE(FrameBytes::devicePayload(m_host->readFrame()), memory.mid(4, 4));

    // The host gave up on the second packet and asks again: the device starts from the beginning.
    QCOMPARE(exchange(extractRequest).toHex(), QByteArray("40a0000100b4"));
    QCOMPARE(FrameBytes::devicePayload(m_host->readFrame()), memory.left(4));
}

void TestSimDialogues::verdictWithoutDownloadGoesUnanswered()
{
    m_device->setMemory(patternBytes(8, 9));
    QSignalSpy frames(m_device.get(), &SimulatedVelmora::frameReceived);
    m_host->send(packetAccepted);
    // Waiting until the device has taken the verdict frame ensures it was handled before the ping
    // is sent.
    QVERIFY(frames.wait());
    // The next answer on the line is the ping's: nothing was sent for the verdict.
    QCOMPARE(exchange(pingFrame).toHex(), pingAnswer.toHex());
    // An answer to the verdict would have come back from exchange in place of the ping's answer,
    // or it would be left pending here.
    QCOMPARE(m_host->pending(), QByteArray());
}

void TestSimDialogues::erase_data()
{
    QTest::addColumn<bool>("ackedFirst");
    // 0 erases at once, 30 erases after that many milliseconds, and -1 never erases, as the row
    // names show.
    QTest::addColumn<int>("erasedAfterMs");
    QTest::addColumn<QByteArrayList>("expectedAnswers");
    QTest::addColumn<bool>("expectErased");

    // The two answers an erase request can draw; without the ack first, only the second comes.
    const QByteArray acked = hex("40d0000200dc8d");
    const QByteArray erased = hex("40d0000200a5fd");
    QTest::newRow("acked, then erased later") << true << 30 << QByteArrayList{acked, erased} << true;
    QTest::newRow("acked and erased at once") << true << 0 << QByteArrayList{acked, erased} << true;
    QTest::newRow("erased at once") << false << 0 << QByteArrayList{erased} << true;
    QTest::newRow("erased later") << false << 30 << QByteArrayList{erased} << true;
    QTest::newRow("acked, never erased") << true << -1 << QByteArrayList{acked} << false;
}

void TestSimDialogues::erase()
{
    QFETCH(bool, ackedFirst);
    QFETCH(int, erasedAfterMs);
    QFETCH(QByteArrayList, expectedAnswers);
    QFETCH(bool, expectErased);

    const QByteArray memory = makeDemoMemory(2);
    m_device->setMemory(memory);
    m_device->setEraseAnswer(ackedFirst, erasedAfterMs);
    QSignalSpy erasedSpy(m_device.get(), &SimulatedVelmora::memoryErased);

    m_host->send(hex("40d0010097"));
    // Answers are read in order, and readFrame's 5000 ms covers the 30 ms delay.
    for (const QByteArray &expected : std::as_const(expectedAnswers))
        QCOMPARE(m_host->readFrame().toHex(), expected.toHex());
    // Nothing more before the answer to a ping.
    QCOMPARE(exchange(pingFrame).toHex(), pingAnswer.toHex());

    // Memory is cleared only in rows that expect the erased answer; in the never-erased row it is
    // still the demo memory.
    QCOMPARE(erasedSpy.count(), expectErased ? 1 : 0);
    QCOMPARE(m_device->memory(), expectErased ? QByteArray() : memory);
}

void TestSimDialogues::firmwareUpdate_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<bool>("hashMatches");
    QTest::addColumn<bool>("signatureAckedFirst");
    QTest::addColumn<int>("signatureErasedAfterMs");
    QTest::addColumn<QList<int>>("notValidated"); // packets answered with another byte once
    QTest::addColumn<int>("notValidatedByte");    // 0: "acked"
    QTest::addColumn<bool>("exitFailedFault");
    QTest::addColumn<bool>("expectUpdated");

    const QList<int> none;
    // 5000 bytes in 2048-byte packets go as 2048, 2048 and 904: three packets.
    QTest::newRow("three packets, acked then erased")
        << 5000 << true << true << 30 << none << 0 << false << true;
    // 4096 bytes are exactly two packets, so no short last packet is sent.
    QTest::newRow("two whole packets, erased at once")
        << 4096 << true << false << 0 << none << 0 << false << true;
    QTest::newRow("one byte") << 1 << true << true << 0 << none << 0 << false << true;
    // With a wrong hash the whole image is still sent, and the exit answer reports failure.
    QTest::newRow("wrong hash") << 5000 << false << true << 10 << none << 0 << false << false;
    QTest::newRow("exit failed on demand") << 3000 << true << false << 0 << none << 0 << true << false;
    QTest::newRow("packet acked, sent again")
        << 5000 << true << false << 0 << QList<int>{1} << 0 << false << true;
    // 7000 bytes make four packets, three of 2048 and one of 856. Packets 0 and 3 are each
    // answered once with 0x33 instead of the acceptance.
    QTest::newRow("packets answered with an unknown byte, sent again")
        << 7000 << true << false << 0 << QList<int>{0, 3} << 0x33 << false << true;
}

void TestSimDialogues::firmwareUpdate()
{
    QFETCH(int, imageSize);
    QFETCH(bool, hashMatches);
    QFETCH(bool, signatureAckedFirst);
    QFETCH(int, signatureErasedAfterMs);
    QFETCH(QList<int>, notValidated);
    QFETCH(int, notValidatedByte);
    QFETCH(bool, exitFailedFault);
    QFETCH(bool, expectUpdated);

    // The image content is seeded by its size through patternBytes.
    const QByteArray image = patternBytes(imageSize, imageSize);
    QByteArray hash = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    // Flipping the lowest bit of the first byte gives a hash that no longer matches the image.
    if (!hashMatches)
        hash[0] = char(hash.at(0) ^ 0x01);
    const QByteArray signature = patternBytes(64, 99);
    m_device->setSignatureAnswer(signatureAckedFirst, signatureErasedAfterMs);
    if (exitFailedFault)
        m_device->injectFault(SimulatedFault::ExitFailed);
    QSignalSpy finished(m_device.get(), &SimulatedVelmora::updateFinished);

    QCOMPARE(exchange(hex("40100100b0")).toHex(), QByteArray("40100001000d"));
    QCOMPARE(exchange(hostFrame(0x20, hash)).toHex(), QByteArray("402000010045"));
    m_host->send(hostFrame(0x15, signature));
    // With the ack first, two frames answer the signature; otherwise only the second comes.
    if (signatureAckedFirst)
        QCOMPARE(m_host->readFrame().toHex(), QByteArray("401515010053"));
    QCOMPARE(m_host->readFrame().toHex(), QByteArray("40152501008e"));

    int packetFrames = 0;
    // index counts distinct packets, and offset advances only after the accepted send. A refused
    // packet is therefore sent again in the same turn with the same bytes.
    for (int index = 0, offset = 0; offset < image.size(); ++index) {
        // mid gives a shorter last packet when the image is not a multiple of 2048.
        const QByteArray packet = image.mid(offset, 2048);
        const bool refuseOnce = notValidated.contains(index);
        // The fault is set just before this packet's first send, so only that send is refused.
        if (refuseOnce)
            m_device->injectFault(SimulatedFault::PacketNotValidated, 1, notValidatedByte);
        ++packetFrames;
        if (refuseOnce) {
            // Byte 0 stands for the frame the test calls acked; any other byte comes back as a
            // one-byte payload with status 0.
            const QByteArray expected = notValidatedByte == 0
                                            ? hex("4040000200dc42")
                                            : deviceFrame(0x40, QByteArray(1, char(notValidatedByte)));
            QCOMPARE(exchange(hostFrame(0x40, packet)).toHex(), expected.toHex());
            ++packetFrames;
        }
        QCOMPARE(exchange(hostFrame(0x40, packet)).toHex(), QByteArray("4040000200a532"));
        offset += int(packet.size());
    }

    // The exit answer is the only frame that differs between an update that succeeds and one that
    // fails.
    QCOMPARE(exchange(hex("4045010089")).toHex(),
             expectUpdated ? QByteArray("4045000200a5fe") : QByteArray("404500020000f7"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), expectUpdated);
    // Hash and signature are kept as received, even when the hash is wrong.
    QCOMPARE(m_device->receivedHash(), hash);
    QCOMPARE(m_device->receivedSignature(), signature);
    // Refused sends are not appended, so the image comes out whole and only once.
    QCOMPARE(m_device->receivedImage(), image);
    // Refused sends are not counted here: 7000 bytes give 4.
    QCOMPARE(m_device->receivedPacketCount(), (imageSize + 2047) / 2048);
    // Every send of 0x40 is counted, refused ones included.
    QCOMPARE(m_device->frameCount(0x40), packetFrames);
}

void TestSimDialogues::updateStepsOutOfOrder_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArray>("expectedLastAnswer");

    const QByteArray request = hex("40100100b0");
    const QByteArray hash = hostFrame(0x20, QByteArray(32, 'h'));
    const QByteArray signature = hostFrame(0x15, QByteArray(64, 's'));
    const QByteArray packet = hostFrame(0x40, QByteArray(16, 'p'));
    // Each row sends the proper earlier steps in order and checks only the last answer, which is
    // the step out of order.
    QTest::newRow("hash before the request") << QByteArrayList{hash} << hex("40200002007fd4");
    QTest::newRow("signature before the hash") << QByteArrayList{request, signature} << hex("40150002007f9c");
    QTest::newRow("packet before the signature")
        << QByteArrayList{request, hash, packet} << hex("40400002007fed");
    // With the signature acked but never erased, as set in the test below, a packet is still
    // refused.
    QTest::newRow("packet before the flash is erased")
        << QByteArrayList{request, hash, signature, packet} << hex("40400002007fed");
    QTest::newRow("exit without an update") << QByteArrayList{hex("4045010089")} << hex("40450002007f21");
}

void TestSimDialogues::updateStepsOutOfOrder()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArray, expectedLastAnswer);

    // -1 never reports the flash erased, so the signature step returns only the ack and leaves
    // packets refused.
    m_device->setSignatureAnswer(true, -1);
    QByteArray answer;
    // exchange waits for an answer to every step, so each step is handled before the next is sent.
    for (const QByteArray &step : std::as_const(steps))
        answer = exchange(step);
    QCOMPARE(answer.toHex(), expectedLastAnswer.toHex());
    // No row may get any packet into the received image.
    QCOMPARE(m_device->receivedImage(), QByteArray());
}

QTEST_GUILESS_MAIN(TestSimDialogues)
#include "tst_simdialogues.moc"
