#include "demomemory.h"
#include "deviceframes.h"
#include "logcapture.h"
#include "observedlink.h"
#include "simulatedvelmora.h"
#include "talvik.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

using Request = void (Talvik::*)();
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(SimulatedFault)

namespace {
const QString talvikTag = QStringLiteral("Talvik                  - ");
const QString refusalLine =
    QStringLiteral("CommandBuffer           - StateMachine not ready, wait for next dequeue");
constexpr int longWait = 15000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

int wireCode(const QByteArray &frame)
{
    return frame.size() > 1 ? quint8(frame.at(1)) : -1;
}

QList<int> wireCodes(const QList<QByteArray> &frames)
{
    QList<int> codes;
    for (const QByteArray &frame : frames)
        codes << wireCode(frame);
    return codes;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

// The driver on its four real link objects, talking through a pseudo-terminal to the
// simulated device. The adapter search lists the device while it is plugged in.
struct Driver
{
    Driver()
    {
        QObject::connect(&device, &SimulatedVelmora::pluggedIn,
                         [this](const QString &portName) { link->offerAdapter(portName); });
        QObject::connect(&device, &SimulatedVelmora::unplugged, [this] { link->offerAdapter(QString()); });
        QObject::connect(&device, &SimulatedVelmora::frameReceived,
                         [this](const QByteArray &frame) { heard << frame; });
    }
    ~Driver()
    {
        QObject::disconnect(&device, nullptr, nullptr, nullptr); // the link is deleted first
        talvik.close();
    }

    // Plugs the device in and initialises the driver, which finds it by the adapter search.
    void start()
    {
        QVERIFY(device.start());
        talvik.init(QString());
    }
    // Start and discovery: the device answers the first PING.
    void startDiscovered()
    {
        start();
        QSignalSpy discovered(&talvik, &Talvik::deviceDiscovered);
        talvik.discover();
        QVERIFY(discovered.wait(longWait));
        QCOMPARE(talvik.getState(), StateMachine::Idle);
    }
    QTimer *extractionTimer() const { return talvik.findChild<QTimer *>(); }
    QTimer *responseTimer() const { return handler->findChild<QTimer *>(); }

    SimulatedVelmora device;
    QList<QByteArray> heard; // host frames as the device got them
    ObservedLink *link = new ObservedLink;
    SerialPortCommand *codec = new SerialPortCommand;
    CommandHandler *handler = new CommandHandler;
    StateMachine *machine = new StateMachine;
    Talvik talvik{nullptr, machine, handler, codec, link};
};

class TestTalvik : public QObject
{
    Q_OBJECT

private slots:
    void qmlFacingInterface();
    void constructionDoesNothing();
    void requestBeforeDiscoveryWaits();
    void discoveryFindsTheAdapter();
    void requestsInsideDiscoveryLeaveOneAtATime();
    void secondRequestWaitsForTheFirstAnswer();
    void diagnosticSignalsAfterQueueing();
    void refusedHeadHoldsBackTheQueue();
    void answersEndTheirExchanges();
    void failureAfterResend_data();
    void failureAfterResend();
    void refusalsOnTheLine();
    void noAnswerAfterResend_data();
    void noAnswerAfterResend();
    void droppedUpdateEndsTheUpdate();
    void extractionAndErase();
    void extractionTimerExpiresOnce();
    void extractionTimerWhileTheDeviceIsAway();
    void badAnswerToTheDiscoveryPing_data();
    void badAnswerToTheDiscoveryPing();
    void reconnectsWhileNothingAnswers();
    void rediscoveryAfterUnplugMidExchange();
    void nothingAfterClose();
};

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
    QCOMPARE(meta.methodCount() - meta.methodOffset(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected.at(i).signature));
        QCOMPARE(method.methodType(), expected.at(i).type);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QCOMPARE(method.parameterNames(), expected.at(i).names);
        QCOMPARE(QByteArray(method.typeName()), QByteArray(expected.at(i).result));
    }
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
}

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
    connect(&d.talvik, &Talvik::deviceDiscovered, this, [&] { stateWhenDiscovered = d.talvik.getState(); });
    LogCapture log;
    d.talvik.discover();
    QVERIFY(discovered.wait(longWait));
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
    QCOMPARE(d.talvik.getState(), StateMachine::AskingForPing);
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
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

