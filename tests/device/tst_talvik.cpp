/*
 * Qt Test checks on the Talvik driver against a simulated device. Each test builds a Driver and
 * may give the device memory, a packet size or a SimulatedFault. It then starts the driver, either
 * plainly or through discovery, and drives talvik. Signals are watched with QSignalSpy or lambdas,
 * along with the frames in link->sent, the frames the device heard, the device's own state, both
 * timers and the captured log. The tests pin down the public meta-object interface and show that
 * one request leaves at a time. Requests made while another is outstanding, or before discovery
 * ends, are queued. The tests also cover the order of signals against answers, and the extraction,
 * erase and timeout paths.
 */
#include "driverfixture.h"

#include <QMetaMethod>

// Needed so SimulatedFault can be a QTest data column in
// answerToNothingAskedLeavesDiscoveryToThePing_data.
Q_DECLARE_METATYPE(SimulatedFault)

class TestTalvik : public QObject
{
    Q_OBJECT

private slots:
    void qmlFacingInterface();
    void constructionDoesNothing();
    void requestBeforeDiscoveryWaits();
    void discoveryFindsTheAdapter();
    void requestsInsideDiscoveryLeaveOneAtATime();
    void downloadAskedBeforeDiscoveryLeavesAfterTheIdentity();
    void answerToNothingAskedLeavesDiscoveryToThePing_data();
    void answerToNothingAskedLeavesDiscoveryToThePing();
    void secondRequestWaitsForTheFirstAnswer();
    void diagnosticSignalsOnTheAnswer();
    void refusedHeadHoldsBackTheQueue();
    void answersEndTheirExchanges();
    void extractionAndErase();
    void extractionTimerExpiresOnce();
    void versionWithoutText();
    void extractionVerdicts_data();
    void extractionVerdicts();
    void extractionAnswersOutsideADownload();
    void eraseAckedThenErased();
    void downloadWithoutVentilations();
    void diagnosticOffDuringADownload();
    void eraseOnlyForTheDumpHandedOut();
};

// Each row gives a method declared by Talvik itself, in declaration order, as its signature, kind,
// parameter names and return type name. The test fails if anything in the class's own signals or
// slots is reordered, renamed or added.
void TestTalvik::qmlFacingInterface()
{
    struct Expected
    {
        QMetaMethod::MethodType type;
        const char *signature;
        QList<QByteArray> names;
        const char *result;
    };
    const QList<Expected> expected{
        {QMetaMethod::Signal, "deviceDiscovered()", {}, "void"},
        {QMetaMethod::Signal, "ventilationsExtracted(const QByteArray*)", {"ventilation"}, "void"},
        {QMetaMethod::Signal, "connectionLost()", {}, "void"},
        {QMetaMethod::Signal, "askToDequeue()", {}, "void"},
        {QMetaMethod::Signal, "enablingDiagnosticModeSent()", {}, "void"},
        {QMetaMethod::Signal, "disablingDiagnosticModeSent()", {}, "void"},
        {QMetaMethod::Signal, "receivedDeviceVersion(QString)", {"versionName"}, "void"},
        {QMetaMethod::Signal, "receivedDeviceSerialNumber(QString)", {"serialNumber"}, "void"},
        {QMetaMethod::Signal, "talvikCommunicationFailed()", {}, "void"},
        {QMetaMethod::Signal, "startUpdate()", {}, "void"},
        {QMetaMethod::Signal, "updateProgress(int)", {"progress"}, "void"},
        {QMetaMethod::Signal, "updateFailed()", {}, "void"},
        {QMetaMethod::Signal, "ventilationsExtractedEnd()", {}, "int"},
        {QMetaMethod::Signal, "updateSuccesful()", {}, "void"},
        {QMetaMethod::Slot, "communicationFailed(int)", {"command"}, "void"},
        {QMetaMethod::Slot, "extractVentilations()", {}, "void"},
        {QMetaMethod::Slot, "updateSetHash(QByteArray)", {"hash"}, "void"},
        {QMetaMethod::Slot, "updateSetSignature(QByteArray)", {"signature"}, "void"},
        {QMetaMethod::Slot, "updateSetFirmware(QByteArray)", {"firmware"}, "void"},
        {QMetaMethod::Slot, "updateRequest()", {}, "void"},
        {QMetaMethod::Slot, "updateSignature()", {}, "void"},
        {QMetaMethod::Slot, "updateHash()", {}, "void"},
        {QMetaMethod::Slot, "updateFirmware()", {}, "void"},
        {QMetaMethod::Slot, "updateExit()", {}, "void"},
        {QMetaMethod::Slot, "updateDevice(QString)", {"path"}, "QString"},
        {QMetaMethod::Slot, "exctractionVentilationDidRespond()", {}, "void"},
        {QMetaMethod::Slot, "sendDiagnosticOn()", {}, "void"},
        {QMetaMethod::Slot, "sendDiagnosticOff()", {}, "void"},
    };
    const QMetaObject &meta = Talvik::staticMetaObject;
    // Methods below methodOffset belong to base classes, so this count is the Talvik-declared
    // methods only and must equal the row count.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected.at(i).signature));
        QCOMPARE(method.methodType(), expected.at(i).type);
        // Every listed signal and slot must be public.
        QCOMPARE(method.access(), QMetaMethod::Public);
        QCOMPARE(method.parameterNames(), expected.at(i).names);
        QCOMPARE(QByteArray(method.typeName()), QByteArray(expected.at(i).result));
    }
    // Equal counts and offsets mean Talvik declares no properties or enumerators of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
}

