/*
 * Drives CommandHandler directly on a real SerialPortCommand whose link records sent frames. Each
 * test feeds it error codes, timeouts and received-answer calls, then checks what is resent, which
 * signal reports the failure, the command code it carries, and the log lines. The retry table sets
 * the main rule. A command gets one resend and the next error ends it: error 0 reports
 * deviceDidNotRespond and other codes report communicationWithDeviceFailedToManyTimes. A ping gets
 * no resend at all. The last test runs the real timer against the simulated device over a
 * pseudo-terminal.
 */
#include "command.h"
#include "command_handler.h"
#include "deviceframes.h"
#include "logcapture.h"
#include "observedlink.h"
#include "simulatedvelmora.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// The handler logs with two paddings. The wider one prefixes the per-error lines, and the narrower
// one prefixes the rest.
const QString tag = QStringLiteral("CommandHandler          - ");
const QString wideTag = QStringLiteral("CommandHandler              - ");

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
} // namespace

// The real codec on a recording link; no port is needed to see what is sent.
struct Supervised
{
    // The codec needs its link before the handler can send through it, so the link is set up
    // first.
    Supervised()
    {
        codec.init(&link);
        handler.init(&codec);
    }
    // The handler's only QTimer child is its response timer.
    QTimer *timer() const { return handler.findChild<QTimer *>(); }

    ObservedLink link;
    SerialPortCommand codec;
    CommandHandler handler;
    QSignalSpy noAnswer{&handler, &CommandHandler::deviceDidNotRespond};
    QSignalSpy failed{&handler, &CommandHandler::communicationWithDeviceFailedToManyTimes};
};

class TestCommandHandler : public QObject
{
    Q_OBJECT

private slots:
    void freshTimer();
    void retryTable_data();
    void retryTable();
    void commandWithoutRow_data();
    void commandWithoutRow();
    void logLinesOfAnUnansweredCommand();
    void unknownErrorCodeAfterTheResend();
    void answerRestoresTheBudget();
    void newCommandGetsAFreshBudget();
    void receivedWithoutTimerOnlyLogs();
    void codecErrorsReachTheSupervisor_data();
    void codecErrorsReachTheSupervisor();
    void unansweredVersionOnTheRealTimer();
};

void TestCommandHandler::freshTimer()
{
    CommandHandler handler;
    auto *timer = handler.findChild<QTimer *>();
    QVERIFY(timer);
    // The response timer repeats every 3000 ms and stays idle until a command is sent.
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(!timer->isActive());
}

