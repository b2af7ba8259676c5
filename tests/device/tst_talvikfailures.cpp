#include "driverfixture.h"

using Request = void (Talvik::*)();
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(SimulatedFault)

class TestTalvikFailures : public QObject
{
    Q_OBJECT

private slots:
    void failureAfterResend_data();
    void failureAfterResend();
    void refusalsOnTheLine();
    void noAnswerAfterResend_data();
    void noAnswerAfterResend();
    void droppedUpdateEndsTheUpdate();
    void refusedDownloadFailsOnce_data();
    void refusedDownloadFailsOnce();
    void lostModeRequestIsAFailure_data();
    void lostModeRequestIsAFailure();
    void extractionTimerWhileTheDeviceIsAway();
    void badAnswerToTheDiscoveryPing_data();
    void badAnswerToTheDiscoveryPing();
    void reconnectsWhileNothingAnswers();
    void rediscoveryAfterUnplugMidExchange();
    void vanishedPortEndsTheDownloadAtOnce_data();
    void vanishedPortEndsTheDownloadAtOnce();
    void nothingAfterClose();
};

void TestTalvikFailures::failureAfterResend_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("update");
    for (int command : {1, 2, 3, 4, 5, 8, 9, 10, 17, 18})
        QTest::addRow("%d", command) << command << false;
    for (int command : {11, 12, 13, 15, 16})
        QTest::addRow("update %d", command) << command << true;
}

void TestTalvikFailures::failureAfterResend()
{
    QFETCH(int, command);
    QFETCH(bool, update);
    Driver d;
    d.startDiscovered();
    d.device.injectFault(SimulatedFault::NoAnswer);
    d.talvik.getVersion();
    d.talvik.ping(); // waits behind
    QSignalSpy general(&d.talvik, &Talvik::talvikCommunicationFailed);
    QSignalSpy updateFailed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    d.talvik.communicationFailed(command);
    QCOMPARE(general.count(), update ? 0 : 1);
    QCOMPARE(updateFailed.count(), update ? 1 : 0);
    QCOMPARE(lost.count(), 0);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
}

void TestTalvikFailures::refusalsOnTheLine()
{
    Driver d;
    d.startDiscovered();
    QSignalSpy general(&d.talvik, &Talvik::talvikCommunicationFailed);
    QSignalSpy updateFailed(&d.talvik, &Talvik::updateFailed);
    d.device.injectFault(SimulatedFault::Refusal, 2);
    d.talvik.getVersion();
    QVERIFY(general.wait(longWait));
    QCOMPARE(d.device.frameCount(0x70), 2);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);

    d.device.injectFault(SimulatedFault::Refusal, 2);
    d.talvik.updateRequest();
    QVERIFY(updateFailed.wait(longWait));
    QCOMPARE(d.device.frameCount(0x10), 2);
    QCOMPARE(general.count(), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive());
}

void TestTalvikFailures::noAnswerAfterResend_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("failures"); // talvikCommunicationFailed()
    QTest::newRow("version") << &Talvik::getVersion << 0x70 << false << 0;
    QTest::newRow("serial number") << &Talvik::getSerialNumber << 0x75 << false << 0;
    QTest::newRow("boot version") << &Talvik::getBootVersion << 0x71 << false << 0;
    QTest::newRow("clock") << &Talvik::syncTime << 0x85 << false << 0;
    QTest::newRow("extraction") << &Talvik::extractVentilations << 0xa0 << false << 0;
    QTest::newRow("erase") << &Talvik::eraseVentilationsOnDevice << 0xd0 << false << 0;
    // The mode has not changed: that is told, not only the lost device.
    QTest::newRow("diagnostic on") << &Talvik::sendDiagnosticOn << 0xe5 << false << 1;
    QTest::newRow("diagnostic off") << &Talvik::sendDiagnosticOff << 0xe5 << false << 1;
    QTest::newRow("update request") << &Talvik::updateRequest << 0x10 << true << 0;
    QTest::newRow("update hash") << &Talvik::updateHash << 0x20 << true << 0;
    QTest::newRow("update signature") << &Talvik::updateSignature << 0x15 << true << 0;
    QTest::newRow("update firmware") << &Talvik::updateFirmware << 0x40 << true << 0;
    QTest::newRow("update exit") << &Talvik::updateExit << 0x45 << true << 0;
}