// The Driver is never started here: construction alone must send nothing, leave both timers
// stopped and stay in Discovering. The extraction timer must already exist as a 30000 ms
// single-shot.
void TestTalvik::constructionDoesNothing()
{
    Driver d;
    QVERIFY(d.extractionTimer());
    QCOMPARE(d.extractionTimer()->interval(), 30000);
    QVERIFY(d.extractionTimer()->isSingleShot());
    QVERIFY(!d.extractionTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    QCOMPARE(d.talvik.getDeviceVersion(), QString());
    QVERIFY(d.link->sent.isEmpty());
    QVERIFY(!d.responseTimer()->isActive());
}

// NoAnswer keeps the discovery PING unanswered, so the machine stays in Discovering. getVersion is
// refused, logs the refusal line and stays queued as one task, while the only frame sent is the
// discovery frame.
void TestTalvik::requestBeforeDiscoveryWaits()
{
    Driver d;
    d.device.injectFault(SimulatedFault::NoAnswer);
    d.start();
    d.talvik.discover();
    LogCapture log;
    d.talvik.getVersion();
    QVERIFY(log.contains(refusalLine));
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    QCOMPARE(d.link->sent, QList<QByteArray>{hex("40800100c1")});
}

void TestTalvik::discoveryFindsTheAdapter()
{
    Driver d;
    d.start();
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    StateMachine::State stateWhenDiscovered = StateMachine::Idle;
    // Records the state at emission, which shows deviceDiscovered fires while still in
    // Discovering, before the move to Idle.
    connect(&d.talvik, &Talvik::deviceDiscovered, this, [&] { stateWhenDiscovered = d.talvik.getState(); });
    LogCapture log;
    d.talvik.discover();
    QVERIFY(discovered.wait(longWait));
    // Discovery sends a single frame and nothing else.
    QCOMPARE(d.heard, QList<QByteArray>{hex("40800100c1")});
    QCOMPARE(stateWhenDiscovered, StateMachine::Discovering);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive());
    QVERIFY(log.contains(talvikTag + "handleCommandReceived command: 2"));
    QVERIFY(log.contains("StateMachine            - Transition from Discovering to Idle"));

    // A periodic PING while idle: back to Idle, no second discovery.
    QVERIFY(d.talvik.isIdle());
    QVERIFY(log.contains(talvikTag + "isIdle : 1"));
    d.talvik.ping();
    // The ping leaves at once from Idle, so the state is AskingForPing until its answer returns it
    // to Idle.
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForPing);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    // Two 0x80 frames are the discovery PING and this one, yet deviceDiscovered is not emitted a
    // second time.
    QCOMPARE(d.device.frameCount(0x80), 2);
    QCOMPARE(discovered.count(), 1);
}