void TestCommandHandler::retryTable_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("parameter");
    QTest::addColumn<int>("ackType");
    QTest::addColumn<int>("errorType");
    // The resend column holds the expected resent frame without its trailing CRC byte.
    QTest::addColumn<QByteArray>("resend"); // empty: the first error is final

    const QByteArray none;
    // In a host frame, the length counts the parameter plus the CRC. With no parameter the length
    // is 1; the three-byte hash parameter a1b2c3 gives length 4.
    QTest::newRow("version timeout") << 1 << none << 0 << 0 << hex("40700100");
    QTest::newRow("version bad crc") << 1 << none << 0 << 1 << hex("40700100");
    QTest::newRow("version corrupted") << 1 << none << 0 << 2 << hex("40700100");
    QTest::newRow("version refused") << 1 << none << 0 << 3 << hex("40700100");
    // The first frame is sent with a status byte, but the expected resend is the plain version
    // request.
    QTest::newRow("version sent with a status byte is resent without")
        << 1 << none << 1 << 0 << hex("40700100");
    QTest::newRow("serial number") << 3 << none << 0 << 0 << hex("40750100");
    QTest::newRow("boot version") << 4 << none << 0 << 1 << hex("40710100");
    QTest::newRow("extraction request") << 5 << none << 0 << 0 << hex("40a00100");
    QTest::newRow("erase") << 8 << none << 0 << 3 << hex("40d00100");
    QTest::newRow("update request") << 11 << none << 0 << 0 << hex("40100100");
    QTest::newRow("update hash") << 12 << hex("a1b2c3") << 0 << 1 << hex("40200400a1b2c3");
    QTest::newRow("update signature") << 13 << hex("0102") << 0 << 2 << hex("401503000102");
    QTest::newRow("update firmware packet") << 15 << hex("deadbeef") << 0 << 0 << hex("40400500deadbeef");
    QTest::newRow("update exit") << 16 << none << 0 << 3 << hex("40450100");
    QTest::newRow("diagnostic on") << 17 << hex("01") << 0 << 0 << hex("40e5020001");
    QTest::newRow("diagnostic off") << 18 << hex("00") << 0 << 1 << hex("40e5020000");
    // When a packet acknowledgement fails on a damaged answer, the resend is a rejection frame.
    // When it fails on a timeout or refusal, the resend is the extraction request of command 5,
    // which restarts the extraction.
    QTest::newRow("packet ack, bad crc: reject") << 9 << none << 1 << 1 << hex("40a502007f");
    QTest::newRow("packet ack, corrupted: reject") << 9 << none << 1 << 2 << hex("40a502007f");
    QTest::newRow("packet ack, timeout: restart") << 9 << none << 1 << 0 << hex("40a00100");
    QTest::newRow("packet ack, refused: restart") << 9 << none << 1 << 3 << hex("40a00100");
    // A ping has no resend, so its first error of any kind is final.
    QTest::newRow("ping timeout") << 2 << none << 0 << 0 << none;
    QTest::newRow("ping bad crc") << 2 << none << 0 << 1 << none;
    QTest::newRow("ping corrupted") << 2 << none << 0 << 2 << none;
    QTest::newRow("ping refused") << 2 << none << 0 << 3 << none;
}

void TestCommandHandler::retryTable()
{
    QFETCH(int, command);
    QFETCH(QByteArray, parameter);
    QFETCH(int, ackType);
    QFETCH(int, errorType);
    QFETCH(QByteArray, resend);

    Supervised s;
    s.handler.handleSendCommand(command, parameter, ackType);
    QCOMPARE(s.link.sent.size(), 1);
    QVERIFY(s.timer()->isActive());

    // One frame is sent before failure when there is no resend; otherwise two are.
    const int framesBeforeFailure = resend.isEmpty() ? 1 : 2;
    if (!resend.isEmpty()) {
        s.handler.errorHandler(errorType);
        QCOMPARE(s.link.sent.size(), 2);
        // The CRC closes the frame; everything before it is what the row says.
        QCOMPARE(s.link.sent.at(1).chopped(1), resend);
        QVERIFY(s.timer()->isActive());
        QCOMPARE(s.noAnswer.count() + s.failed.count(), 0);
    }

    s.handler.errorHandler(errorType);
    QCOMPARE(s.link.sent.size(), framesBeforeFailure);
    QVERIFY(!s.timer()->isActive());
    // Error 0 must raise the no-answer signal and any other code must raise the failure signal.
    // Either signal carries the command code.
    QSignalSpy &expected = errorType == 0 ? s.noAnswer : s.failed;
    QSignalSpy &other = errorType == 0 ? s.failed : s.noAnswer;
    QCOMPARE(expected.count(), 1);
    QCOMPARE(expected.first().first().toInt(), command);
    QCOMPARE(other.count(), 0);
}

void TestCommandHandler::commandWithoutRow_data()
{
    QTest::addColumn<int>("command");
    // Zero stands for no command sent at all. The handler still logs that code as unknown.
    QTest::newRow("nothing sent yet") << 0;
    QTest::newRow("6") << 6;
    QTest::newRow("7") << 7;
    QTest::newRow("14") << 14;
    QTest::newRow("19") << 19;
    QTest::newRow("-1") << -1;
}

