// Faults of the simulated device and its reading of the host's byte stream, seen from a real
// serial port on its slave.

#include "framebytes.h"
#include "hostport.h"
#include "simulatedvelmora.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using FrameBytes::hostFrame;

namespace {

// Tests drive a SimulatedVelmora through a HostPort opened on its port name, with a fresh pair
// made by init and destroyed by cleanup around every test. faults injects one fault with a count
// and a parameter, sends the row's requests and then a ping, and checks the bytes the host reads,
// how many dataWritten signals the device emitted and that the fault was used up. hostStream feeds
// raw writes one at a time and checks the answers, the bytes the device discarded and its
// bad-frame count. The remaining tests check partial-frame timeout and lower bounds on elapsed
// time from Delay and from the paced line rate.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fixed requests and the exact answers the device must give them; comparisons are made on their
// hex forms so a mismatch prints readable bytes.
const QByteArray pingFrame = hex("40800100c1");
const QByteArray pingAnswer = hex("4080000100c4");
const QByteArray versionFrame = hex("407001003b");
const QByteArray versionAnswer = hex("4070000700322e312e3000bf");
const QByteArray serialFrame = hex("4075010054");
const QByteArray serialAnswer = hex("40750009003030303132333435f4");

} // namespace

class TestSimFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faults_data();
    void faults();
    void hostStream_data();
    void hostStream();
    void incompleteFrameIsDroppedAfterTheTimeout();
    void delayHoldsTheAnswerBack();
    void lineRateLimitsWhatTheDeviceHears();
    void lineRateLimitsWhatTheDeviceSends();

private:
    void sendAndWaitHeard(const QByteArray &frame);

    // Held by unique_ptr so init can rebuild both objects for each test and cleanup can choose the
    // order they go away.
    std::unique_ptr<SimulatedVelmora> m_device;
    std::unique_ptr<HostPort> m_host;
};

void TestSimFaults::init()
{
    m_device = std::make_unique<SimulatedVelmora>();
    QVERIFY2(m_device->start(), qPrintable(m_device->errorString()));
    m_host = std::make_unique<HostPort>();
    QVERIFY2(m_host->open(m_device->portName()), qPrintable(m_host->port().errorString()));
}

void TestSimFaults::cleanup()
{
    // The host is destroyed first, so its port closes while the device side still exists; the plug
    // tests show that a device vanishing under an open port raises port errors.
    m_host.reset();
    m_device.reset();
}

void TestSimFaults::sendAndWaitHeard(const QByteArray &frame)
{
    // The spy exists before send, so a frameReceived emitted during the write is not missed; wait
    // fails the test if no whole frame is heard within its default timeout.
    QSignalSpy heard(m_device.get(), &SimulatedVelmora::frameReceived);
    m_host->send(frame);
    QVERIFY(heard.wait());
}