void TestTalvik::requestsInsideDiscoveryLeaveOneAtATime()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(1));
    d.start();
    int queuedInside = -1;
    qsizetype sentInside = -1;
    // All four requests are made while the state is still Discovering, so each is refused and
    // queued: four tasks, four refusal lines and only the PING sent so far.
    connect(&d.talvik, &Talvik::deviceDiscovered, this, [&] {
        d.talvik.getSerialNumber();
        d.talvik.getVersion();
        d.talvik.syncTime();
        d.talvik.extractVentilations();
        queuedInside = d.talvik.getNumberOfTasks();
        sentInside = d.link->sent.size();
    });
    // Runs after the driver's own dequeue on the same signal.
    QList<int> sentPerBatch;
    QList<int> tasksPerBatch;
    connect(d.codec, &SerialPortCommand::dataHasBeenDecoded, this, [&] {
        sentPerBatch << int(d.link->sent.size());
        tasksPerBatch << d.talvik.getNumberOfTasks();
    });
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    LogCapture log;
    d.talvik.discover();
    QVERIFY(extracted.wait(longWait));

    QCOMPARE(queuedInside, 4);
    QCOMPARE(sentInside, 1);
    QCOMPARE(log.count(refusalLine), 4);
    // The queued requests leave in the order they were asked, after the PING.
    QCOMPARE(wireCodes(d.heard.mid(0, 5)), (QList<int>{0x80, 0x75, 0x70, 0x85, 0xa0}));
    // At most one request leaves per decoded batch, the first at the PING answer's own batch.
    QCOMPARE(sentPerBatch.first(), 2);
    QCOMPARE(tasksPerBatch.first(), 3);
    for (int i = 1; i < sentPerBatch.size(); ++i)
        QVERIFY(sentPerBatch.at(i) - sentPerBatch.at(i - 1) <= 1);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    QCOMPARE(d.talvik.getDeviceVersion(), QStringLiteral("2.1.0"));
    QCOMPARE(d.device.clockBytes().size(), 7);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

// The device hears the discovery PING but answers it late; a download is asked for meanwhile.
// The requests made on discovery leave first, so that the dump comes after the serial number.
void TestTalvik::downloadAskedBeforeDiscoveryLeavesAfterTheIdentity()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(1));
    d.device.injectFault(SimulatedFault::HeldAnswers);
    d.start();
    connect(&d.talvik, &Talvik::deviceDiscovered, this, [&] {
        d.talvik.getSerialNumber();
        d.talvik.getVersion();
        d.talvik.syncTime();
    });
    QSignalSpy serialNumbers(&d.talvik, &Talvik::receivedDeviceSerialNumber);
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    qsizetype serialNumbersAtDump = -1;
    connect(&d.talvik, &Talvik::ventilationsExtracted, this,
            [&] { serialNumbersAtDump = serialNumbers.size(); });
    QSignalSpy heard(&d.device, &SimulatedVelmora::frameReceived);
    d.talvik.discover();
    QVERIFY(heard.wait(longWait));
    QCOMPARE(d.device.heldAnswerCount(), 1);
    d.talvik.extractVentilations();
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);

    d.device.releaseHeldAnswers();
    QVERIFY(extracted.wait(longWait));
    QCOMPARE(wireCodes(d.heard.mid(0, 5)), (QList<int>{0x80, 0x75, 0x70, 0x85, 0xa0}));
    QCOMPARE(serialNumbersAtDump, 1);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
}

void TestTalvik::answerToNothingAskedLeavesDiscoveryToThePing_data()
{
    QTest::addColumn<SimulatedFault>("fault");
    QTest::addColumn<int>("answerTo");
    // Left on the line by a program closed while the answer was due, or kept by the adapter.
    QTest::newRow("erase answer waiting at opening") << SimulatedFault::StaleAnswer << 0xd0;
    QTest::newRow("serial number waiting at opening") << SimulatedFault::StaleAnswer << 0x75;
    QTest::newRow("version waiting at opening") << SimulatedFault::StaleAnswer << 0x70;
    QTest::newRow("clock answer waiting at opening") << SimulatedFault::StaleAnswer << 0x85;
    // Arriving once the port is open, before the PING's answer.
    QTest::newRow("erase answer before the PING's") << SimulatedFault::UnaskedAnswer << 0xd0;
    QTest::newRow("serial number before the PING's") << SimulatedFault::UnaskedAnswer << 0x75;
    QTest::newRow("clock answer before the PING's") << SimulatedFault::UnaskedAnswer << 0x85;
}