// The two response-timer expiries are run at once; the real timer has its own test.
void TestTalvikFailures::noAnswerAfterResend()
{
    QFETCH(Request, request);
    QFETCH(int, code);
    QFETCH(bool, update);
    QFETCH(int, failures);
    Driver d;
    d.startDiscovered();
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    d.talvik.updateSetFirmware(QByteArray(3000, 'x'));

    d.device.injectFault(SimulatedFault::NoAnswer, 2); // the request and its resend
    (d.talvik.*request)();
    QCOMPARE(wireCode(d.link->sent.last()), code);
    // A request behind it is dropped by the re-connection; a firmware packet and the exit
    // would let it leave at once.
    const StateMachine::State state = d.talvik.getState();
    const bool holdsBack = state != StateMachine::Idle && state != StateMachine::AskingForUpdateFirmware;
    if (holdsBack) {
        d.talvik.ping();
        QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    }

    QSignalSpy general(&d.talvik, &Talvik::talvikCommunicationFailed);
    QSignalSpy updateFailed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    const qsizetype before = d.link->sent.size();
    d.handler->timeout();
    QCOMPARE(d.link->sent.size(), before + 1); // the resend
    QCOMPARE(lost.count(), 0);
    LogCapture log;
    d.handler->timeout();

    QCOMPARE(updateFailed.count(), update ? 1 : 0);
    QCOMPARE(general.count(), failures);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    QCOMPARE(d.talvik.getDeviceVersion(), QString());
    QCOMPARE(d.link->sent.last(), hex("40800100c1"));
    QCOMPARE(log.startingWith(talvikTag),
             (QStringList{talvikTag + "handleDeviceDidNotRespond", talvikTag + "handleReinit"}));
    QVERIFY(d.responseTimer()->isActive());
    // The device is found again on the reopened port.
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(d.device.frameCount(code), code == 0x70 ? 3 : 2);
}

void TestTalvikFailures::droppedUpdateEndsTheUpdate()
{
    Driver d;
    d.device.injectFault(SimulatedFault::NoAnswer, 3);
    d.start();
    d.talvik.discover();
    d.talvik.getVersion();
    QSignalSpy updateFailed(&d.talvik, &Talvik::updateFailed);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    d.handler->timeout(); // the PING is not resent
    QCOMPARE(lost.count(), 1);
    QCOMPARE(updateFailed.count(), 0);

    // An update started while no device answers is ended by the re-connection that drops it.
    d.talvik.updateRequest();
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    d.handler->timeout();
    QCOMPARE(lost.count(), 2);
    QCOMPARE(updateFailed.count(), 1);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
}

void TestTalvikFailures::refusedDownloadFailsOnce_data()
{
    QTest::addColumn<int>("refusedCode");
    QTest::newRow("extraction request") << 0xa0;
    QTest::newRow("erase") << 0xd0;
}

// A download refused after the resend is reported once: its timer does not report it again.
void TestTalvikFailures::refusedDownloadFailsOnce()
{
    QFETCH(int, refusedCode);
    Driver d;
    d.device.setMemory(makeDemoMemory(1));
    d.startDiscovered();
    d.extractionTimer()->setInterval(300); // the 30000 ms are checked on construction
    connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&] {
        if (refusedCode == 0xd0)
            d.device.injectFault(SimulatedFault::Refusal, 2);
        d.talvik.eraseVentilationsOnDevice();
    });
    if (refusedCode == 0xa0)
        d.device.injectFault(SimulatedFault::Refusal, 2);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    QSignalSpy end(&d.talvik, &Talvik::ventilationsExtractedEnd);
    d.talvik.extractVentilations();
    QVERIFY(failed.wait(longWait));
    QCOMPARE(d.device.frameCount(refusedCode), 2);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.extractionTimer()->isActive());

    // The next answer is held back beyond the timer's period: a second report would come first.
    d.device.injectFault(SimulatedFault::Delay, 1, 2 * d.extractionTimer()->interval());
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(end.count(), 0);
}

void TestTalvikFailures::lostModeRequestIsAFailure_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("dropped"); // dropped at a re-connection, else refused after the resend
    QTest::newRow("on refused") << &Talvik::sendDiagnosticOn << false;
    QTest::newRow("off refused") << &Talvik::sendDiagnosticOff << false;
    QTest::newRow("on dropped") << &Talvik::sendDiagnosticOn << true;
    QTest::newRow("off dropped") << &Talvik::sendDiagnosticOff << true;
}