void TestSimFaults::faults_data()
{
    QTest::addColumn<SimulatedFault>("fault");
    // count is how many frames the fault applies to; parameter's meaning depends on the fault,
    // e.g. CutShort's 3 matches the three bytes of the answer that arrive.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QList<int>>("splitPoints");
    QTest::addColumn<QByteArrayList>("requests"); // a ping follows them all
    QTest::addColumn<QByteArray>("expectedStream");
    // Counts every dataWritten signal of the row, the ping's answer included.
    QTest::addColumn<int>("expectedWrites");
    // Whether a write has been signalled by the time the device has heard the first request.
    QTest::addColumn<bool>("firstAnsweredAtOnce");

    const QByteArrayList version{versionFrame};
    const QByteArrayList versionThenSerial{versionFrame, serialFrame};
    const QList<int> noPoints;
    QByteArray badVersion = versionAnswer;
    // The BadCrc row expects the true answer with only its last byte changed, here XORed with
    // 0x5A.
    badVersion[badVersion.size() - 1] = char(badVersion.back() ^ 0x5A);

    // A count of 0 injects nothing: one write per answer, two in all.
    QTest::newRow("none") << SimulatedFault::NoAnswer << 0 << 0 << noPoints << version
                          << versionAnswer + pingAnswer << 2 << true;
    // The swallowed request leaves only the ping's answer, in one write, and nothing written after
    // the first request.
    QTest::newRow("no answer") << SimulatedFault::NoAnswer << 1 << 0 << noPoints << version << pingAnswer << 1
                               << false;
    QTest::newRow("no answer twice") << SimulatedFault::NoAnswer << 2 << 0 << noPoints << versionThenSerial
                                     << pingAnswer << 1 << false;
    // Count 1 with two requests: only the first is swallowed, and the serial answer comes through.
    QTest::newRow("no answer, then answers again")
        << SimulatedFault::NoAnswer << 1 << 0 << noPoints << versionThenSerial << serialAnswer + pingAnswer
        << 2 << false;
    QTest::newRow("bad crc") << SimulatedFault::BadCrc << 1 << 0 << noPoints << version
                             << badVersion + pingAnswer << 2 << true;
    QTest::newRow("refusal") << SimulatedFault::Refusal << 1 << 0 << noPoints << version
                             << hex("40700002007f69") + pingAnswer << 2 << true;
    // Each refusal is its own write, so two refusals plus the ping make 3.
    QTest::newRow("refusal twice") << SimulatedFault::Refusal << 2 << 0 << noPoints << versionThenSerial
                                   << hex("40700002007f69") + hex("40750002007fa5") + pingAnswer << 3 << true;
    QTest::newRow("cut short") << SimulatedFault::CutShort << 1 << 3 << noPoints << version
                               << versionAnswer.left(3) + pingAnswer << 2 << true;
    QTest::newRow("split byte by byte")
        << SimulatedFault::SplitWrites << 1 << 0 << noPoints << version << versionAnswer + pingAnswer
        << int(versionAnswer.size()) + 1 << true;
    // Points 5 and 2, given out of order, cut the 12-byte answer into three writes; 40 lies past
    // its end and adds none.
    QTest::newRow("split at given points") << SimulatedFault::SplitWrites << 1 << 0 << QList<int>{5, 2, 40}
                                           << version << versionAnswer + pingAnswer << 3 + 1 << true;
    // The held answer leaves with the ping's in a single write, so nothing is written at once.
    QTest::newRow("merged with the next") << SimulatedFault::MergedAnswers << 1 << 0 << noPoints << version
                                          << versionAnswer + pingAnswer << 1 << false;
    // Count 2 holds both answers until the ping's, giving three answers in one write.
    QTest::newRow("three merged") << SimulatedFault::MergedAnswers << 2 << 0 << noPoints << versionThenSerial
                                  << versionAnswer + serialAnswer + pingAnswer << 1 << false;
    QTest::newRow("delay") << SimulatedFault::Delay << 1 << 40 << noPoints << version
                           << versionAnswer + pingAnswer << 2 << false;
    // The stray byte is a single zero byte and arrives as a write of its own, hence 4 and 3 writes
    // in these rows.
    const QByteArray stray(1, '\0');
    QTest::newRow("stray byte before the second answer")
        << SimulatedFault::StrayByteBefore << 1 << 1 << noPoints << versionThenSerial
        << versionAnswer + stray + serialAnswer + pingAnswer << 4 << true;
    QTest::newRow("stray byte after the first answer")
        << SimulatedFault::StrayByteAfter << 1 << 0 << noPoints << version
        << versionAnswer + stray + pingAnswer << 3 << true;
}