// Discovery ends only with the answer to its PING: deviceDiscovered() once, and Idle through it.
void TestTalvik::answerToNothingAskedLeavesDiscoveryToThePing()
{
    QFETCH(SimulatedFault, fault);
    QFETCH(int, answerTo);
    Driver d;
    d.device.injectFault(fault, 1, answerTo);
    QSignalSpy written(&d.device, &SimulatedVelmora::dataWritten);
    d.start();
    // With StaleAnswer the device has already written one frame during start(); with UnaskedAnswer
    // nothing has been written yet.
    QCOMPARE(written.size(), fault == SimulatedFault::StaleAnswer ? 1 : 0);

    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    QSignalSpy serialNumbers(&d.talvik, &Talvik::receivedDeviceSerialNumber);
    QSignalSpy versions(&d.talvik, &Talvik::receivedDeviceVersion);
    QSignalSpy erased(&d.talvik, &Talvik::ventilationsExtractedEnd);
    StateMachine::State stateWhenDiscovered = StateMachine::Idle;
    connect(&d.talvik, &Talvik::deviceDiscovered, this, [&] { stateWhenDiscovered = d.talvik.getState(); });
    LogCapture log;
    d.talvik.discover();
    QVERIFY(discovered.wait(longWait));
    QCOMPARE(stateWhenDiscovered, StateMachine::Discovering);
    QCOMPARE(log.count("StateMachine            - Transition from Discovering to Idle"), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive());
    QCOMPARE(serialNumbers.size() + versions.size() + erased.size(), 0);
    QCOMPARE(d.heard, QList<QByteArray>{hex("40800100c1")});
    // What waited at the opening is not even read; what came after it is read and left alone.
    QCOMPARE(log.count(talvikTag + "takeAnswer - answer ignored: nothing asked before discovery"),
             fault == SimulatedFault::StaleAnswer ? 0 : 1);

    // The device answers a request as usual afterwards.
    d.talvik.getVersion();
    QVERIFY(versions.wait(longWait));
    QCOMPARE(discovered.size(), 1);
}

// The serial number request leaves at once; the version request is refused while it is outstanding
// and leaves only after the serial number answer, so the wire shows 0x75 then 0x70.
void TestTalvik::secondRequestWaitsForTheFirstAnswer()
{
    Driver d;
    QVERIFY(d.device.setSerialNumber("12345a678"));
    d.startDiscovered();
    const qsizetype before = d.link->sent.size();
    QSignalSpy serial(&d.talvik, &Talvik::receivedDeviceSerialNumber);
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    LogCapture log;
    bool loggedBeforeSignal = false;
    // Checked inside the slot so the test proves the driver logs the decoded serial number before
    // it emits the signal.
    connect(&d.talvik, &Talvik::receivedDeviceSerialNumber, this, [&] {
        loggedBeforeSignal =
            log.contains(talvikTag + "handleCommandReceivedStr serial number: \"12345a678\"");
    });
    d.talvik.getSerialNumber();
    QCOMPARE(d.link->sent.size(), before + 1);
    d.talvik.getVersion();
    QCOMPARE(d.link->sent.size(), before + 1);
    QVERIFY(log.contains(refusalLine));
    QVERIFY(version.wait(longWait));
    QCOMPARE(serial.count(), 1);
    QCOMPARE(serial.first().first().toString(), QStringLiteral("12345a678"));
    QVERIFY(loggedBeforeSignal);
    QCOMPARE(version.first().first().toString(), QStringLiteral("2.1.0"));
    QCOMPARE(wireCodes(d.link->sent.mid(before)), (QList<int>{0x75, 0x70}));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.responseTimer()->isActive()); // no resend of either follows
}