// A mode request that does not reach the device, or that it refuses, is a failed operation
// and is never reported as sent.
void TestTalvikFailures::lostModeRequestIsAFailure()
{
    QFETCH(Request, request);
    QFETCH(bool, dropped);
    Driver d;
    d.startDiscovered();
    QSignalSpy on(&d.talvik, &Talvik::enablingDiagnosticModeSent);
    QSignalSpy off(&d.talvik, &Talvik::disablingDiagnosticModeSent);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    if (dropped) {
        // The device has gone quiet: the PING and the re-connection's PING get no answer.
        d.device.injectFault(SimulatedFault::NoAnswer, 2);
        d.talvik.ping();
        d.handler->timeout(); // a PING is not resent: re-connection
        QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
        (d.talvik.*request)();
        QCOMPARE(d.talvik.getNumberOfTasks(), 1); // waits for the device
        QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
        d.handler->timeout(); // the next re-connection empties the queue
        QCOMPARE(d.talvik.getNumberOfTasks(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(discovered.wait(longWait));
    } else {
        d.device.injectFault(SimulatedFault::Refusal, 2);
        (d.talvik.*request)();
        QVERIFY(failed.wait(longWait));
    }
    // A report of the mode request would come before the answer to the next request.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(on.count() + off.count(), 0);
    QCOMPARE(d.device.frameCount(0xe5), dropped ? 0 : 2);
}

void TestTalvikFailures::extractionTimerWhileTheDeviceIsAway()
{
    Driver d;
    d.startDiscovered();
    d.extractionTimer()->setInterval(300);
    d.device.injectFault(SimulatedFault::NoAnswer, 3); // the request, its resend, the next PING
    d.talvik.extractVentilations();
    d.handler->timeout();
    d.handler->timeout(); // no answer after the resend: re-connection
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);

    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    QVERIFY(failed.wait(longWait));
    // The download is reported failed, and the device is still being looked for.
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
    QVERIFY(!d.talvik.isIdle());
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    d.handler->timeout();
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

void TestTalvikFailures::badAnswerToTheDiscoveryPing_data()
{
    QTest::addColumn<SimulatedFault>("fault");
    QTest::newRow("bad crc") << SimulatedFault::BadCrc;
    QTest::newRow("refusal") << SimulatedFault::Refusal;
}

// The device is not found by a bad answer: it is looked for again at once, and found.
void TestTalvikFailures::badAnswerToTheDiscoveryPing()
{
    QFETCH(SimulatedFault, fault);
    Driver d;
    d.device.injectFault(fault);
    d.start();
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    d.talvik.discover();
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(d.heard, (QList<QByteArray>(2, hex("40800100c1"))));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

void TestTalvikFailures::reconnectsWhileNothingAnswers()
{
    Driver d;
    d.device.injectFault(SimulatedFault::NoAnswer, 1000);
    d.start();
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QList<qsizetype> pingsAtLoss;
    connect(&d.talvik, &Talvik::connectionLost, this, [&] { pingsAtLoss << d.heard.size(); });
    d.talvik.discover();
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() >= 2, 20000);
    // Two cycles of one unanswered PING each, no resend.
    QCOMPARE(pingsAtLoss.mid(0, 2), (QList<qsizetype>{1, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(d.heard.size(), 3, longWait);
    QCOMPARE(d.heard, (QList<QByteArray>(3, hex("40800100c1"))));
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
}

void TestTalvikFailures::rediscoveryAfterUnplugMidExchange()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(3));
    d.device.setPacketSize(64);
    d.startDiscovered();
    // The second data packet is cut short after three bytes by an unplug; the device is
    // plugged in again once the first re-connection has found no adapter.
    const QByteArray cutPacket = hex("40a500");
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        if (wireCode(frame) == 0xa5 && d.device.frameCount(0xa5) == 1)
            d.device.injectFault(SimulatedFault::CutShort, 1, 3);
    });
    connect(d.link, &SerialPortCommunication::dataReceived, this, [&](const QByteArray &data) {
        if (data.endsWith(cutPacket) && d.device.isPluggedIn())
            d.device.unplug();
    });
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    LogCapture log;

    d.talvik.extractVentilations();
    // The vanished port is a lost connection at once: the adapter is looked for again, and the
    // extraction is not restarted into the vanished port.
    QVERIFY(lost.wait(longWait));
    const QString noAdapter = QStringLiteral("SerialPortCommunication - Port  not opened");
    QVERIFY(log.contains(noAdapter));
    QCOMPARE(d.link->sent.count(hex("40a00100b8")), 1);
    // A port left open on the vanished device would report its error at every turn of the event loop.
    QVERIFY2(
        log.startingWith(QStringLiteral("SerialPortCommunication - Port error: ")).size() <= 1,
        qPrintable(log.startingWith(QStringLiteral("SerialPortCommunication - Port error: ")).join('\n')));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(discovered.count(), 0);
    d.device.plugIn();

    QVERIFY(discovered.wait(longWait));
    QVERIFY(lost.count() >= 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.heard.last(), hex("40800100c1"));
    // And the device answers requests again.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
}

enum class PulledOut { FirstPacket, EraseAnswer };
Q_DECLARE_METATYPE(PulledOut)

void TestTalvikFailures::vanishedPortEndsTheDownloadAtOnce_data()
{
    QTest::addColumn<PulledOut>("pulledOut");
    // No response timer runs there: the device's acceptance of the download has stopped it.
    QTest::newRow("during the first data packet") << PulledOut::FirstPacket;
    QTest::newRow("while the erase is awaited") << PulledOut::EraseAnswer;
}

// A device pulled out during a download: the connection is lost at once, the download fails
// once, and the next device is found without waiting for the download's timer.
void TestTalvikFailures::vanishedPortEndsTheDownloadAtOnce()
{
    QFETCH(PulledOut, pulledOut);
    Driver d;
    d.device.setMemory(makeDemoMemory(3));
    d.device.setPacketSize(64);
    d.startDiscovered();
    if (pulledOut == PulledOut::FirstPacket) {
        // The first data packet is cut short after three bytes, and the device pulled out once
        // they have arrived.
        connect(&d.device, &SimulatedVelmora::answerSent, this, [&](const QByteArray &frame) {
            if (wireCode(frame) == 0xa0)
                d.device.injectFault(SimulatedFault::CutShort, 1, 3);
        });
        connect(d.link, &SerialPortCommunication::dataReceived, this, [&](const QByteArray &data) {
            if (data.endsWith(hex("40a500")) && d.device.isPluggedIn())
                d.device.unplug();
        });
    } else {
        // The dump is handed out; the device is pulled out as its erase request arrives.
        connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&] {
            d.device.injectFault(SimulatedFault::Unplug);
            d.talvik.eraseVentilationsOnDevice();
        });
    }
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    QSignalSpy erased(&d.talvik, &Talvik::ventilationsExtractedEnd);
    LogCapture log;

    d.talvik.extractVentilations();
    const qsizetype sentBefore = d.link->sent.size();
    QVERIFY(lost.wait(longWait));
    QCOMPARE(failed.size(), 1);
    QVERIFY(!d.extractionTimer()->isActive());
    QVERIFY(log.contains(talvikTag + "handlePortLost"));
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
    // Nothing was sent again into the vanished port before the re-connection's PING.
    QCOMPARE(d.link->sent.last(), hex("40800100c1"));
    QCOMPARE(d.link->sent.mid(sentBefore).count(hex("40a00100b8")), 0);

    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    QVERIFY(d.device.plugIn());
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(erased.size(), 0);
}