void TestCommandHandler::commandWithoutRow()
{
    QFETCH(int, command);
    Supervised s;
    if (command != 0)
        s.handler.handleSendCommand(command, QByteArray(), 0);
    const bool timerWasActive = s.timer()->isActive();
    // For a command without a row, errors 0, 1 and 0 each log one line. None of them resends,
    // signals or changes the timer.
    for (int errorType : {0, 1, 0}) {
        LogCapture log;
        s.handler.errorHandler(errorType);
        QCOMPARE(log.lines(), QStringList{wideTag + "unkown command code : " + QString::number(command)});
    }
    QCOMPARE(s.timer()->isActive(), timerWasActive);
    QVERIFY(s.link.sent.isEmpty());
    QCOMPARE(s.noAnswer.count() + s.failed.count(), 0);
}

void TestCommandHandler::logLinesOfAnUnansweredCommand()
{
    Supervised s;
    LogCapture log;
    s.handler.handleSendCommand(1, QByteArray(), 0);
    // The first timeout resends and the second gives up. Each timeout is logged as error code 0
    // before the final line.
    s.handler.timeout();
    s.handler.timeout();
    QCOMPARE(log.startingWith("CommandHandler"), (QStringList{
                                                     tag + "handleSendCommand",
                                                     wideTag + "errorHandler - code: 0",
                                                     wideTag + "errorHandler - code: 0",
                                                     tag + "timeoutHandler : device did not respond",
                                                 }));
    log.clear();
    s.handler.handleSendCommand(3, QByteArray(), 0);
    s.handler.errorHandler(3);
    s.handler.errorHandler(1);
    QCOMPARE(log.startingWith("CommandHandler"), (QStringList{
                                                     tag + "handleSendCommand",
                                                     wideTag + "errorHandler - code: 3",
                                                     wideTag + "errorHandler - code: 1",
                                                     tag + "errorHandler : communication failed",
                                                 }));
}

void TestCommandHandler::unknownErrorCodeAfterTheResend()
{
    Supervised s;
    s.handler.handleSendCommand(1, QByteArray(), 0);
    // An unknown code still uses up the single resend. The second occurrence logs the unknown code
    // and stops the timer without raising either signal.
    s.handler.errorHandler(7);
    QCOMPARE(s.link.sent.size(), 2);
    LogCapture log;
    s.handler.errorHandler(7);
    QCOMPARE(log.lines(), (QStringList{wideTag + "errorHandler - code: 7",
                                       wideTag + "errorHandler - unkown error code : 7"}));
    QCOMPARE(s.noAnswer.count() + s.failed.count(), 0);
    QCOMPARE(s.link.sent.size(), 2);
    QVERIFY(!s.timer()->isActive());
}

void TestCommandHandler::answerRestoresTheBudget()
{
    // During an extraction every packet answered gives the acknowledgement its resend again.
    Supervised s;
    // Trace: a bad CRC resends (2 frames), and the answer restores the budget. The next bad CRC
    // resends again (3 frames), and only the one after that fails with code 9.
    s.handler.handleSendCommand(9, QByteArray(), 1);
    s.handler.errorHandler(1);
    QCOMPARE(s.link.sent.size(), 2);
    s.handler.handleCommandReceived();
    s.handler.handleCommunicationWasSuccesful();
    s.handler.errorHandler(1);
    QCOMPARE(s.link.sent.size(), 3);
    QCOMPARE(s.failed.count(), 0);
    s.handler.errorHandler(1);
    QCOMPARE(s.link.sent.size(), 3);
    QCOMPARE(s.failed.count(), 1);
    QCOMPARE(s.failed.first().first().toInt(), 9);
}

void TestCommandHandler::newCommandGetsAFreshBudget()
{
    Supervised s;
    s.handler.handleSendCommand(1, QByteArray(), 0);
    s.handler.timeout();
    // A new command resets the budget. Version used its resend after one timeout, yet serial
    // number's first timeout still resends: four frames in total, no signal.
    s.handler.handleSendCommand(3, QByteArray(), 0);
    s.handler.timeout();
    QCOMPARE(s.link.sent.size(), 4);
    QCOMPARE(s.link.sent.at(3).chopped(1), hex("40750100"));
    QCOMPARE(s.noAnswer.count(), 0);
}