// The diagnostic frame leaves at once, but enablingDiagnosticModeSent waits for the device's
// answer. By then the device is in diagnostic mode.
void TestTalvik::diagnosticSignalsOnTheAnswer()
{
    Driver d;
    d.startDiscovered();
    QList<QByteArray> sentAtSignal;
    bool modeSetAtSignal = false;
    connect(&d.talvik, &Talvik::enablingDiagnosticModeSent, this, [&] {
        sentAtSignal = d.link->sent;
        modeSetAtSignal = d.device.diagnosticMode();
    });
    QSignalSpy on(&d.talvik, &Talvik::enablingDiagnosticModeSent);
    d.talvik.sendDiagnosticOn();
    QCOMPARE(d.link->sent.last(), hex("40e502000188"));
    QCOMPARE(on.count(), 0); // the device has not answered yet
    QVERIFY(on.wait(longWait));
    QCOMPARE(sentAtSignal.last(), hex("40e502000188"));
    QVERIFY(modeSetAtSignal);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);

    // While busy the frame leaves after the current answer, and the signal follows its own answer.
    d.device.injectFault(SimulatedFault::Delay, 1, 300);
    QSignalSpy off(&d.talvik, &Talvik::disablingDiagnosticModeSent);
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    const qsizetype before = d.link->sent.size();
    d.talvik.sendDiagnosticOff();
    QCOMPARE(d.link->sent.size(), before);
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    // The off signal comes only after the version answer and after the off frame's own answer, by
    // which time the device has left diagnostic mode.
    QVERIFY(off.wait(longWait));
    QCOMPARE(version.count(), 1);
    QCOMPARE(d.link->sent.last(), hex("40e5020000b9"));
    QVERIFY(!d.device.diagnosticMode());
    QCOMPARE(on.count(), 1);
    QCOMPARE(off.count(), 1);
}

// With NoAnswer the update request never completes. The three later requests all queue behind it,
// and each logs the refusal line. updateHash also queues, though the state machine would allow
// that move. Nothing else is sent and the state stays put.
void TestTalvik::refusedHeadHoldsBackTheQueue()
{
    Driver d;
    d.startDiscovered();
    d.device.injectFault(SimulatedFault::NoAnswer);
    d.talvik.updateRequest(); // leaves: AskingForUpdateRequest
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForUpdateRequest);
    const qsizetype before = d.link->sent.size();
    LogCapture log;
    d.talvik.getSerialNumber(); // refused in this state
    d.talvik.updateHash();      // would be allowed, but waits behind the head
    d.talvik.ping();
    QCOMPARE(log.count(refusalLine), 3);
    QCOMPARE(d.link->sent.size(), before);
    QCOMPARE(d.talvik.getNumberOfTasks(), 3);
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForUpdateRequest);
}

// Three requests made in Idle leave one after another as each answer arrives. Their answers emit
// no version or serial-number signal, and the boot version is not stored as the device version.
void TestTalvik::answersEndTheirExchanges()
{
    Driver d;
    d.startDiscovered();
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    QSignalSpy serial(&d.talvik, &Talvik::receivedDeviceSerialNumber);
    d.talvik.getBootVersion();
    d.talvik.syncTime();
    d.talvik.sendDiagnosticOff();
    QTRY_COMPARE_WITH_TIMEOUT(d.heard.size(), 4, longWait);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    QCOMPARE(wireCodes(d.heard), (QList<int>{0x80, 0x71, 0x85, 0xe5}));
    QCOMPARE(d.device.clockBytes().size(), 7);
    QCOMPARE(version.count() + serial.count(), 0);
    QCOMPARE(d.talvik.getDeviceVersion(), QString());
    QVERIFY(!d.responseTimer()->isActive());
}