void TestSimFaults::faults()
{
    QFETCH(SimulatedFault, fault);
    QFETCH(int, count);
    QFETCH(int, parameter);
    QFETCH(QList<int>, splitPoints);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, expectedStream);
    QFETCH(int, expectedWrites);
    QFETCH(bool, firstAnsweredAtOnce);

    // Faults and split points are set before any traffic; rows without points pass an empty list.
    m_device->injectFault(fault, count, parameter);
    m_device->setSplitPoints(splitPoints);
    QSignalSpy writes(m_device.get(), &SimulatedVelmora::dataWritten);

    for (qsizetype i = 0; i < requests.size(); ++i) {
        sendAndWaitHeard(requests.at(i));
        // Only checked after the first request: for rows marked true its write must already be
        // signalled when frameReceived is seen, while swallowed, merged or delayed answers leave
        // the spy empty.
        if (i == 0)
            QCOMPARE(!writes.isEmpty(), firstAnsweredAtOnce);
    }
    sendAndWaitHeard(pingFrame);

    // Answers keep their order, so anything unexpected would show up before the ping's answer.
    QCOMPARE(m_host->read(expectedStream.size()).toHex(), expectedStream.toHex());
    // read has collected every expected byte by now, so all writes have been signalled.
    QCOMPARE(writes.count(), expectedWrites);
    // Every injected occurrence must be consumed, e.g. both counts of "three merged".
    QCOMPARE(m_device->pendingFaults(fault), 0);
    // Every frame heard is counted, answered or not.
    QCOMPARE(m_device->totalFrameCount(), int(requests.size()) + 1);
}

void TestSimFaults::hostStream_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("expectedStream");
    QTest::addColumn<QByteArray>("expectedDiscarded");
    QTest::addColumn<int>("expectedBadFrames");

    QTest::newRow("two frames in one write")
        << QByteArrayList{pingFrame + versionFrame} << pingAnswer + versionAnswer << QByteArray() << 0;
    QTest::newRow("frame in three writes")
        << QByteArrayList{hex("4080"), hex("01"), hex("00c1")} << pingAnswer << QByteArray() << 0;
    // Bytes before the frame start come back through bytesDiscarded, not as a frame.
    QTest::newRow("garbage before a frame")
        << QByteArrayList{hex("001122") + pingFrame} << pingAnswer << hex("001122") << 0;
    // The corrupted frame is counted as bad, is not answered, and is not reported as discarded.
    QTest::newRow("bad crc, then a good frame")
        << QByteArrayList{hex("40800100c2") + versionFrame} << versionAnswer << QByteArray() << 1;
    // A header announcing zero length is thrown away as four discarded bytes, and the ping after
    // it is still found.
    QTest::newRow("zero length is no frame")
        << QByteArrayList{hex("40800000") + pingFrame} << pingAnswer << hex("40800000") << 0;
    // A 3000-byte payload still parses as one frame and gets the version answer.
    QTest::newRow("long frame") << QByteArrayList{hostFrame(0x70, QByteArray(3000, 'x'))} << versionAnswer
                                << QByteArray() << 0;
}

void TestSimFaults::hostStream()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, expectedStream);
    QFETCH(QByteArray, expectedDiscarded);
    QFETCH(int, expectedBadFrames);

    QSignalSpy heard(m_device.get(), &SimulatedVelmora::bytesReceived);
    QSignalSpy discarded(m_device.get(), &SimulatedVelmora::bytesDiscarded);
    qsizetype total = 0;
    for (const QByteArray &bytes : std::as_const(writes)) {
        m_host->send(bytes);
        total += bytes.size();
        // One write at a time reaches the device.
        qsizetype arrived = 0;
        // Sums the sizes over all bytesReceived signals so far; the loop ends once the whole write
        // has arrived or a wait times out, and the next write is sent only after that, keeping the
        // device's reads apart.
        while (arrived < total && heard.wait()) {
            arrived = 0;
            for (const QList<QVariant> &arguments : std::as_const(heard))
                arrived += arguments.at(0).toByteArray().size();
        }
        QCOMPARE(arrived, total);
    }
    // The ping's answer comes last, so it proves everything before it has been answered.
    sendAndWaitHeard(pingFrame);

    const QByteArray stream = expectedStream + pingAnswer;
    QCOMPARE(m_host->read(stream.size()).toHex(), stream.toHex());
    QByteArray dropped;
    // Discarded bytes are joined across signals so the order of drops is checked as well.
    for (const QList<QVariant> &arguments : std::as_const(discarded))
        dropped += arguments.at(0).toByteArray();
    QCOMPARE(dropped.toHex(), expectedDiscarded.toHex());
    QCOMPARE(m_device->badFrameCount(), expectedBadFrames);
}