void TestTalvik::secondRequestWaitsForTheFirstAnswer()
{
    Driver d;
    QVERIFY(d.device.setSerialNumber("12345a678"));
    d.startDiscovered();
    const qsizetype before = d.link->sent.size();
    QSignalSpy serial(&d.talvik, &Talvik::receivedDeviceSerialNumber);
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    LogCapture log;
    d.talvik.getSerialNumber();
    QCOMPARE(d.link->sent.size(), before + 1);
    d.talvik.getVersion();
    QCOMPARE(d.link->sent.size(), before + 1);
    QVERIFY(log.contains(refusalLine));
    QVERIFY(version.wait(longWait));
    QCOMPARE(serial.count(), 1);
    QCOMPARE(serial.first().first().toString(), QStringLiteral("12345a678"));
    QVERIFY(log.contains(talvikTag + "handleCommandReceivedStr serial number: \"12345a678\""));
    QCOMPARE(version.first().first().toString(), QStringLiteral("2.1.0"));
    QCOMPARE(wireCodes(d.link->sent.mid(before)), (QList<int>{0x75, 0x70}));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
}

void TestTalvik::diagnosticSignalsAfterQueueing()
{
    Driver d;
    d.startDiscovered();
    QList<QByteArray> sentAtSignal;
    connect(&d.talvik, &Talvik::enablingDiagnosticModeSent, this, [&] { sentAtSignal = d.link->sent; });
    d.talvik.sendDiagnosticOn();
    QCOMPARE(sentAtSignal.last(), hex("40e502000188"));
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::Idle, longWait);
    QVERIFY(d.device.diagnosticMode());

    // While busy the signal comes at once and the frame after the current answer.
    d.device.injectFault(SimulatedFault::Delay, 1, 300);
    QSignalSpy off(&d.talvik, &Talvik::disablingDiagnosticModeSent);
    d.talvik.getVersion();
    const qsizetype before = d.link->sent.size();
    d.talvik.sendDiagnosticOff();
    QCOMPARE(off.count(), 1);
    QCOMPARE(d.link->sent.size(), before);
    QCOMPARE(d.talvik.getNumberOfTasks(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(d.link->sent.size(), before + 1, longWait);
    QCOMPARE(d.link->sent.last(), hex("40e5020000b9"));
    QTRY_VERIFY_WITH_TIMEOUT(!d.device.diagnosticMode(), longWait);
}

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

void TestTalvik::failureAfterResend_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("update");
    for (int command : {1, 2, 3, 4, 5, 8, 9, 10, 17, 18})
        QTest::addRow("%d", command) << command << false;
    for (int command : {11, 12, 13, 15, 16})
        QTest::addRow("update %d", command) << command << true;
}

void TestTalvik::failureAfterResend()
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

void TestTalvik::refusalsOnTheLine()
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

void TestTalvik::noAnswerAfterResend_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("update");
    QTest::newRow("version") << &Talvik::getVersion << 0x70 << false;
    QTest::newRow("serial number") << &Talvik::getSerialNumber << 0x75 << false;
    QTest::newRow("boot version") << &Talvik::getBootVersion << 0x71 << false;
    QTest::newRow("clock") << &Talvik::syncTime << 0x85 << false;
    QTest::newRow("extraction") << &Talvik::extractVentilations << 0xa0 << false;
    QTest::newRow("erase") << &Talvik::eraseVentilationsOnDevice << 0xd0 << false;
    QTest::newRow("diagnostic on") << &Talvik::sendDiagnosticOn << 0xe5 << false;
    QTest::newRow("diagnostic off") << &Talvik::sendDiagnosticOff << 0xe5 << false;
    QTest::newRow("update request") << &Talvik::updateRequest << 0x10 << true;
    QTest::newRow("update hash") << &Talvik::updateHash << 0x20 << true;
    QTest::newRow("update signature") << &Talvik::updateSignature << 0x15 << true;
    QTest::newRow("update firmware") << &Talvik::updateFirmware << 0x40 << true;
    QTest::newRow("update exit") << &Talvik::updateExit << 0x45 << true;
}

// The two response-timer expiries are run at once; the real timer has its own test.
void TestTalvik::noAnswerAfterResend()
{
    QFETCH(Request, request);
    QFETCH(int, code);
    QFETCH(bool, update);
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
    QCOMPARE(general.count(), 0);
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

void TestTalvik::droppedUpdateEndsTheUpdate()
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
    QTRY_COMPARE_WITH_TIMEOUT(d.talvik.getState(), StateMachine::ErasingVentilations, longWait);
    QVERIFY(failed.wait(longWait));
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QVERIFY(!failed.wait(1000));
    QCOMPARE(failed.count(), 1);
}