// The slot reads the dump while the state is already Idle and asks for the erase from inside it.
// The test then checks the whole data, one accept frame per packet, a single erase, empty device
// memory and the extraction timer stopped at the end.
void TestTalvik::extractionAndErase()
{
    Driver d;
    const QByteArray memory = makeDemoMemory(3);
    d.device.setMemory(memory);
    d.device.setPacketSize(64);
    d.startDiscovered();

    QByteArray dump;
    StateMachine::State stateAtDump = StateMachine::Discovering;
    connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&](const QByteArray *ventilation) {
        dump = *ventilation;
        stateAtDump = d.talvik.getState();
        d.talvik.eraseVentilationsOnDevice();
    });
    QSignalSpy end(&d.talvik, &Talvik::ventilationsExtractedEnd);
    LogCapture log;
    d.talvik.extractVentilations();
    QVERIFY(d.extractionTimer()->isActive());
    QVERIFY(log.contains(talvikTag + "Start timer"));
    QVERIFY(end.wait(longWait));
    QCOMPARE(dump, memory);
    QCOMPARE(stateAtDump, StateMachine::Idle);
    // Packets of 64 bytes, rounded up: a 130-byte memory gives (130 + 63) / 64 = 3 packets.
    const int packets = int((memory.size() + 63) / 64);
    QCOMPARE(d.device.frameCount(0xa5), packets);
    for (const QByteArray &frame : std::as_const(d.heard)) {
        if (wireCode(frame) == 0xa5)
            QCOMPARE(frame, hex("40a50200a550"));
    }
    QCOMPARE(d.device.frameCount(0xd0), 1);
    QVERIFY(d.device.memory().isEmpty());
    QVERIFY(!d.extractionTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

// The erase is acknowledged but never completed, so only the extraction timer can end it. Its
// expiry must emit talvikCommunicationFailed once, return to Idle and stop the timer. A later
// exchange must not bring a second failure.
void TestTalvik::extractionTimerExpiresOnce()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(1));
    d.device.setEraseAnswer(true, -1); // "acked", never "erased"
    d.startDiscovered();
    connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&] {
        d.extractionTimer()->setInterval(200); // the 30000 ms are checked on construction
        d.talvik.eraseVentilationsOnDevice();
    });
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    d.talvik.extractVentilations();
    // ErasingVentilations is where the unfinished erase leaves the machine until the timer fires.
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::ErasingVentilations, longWait);
    QVERIFY(failed.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!d.extractionTimer()->isActive());
    // The next exchange goes through without a second failure before its answer.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(failed.count(), 1);
}

// The version payload given to the device yields no text, so both the signal and getDeviceVersion
// report "Unknown".
void TestTalvik::versionWithoutText()
{
    Driver d;
    d.device.setVersionPayload(hex("ffffffff"));
    d.startDiscovered();
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
    QCOMPARE(version.first().first().toString(), QStringLiteral("Unknown"));
    QCOMPARE(d.talvik.getDeviceVersion(), QStringLiteral("Unknown"));

    // The boot version is neither kept nor reported.
    d.device.setBootVersion(QStringLiteral("9.9.9"));
    // The boot version request runs its exchange from AskingForBootVersion back to Idle, but
    // changes neither the stored version nor the signal count.
    d.talvik.getBootVersion();
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForBootVersion);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    QCOMPARE(d.talvik.getDeviceVersion(), QStringLiteral("Unknown"));
    QCOMPARE(version.count(), 1);
    QVERIFY(!d.responseTimer()->isActive());
}

// The two rows expect different verdict sequences: an undamaged two-packet dump gets two accept
// frames, while a damaged second packet gets a reject and, after it is sent again, an accept.
void TestTalvik::extractionVerdicts_data()
{
    const QByteArray accept = hex("40a50200a550");
    const QByteArray reject = hex("40a502007f8f");
    QTest::addColumn<bool>("damageSecondPacket");
    QTest::addColumn<QList<QByteArray>>("verdicts");
    QTest::newRow("two data packets") << false << QList<QByteArray>{accept, accept};
    QTest::newRow("damaged packet rejected and sent again")
        << true << QList<QByteArray>{accept, reject, accept};
}

void TestTalvik::extractionVerdicts()
{
    QFETCH(bool, damageSecondPacket);
    QFETCH(QList<QByteArray>, verdicts);
    Driver d;
    const QByteArray memory = makeDemoMemory(1);
    d.device.setMemory(memory);
    // Half the memory, rounded up, so the dump spans exactly two packets; for 101 bytes, (101 + 1)
    // / 2 = 51.
    d.device.setPacketSize(int(memory.size() + 1) / 2);
    if (damageSecondPacket) {
        // The fault is set while the device handles the first verdict, so it is the second packet
        // that arrives damaged.
        connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
            if (wireCode(frame) == 0xa5 && d.device.frameCount(0xa5) == 1)
                d.device.injectFault(SimulatedFault::DamagedPacket);
        });
    }
    d.startDiscovered();
    QByteArray dump;
    StateMachine::State stateAtDump = StateMachine::Discovering;
    connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&](const QByteArray *ventilation) {
        dump = *ventilation;
        stateAtDump = d.talvik.getState();
    });
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    QSignalSpy failed(&d.talvik, &Talvik::talvikCommunicationFailed);
    d.talvik.extractVentilations();
    QVERIFY(extracted.wait(longWait));
    QCOMPARE(extracted.count(), 1);
    QCOMPARE(dump, memory);
    QCOMPARE(stateAtDump, StateMachine::Idle);
    QList<QByteArray> sentVerdicts;
    for (const QByteArray &frame : std::as_const(d.heard))
        if (wireCode(frame) == 0xa5)
            sentVerdicts << frame;
    QCOMPARE(sentVerdicts, verdicts);
    // A rejected packet is resent within the same download; the extraction request itself is not
    // repeated.
    QCOMPARE(d.device.frameCount(0xa0), 1);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!d.responseTimer()->isActive());
    QVERIFY(d.extractionTimer()->isActive()); // until the erase or the controller ends the download
}