void TestTalvikFailures::nothingAfterClose()
{
    Driver d;
    d.startDiscovered();
    d.device.injectFault(SimulatedFault::NoAnswer);
    d.talvik.extractVentilations();
    QVERIFY(d.extractionTimer()->isActive());
    d.talvik.getVersion();
    {
        LogCapture log;
        d.talvik.close();
        QCOMPARE(log.startingWith(talvikTag), QStringList{talvikTag + "Close"});
    }
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    QVERIFY(!d.extractionTimer()->isActive());

    QSignalSpy any(&d.talvik, &Talvik::enablingDiagnosticModeSent);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    LogCapture log;
    d.talvik.getVersion();
    d.talvik.ping();
    d.talvik.extractVentilations();
    d.talvik.sendDiagnosticOn();
    d.talvik.updateExit();
    d.talvik.discover();
    d.talvik.communicationFailed(1);
    d.talvik.init(QString());
    QVERIFY(!d.talvik.isIdle());
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    // The driver's own handler of the timer runs before the spy's.
    QSignalSpy expired(d.extractionTimer(), &QTimer::timeout);
    d.extractionTimer()->setInterval(10);
    d.extractionTimer()->start();
    QVERIFY(expired.wait(longWait));
    QCOMPARE(failed.count(), 0);
    d.talvik.close();
    QCOMPARE(log.lines(), QStringList{talvikTag + "Close"});
    QCOMPARE(any.count(), 0);
}

QTEST_GUILESS_MAIN(TestTalvikFailures)
#include "tst_talvikfailures.moc"