void TestCommandHandler::receivedWithoutTimerOnlyLogs()
{
    Supervised s;
    {
        LogCapture log;
        // With no command sent there is no running timer, so the call only logs. After a ping is
        // sent, the same call stops the timer silently.
        s.handler.handleCommandReceived();
        QCOMPARE(log.lines(), QStringList{tag + "handleCommandReceived, there is no timer to reset"});
    }
    s.handler.handleSendCommand(2, QByteArray(), 0);
    LogCapture log;
    s.handler.handleCommandReceived();
    QVERIFY(log.lines().isEmpty());
    QVERIFY(!s.timer()->isActive());
}

void TestCommandHandler::codecErrorsReachTheSupervisor_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("resend"); // empty: failed at once
    QTest::addColumn<int>("failures");

    const QByteArray badCrcPacket = hex("40a50003001122ff");
    // This expected resend includes its CRC byte 8f. That is why the comparison below uses
    // startsWith.
    QTest::newRow("damaged packet is rejected") << 9 << badCrcPacket << hex("40a502007f8f") << 0;
    // A lone 00 byte is not a frame start, so nothing is resent and nothing fails.
    QTest::newRow("stray byte is no error") << 9 << hex("00") << QByteArray() << 0;
    QTest::newRow("refused ack restarts the extraction")
        << 9 << deviceFrame(0xa5, hex("7f")) << hex("40a00100b8") << 0;
    // A ping answer with a bad CRC fails at once, because a ping has no resend.
    QTest::newRow("ping answered with a bad crc") << 2 << hex("4080000100c5") << QByteArray() << 1;
    QTest::newRow("version refused") << 1 << hex("40700002007f69") << hex("40700100") << 0;
}

void TestCommandHandler::codecErrorsReachTheSupervisor()
{
    QFETCH(int, command);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, resend);
    QFETCH(int, failures);

    Supervised s;
    // Command 9 is sent with acknowledgement type 1, as in the retry table.
    s.handler.handleSendCommand(command, QByteArray(), command == 9 ? 1 : 0);
    s.codec.decodeData(received);
    QCOMPARE(s.failed.count(), failures);
    if (resend.isEmpty()) {
        QCOMPARE(s.link.sent.size(), 1);
    } else {
        QCOMPARE(s.link.sent.size(), 2);
        QVERIFY(s.link.sent.at(1).startsWith(resend));
    }
}

void TestCommandHandler::unansweredVersionOnTheRealTimer()
{
    SimulatedVelmora device;
    QVERIFY(device.start());
    // The device is made not to answer. The version request should go out, be resent one timer
    // period later, and end in deviceDidNotRespond a period after that.
    device.injectFault(SimulatedFault::NoAnswer, 2);
    Supervised s;
    QVERIFY(s.link.openSerialPort(device.portName(), 115200));
    QSignalSpy frames(&device, &SimulatedVelmora::frameReceived);

    s.handler.handleSendCommand(1, QByteArray(), 0);
    QVERIFY(frames.wait(5000));
    QVERIFY(frames.wait(10000)); // the resend, one timer period later
    // No failure is reported after the resend alone; only the next timeout gives up.
    QCOMPARE(s.noAnswer.count(), 0);
    QVERIFY(s.noAnswer.wait(10000));
    QCOMPARE(s.noAnswer.first().first().toInt(), 1);
    QCOMPARE(device.frameCount(0x70), 2);
    QCOMPARE(device.totalFrameCount(), 2);
    // The frame the device received carries the CRC 3b after the version request.
    QCOMPARE(frames.first().first().toByteArray(), hex("407001003b"));
    QVERIFY(!s.timer()->isActive());
    s.link.closeSerialPort();
}

QTEST_GUILESS_MAIN(TestCommandHandler)
#include "tst_commandhandler.moc"