// An extraction acknowledgement, a data packet and an end frame while Idle.
void TestTalvik::extractionAnswersOutsideADownload()
{
    Driver d;
    d.startDiscovered();
    const qsizetype sent = d.link->sent.size();
    d.responseTimer()->start();
    // The acknowledgement still stops the response timer started just before, and the state stays
    // Idle.
    d.codec->decodeData(deviceFrame(0xa0));
    QVERIFY(!d.responseTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);

    d.codec->decodeData(deviceFrame(0xa5, "abc"));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    // No verdict frame is sent for a data packet outside a download.
    QCOMPARE(d.link->sent.size(), sent); // not acknowledged

    // No extraction request has left: the end frame gives no dump and leaves the command in
    // flight alone.
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    d.responseTimer()->start();
    LogCapture log;
    d.codec->decodeData(deviceFrame(0xb0));
    QCOMPARE(extracted.count(), 0);
    QVERIFY(
        log.contains(talvikTag + "handleCommandReceived end of extraction ignored: no download awaits it"));
    // The ignored end frame must not stop the response timer of whatever command is in flight.
    QVERIFY(d.responseTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.link->sent.size(), sent);
}

// The erase is answered twice, "acked" then "erased". Only the second answer ends the download: it
// returns to Idle, emits ventilationsExtractedEnd and stops the extraction timer. The first leaves
// the state in ErasingVentilations with that timer still running and the response timer stopped.
void TestTalvik::eraseAckedThenErased()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(2));
    d.device.setEraseAnswer(true, 300);
    d.startDiscovered();
    connect(&d.talvik, &Talvik::ventilationsExtracted, this, [&] { d.talvik.eraseVentilationsOnDevice(); });
    QSignalSpy end(&d.talvik, &Talvik::ventilationsExtractedEnd);
    // Connected after the driver: sees each erase answer once the driver has handled it.
    struct Seen
    {
        QString answer;
        StateMachine::State state;
        int ends;
        bool extractionTimerRunning;
        bool responseTimerRunning;
    };
    QList<Seen> seen;
    // Connected after the driver, so each snapshot shows the state after the driver has handled
    // that answer.
    connect(d.codec, &SerialPortCommand::commandReceivedStr, this, [&](int command, const QString &text) {
        if (command == 8)
            seen << Seen{text, d.talvik.getState(), int(end.count()), d.extractionTimer()->isActive(),
                         d.responseTimer()->isActive()};
    });
    d.talvik.extractVentilations();
    QVERIFY(end.wait(longWait));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).answer, QStringLiteral("acked"));
    QCOMPARE(seen.at(0).state, StateMachine::ErasingVentilations);
    QCOMPARE(seen.at(0).ends, 0);
    QVERIFY(seen.at(0).extractionTimerRunning);
    QVERIFY(!seen.at(0).responseTimerRunning);
    QCOMPARE(seen.at(1).answer, QStringLiteral("erased"));
    QCOMPARE(seen.at(1).state, StateMachine::Idle);
    QCOMPARE(seen.at(1).ends, 1);
    QVERIFY(!seen.at(1).extractionTimerRunning);
    QCOMPARE(d.device.frameCount(0xd0), 1);
}