void TestTalvik::extractionTimerWhileTheDeviceIsAway()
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

void TestTalvik::badAnswerToTheDiscoveryPing_data()
{
    QTest::addColumn<SimulatedFault>("fault");
    QTest::newRow("bad crc") << SimulatedFault::BadCrc;
    QTest::newRow("refusal") << SimulatedFault::Refusal;
}

// The device is not found by a bad answer: it is looked for again at once, and found.
void TestTalvik::badAnswerToTheDiscoveryPing()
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

void TestTalvik::reconnectsWhileNothingAnswers()
{
    Driver d;
    d.device.injectFault(SimulatedFault::NoAnswer, 1000);
    d.start();
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QElapsedTimer clock;
    clock.start();
    d.talvik.discover();
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() >= 2, 20000);
    // Two cycles of one unanswered PING each, no resend.
    QVERIFY(clock.elapsed() >= 5000);
    QTRY_COMPARE_WITH_TIMEOUT(d.heard.size(), 3, longWait);
    QCOMPARE(d.heard, (QList<QByteArray>(3, hex("40800100c1"))));
    QCOMPARE(d.talvik.getState(), StateMachine::Discovering);
}

void TestTalvik::rediscoveryAfterUnplugMidExchange()
{
    Driver d;
    d.device.setMemory(makeDemoMemory(3));
    d.device.setPacketSize(64);
    d.startDiscovered();
    // The second data packet is cut short after three bytes by an unplug; the device is
    // plugged in again 7 s later, after the first re-connection has found no adapter.
    const QByteArray cutPacket = hex("40a500");
    connect(&d.device, &SimulatedVelmora::frameReceived, this, [&](const QByteArray &frame) {
        if (wireCode(frame) == 0xa5 && d.device.frameCount(0xa5) == 1)
            d.device.injectFault(SimulatedFault::CutShort, 1, 3);
    });
    connect(d.link, &SerialPortCommunication::dataReceived, this, [&](const QByteArray &data) {
        if (data.endsWith(cutPacket) && d.device.isPluggedIn()) {
            d.device.unplug();
            QTimer::singleShot(7000, &d.device, [&] { d.device.plugIn(); });
        }
    });
    QSignalSpy lost(&d.talvik, &Talvik::connectionLost);
    QSignalSpy discovered(&d.talvik, &Talvik::deviceDiscovered);
    QSignalSpy pluggedIn(&d.device, &SimulatedVelmora::pluggedIn);

    d.talvik.extractVentilations();
    // The supervisor restarts the extraction into the vanished port, then re-connects.
    const QByteArray restart = hex("40a00100b8");
    QTRY_COMPARE_WITH_TIMEOUT(d.link->sent.count(restart), 2, longWait); // the request, then the restart
    QElapsedTimer wall;
    wall.start();
    const double cpuAtRestart = cpuSeconds();
    QVERIFY(pluggedIn.wait(longWait));
    const double cpuAway = cpuSeconds() - cpuAtRestart;
    const double wallAway = double(wall.elapsed()) / 1000.0;
    // A busy loop on the vanished port would take about all of it.
    QVERIFY2(cpuAway < 0.5 * wallAway,
             qPrintable(QStringLiteral("%1 s CPU in %2 s away").arg(cpuAway).arg(wallAway)));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(discovered.count(), 0);

    QVERIFY(discovered.wait(longWait));
    QVERIFY(lost.count() >= 1);
    QCOMPARE(d.talvik.getState(), StateMachine::Idle);
    QCOMPARE(d.heard.last(), hex("40800100c1"));
    // And the device answers requests again.
    QSignalSpy version(&d.talvik, &Talvik::receivedDeviceVersion);
    d.talvik.getVersion();
    QVERIFY(version.wait(longWait));
}

void TestTalvik::nothingAfterClose()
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
    d.extractionTimer()->setInterval(10);
    d.extractionTimer()->start();
    QVERIFY(!failed.wait(300));
    d.talvik.close();
    QCOMPARE(log.lines(), QStringList{talvikTag + "Close"});
    QCOMPARE(any.count(), 0);
}

QTEST_GUILESS_MAIN(TestTalvik)
#include "tst_talvik.moc"