void TestSimFaults::incompleteFrameIsDroppedAfterTheTimeout()
{
    // Only three bytes of a frame are sent; after the timeout they are dropped as one block.
    m_device->setFrameTimeout(30);
    QSignalSpy discarded(m_device.get(), &SimulatedVelmora::bytesDiscarded);
    m_host->send(hex("408001"));
    QVERIFY(discarded.wait());
    QCOMPARE(discarded.at(0).at(0).toByteArray().toHex(), QByteArray("408001"));

    m_host->send(pingFrame);
    QCOMPARE(m_host->readFrame().toHex(), pingAnswer.toHex());
    // The dropped bytes did not count as a frame; only the ping did.
    QCOMPARE(m_device->totalFrameCount(), 1);
}

// The lower bounds below cannot be missed on a slow machine: load only adds time.

void TestSimFaults::delayHoldsTheAnswerBack()
{
    m_device->injectFault(SimulatedFault::Delay, 1, 120);
    QElapsedTimer clock;
    clock.start();
    m_host->send(versionFrame);
    QCOMPARE(m_host->readFrame().toHex(), versionAnswer.toHex());
    // The answer cannot arrive before the 120 the Delay fault was given.
    QVERIFY2(clock.elapsed() >= 120, qPrintable(QString::number(clock.elapsed())));
}

void TestSimFaults::lineRateLimitsWhatTheDeviceHears()
{
    m_device->setLineRate(SimulatedVelmora::lineRate115200);
    const QByteArray longFrame = hostFrame(0x70, QByteArray(2048, 'v')); // 2053 bytes: 178 ms on the wire
    QSignalSpy heard(m_device.get(), &SimulatedVelmora::frameReceived);
    QElapsedTimer clock;
    clock.start();
    m_host->send(longFrame);
    QVERIFY(heard.wait());
    // Integer division rounds down, and the clock starts before the host's write, so the bound can
    // only be under the real time.
    const qint64 wireMs = longFrame.size() * 1000 / SimulatedVelmora::lineRate115200;
    QVERIFY2(clock.elapsed() >= wireMs,
             qPrintable(QStringLiteral("%1 < %2").arg(clock.elapsed()).arg(wireMs)));
    // Pacing delays the frame but must deliver it whole.
    QCOMPARE(heard.at(0).at(0).toByteArray(), longFrame);
}

void TestSimFaults::lineRateLimitsWhatTheDeviceSends()
{
    m_device->setLineRate(SimulatedVelmora::lineRate115200);
    // Memory and packet size are equal, so one packet carries all 1152 bytes.
    m_device->setMemory(QByteArray(1152, 'm'));
    m_device->setPacketSize(1152);
    QSignalSpy writes(m_device.get(), &SimulatedVelmora::dataWritten);
    QElapsedTimer clock;
    clock.start();
    m_host->send(hex("40a00100b8"));
    QCOMPARE(m_host->readFrame().toHex(), QByteArray("40a0000100b4"));
    const QByteArray packet = m_host->readFrame();
    QCOMPARE(FrameBytes::devicePayload(packet), QByteArray(1152, 'm'));
    // Request in, acknowledgement and packet out: 5 + 6 + 1158 bytes.
    const qint64 wireMs = (5 + 6 + 1158) * 1000 / SimulatedVelmora::lineRate115200;
    QVERIFY2(clock.elapsed() >= wireMs,
             qPrintable(QStringLiteral("%1 < %2").arg(clock.elapsed()).arg(wireMs)));
    QByteArray written;
    for (const QList<QVariant> &arguments : std::as_const(writes))
        written += arguments.at(0).toByteArray();
    // The device wrote exactly the acknowledgement and the packet, nothing more.
    QCOMPARE(written, hex("40a0000100b4") + packet);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