// The controller ends a download that held no ventilation: no erase, no end signal.
void TestTalvik::downloadWithoutVentilations()
{
    Driver d;
    d.device.setMemory(QByteArray());
    d.startDiscovered();
    connect(&d.talvik, &Talvik::ventilationsExtracted, this,
            [&] { d.talvik.exctractionVentilationDidRespond(); });
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    QSignalSpy end(&d.talvik, &Talvik::ventilationsExtractedEnd);
    LogCapture log;
    d.talvik.extractVentilations();
    QVERIFY(extracted.wait(longWait));
    QVERIFY(extracted.first().first().value<const QByteArray *>()->isEmpty());
    QVERIFY(log.contains(talvikTag + "exctractionVentilationDidRespond"));
    QVERIFY(!d.extractionTimer()->isActive());
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    // An erase would have reached the device before the PING that follows.
    const int pings = d.device.frameCount(0x80);
    // The follow-up PING proves by ordering that no erase was sent, since an erase would have been
    // heard before it.
    d.talvik.ping();
    QTRY_COMPARE_WITH_TIMEOUT(d.device.frameCount(0x80), pings + 1, longWait);
    QCOMPARE(d.device.frameCount(0xd0), 0);
    QCOMPARE(end.count(), 0);
}

// The off request made during the download is queued. Its frame is not on the link when the dump
// is handed out, and disablingDiagnosticModeSent follows later. Exactly one off frame is ever
// sent.
void TestTalvik::diagnosticOffDuringADownload()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(3));
    d.device.setPacketSize(64);
    d.device.setDiagnosticMode(true);
    d.startDiscovered();
    bool diagnosticSentBeforeTheEnd = true;
    connect(&d.talvik, &Talvik::ventilationsExtracted, this,
            [&] { diagnosticSentBeforeTheEnd = d.link->sent.contains(hex("40e5020000b9")); });
    QSignalSpy off(&d.talvik, &Talvik::disablingDiagnosticModeSent);
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    d.talvik.extractVentilations();
    d.talvik.sendDiagnosticOff();
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    QVERIFY(extracted.wait(longWait));
    QVERIFY(!diagnosticSentBeforeTheEnd);
    QCOMPARE(off.count(), 0);
    QVERIFY(off.wait(longWait));
    QVERIFY(!d.device.diagnosticMode());
    QCOMPARE(d.link->sent.count(hex("40e5020000b9")), 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

// An erase asked for before a download, or while it runs, would clear memory that nobody has
// stored: it is dropped, and the download's own dump decides.
void TestTalvik::eraseOnlyForTheDumpHandedOut()
{
    Driver d;
    const QByteArray memory = makeDemoMemory(2);
    d.device.setMemory(memory);
    d.device.setPacketSize(64);
    d.startDiscovered();
    LogCapture log;
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        if (wireCode(frame) == 0xa5 && d.device.frameCount(0xa5) == 1)
            d.talvik.eraseVentilationsOnDevice();
    });
    QSignalSpy extracted(&d.talvik, &Talvik::ventilationsExtracted);
    d.talvik.getVersion();
    d.talvik.extractVentilations();
    d.talvik.eraseVentilationsOnDevice(); // queued behind the extraction
    QCOMPARE(d.talvik.getNumberOfTasks(), 2);
    QVERIFY(extracted.wait(longWait));
    QCOMPARE(*extracted.first().first().value<const QByteArray *>(), memory);
    QVERIFY(log.contains(talvikTag +
                         "commandBufferDequeue - new download started, earlier erase request dropped"));
    QVERIFY(
        log.contains(talvikTag + "eraseVentilationsOnDevice - download under way, erase request dropped"));

    // The dump is not stored: nothing asks for an erase, and the PING after it finds the
    // memory as it was.
    QCOMPARE(d.talvik.getNumberOfTasks(), 0);
    // With no erase sent, the next PING finds the device memory unchanged.
    d.talvik.ping();
    QTRY_COMPARE_WITH_TIMEOUT(d.device.frameCount(0x80), 2, longWait);
    QCOMPARE(d.device.frameCount(0xd0), 0);
    QCOMPARE(d.device.memory(), memory);

    // Once handed out, the dump may be erased.
    d.talvik.eraseVentilationsOnDevice();
    QTRY_VERIFY_WITH_TIMEOUT(d.device.memory().isEmpty(), longWait);
}

QTEST_GUILESS_MAIN(TestTalvik)
#include "tst_talvik.moc"
