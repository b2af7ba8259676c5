/*
 * Qt Test checks on StateMachine: the text given for each numeric state value, which targets each
 * state accepts, and what each request method logs and where it leads. Every test works on a fresh
 * machine. It is brought to its start state through setIdle, because Idle accepts every target. A
 * LogCapture is made only after that setup, so the compared lines are just those of the step under
 * test. transitionLine builds the exact transition text the machine is expected to log. allStates
 * supplies every target that gets tried.
 */
#include "logcapture.h"
#include "state_machine.h"

#include <QtTest>

using Request = bool (StateMachine::*)();
// Lets member-function pointers to the request methods sit in a QTest data column and be called
// with (machine.*request)().
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(StateMachine::State)

namespace {
// Log lines are compared as whole strings, so this prefix, padding spaces included, must match the
// machine's output exactly.
const QString tag = QStringLiteral("StateMachine            - ");

// For example, ("Idle", "Unknown", false) gives tag + "Transition from Idle to Unknown not
// allowed"; allowed moves end after the target name.
QString transitionLine(const char *from, const char *to, bool allowed)
{
    QString line = tag + QStringLiteral("Transition from %1 to %2").arg(from, to);
    if (!allowed)
        line += QStringLiteral(" not allowed");
    return line;
}

// Brings a fresh machine into the given state through Idle, which allows every move.
void bringTo(StateMachine &machine, StateMachine::State state)
{
    machine.setIdle();
    machine.transitionToState(state);
    // A failing QCOMPARE returns only from this helper, so the calling test goes on but is already
    // marked failed.
    QCOMPARE(machine.getState(), state);
}

QList<StateMachine::State> allStates()
{
    QList<StateMachine::State> states;
    // Walks the enum by int, so every value from Discovering up to AskingDiagnostic is a target,
    // including any value whose text is "Unknown"; 15 is tried separately in
    // targetOutsideTheStatesIsRefused.
    for (int value = StateMachine::Discovering; value <= StateMachine::AskingDiagnostic; ++value)
        states << StateMachine::State(value);
    return states;
}
} // namespace

class TestStateMachine : public QObject
{
    Q_OBJECT

private slots:
    void displayText_data();
    void displayText();
    void transitions_data();
    void transitions();
    void requestOperations_data();
    void requestOperations();
    void freshMachineRefusesEveryRequest();
    void setIdleWritesOnlyTheTransitionLine();
    void firmwarePacketsMoveToThemselves();
    void targetOutsideTheStatesIsRefused();
};

// Rows use raw ints rather than enumerators, so values without a text of their own (3, 15, -1) can
// be checked to give "Unknown".
void TestStateMachine::displayText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "Discovering";
    QTest::newRow("1") << 1 << "Idle";
    QTest::newRow("2") << 2 << "AskingForVersion";
    QTest::newRow("3 has no text of its own") << 3 << "Unknown";
    QTest::newRow("4") << 4 << "AskingForSerialNumber";
    QTest::newRow("5") << 5 << "AskingForPing";
    QTest::newRow("6") << 6 << "AskingSyncTime";
    QTest::newRow("7") << 7 << "AskingToExtractVentilations";
    QTest::newRow("8") << 8 << "ExtractingVentilations";
    QTest::newRow("9") << 9 << "ErasingVentilations";
    QTest::newRow("10") << 10 << "AskingForUpdateRequest";
    QTest::newRow("11") << 11 << "AskingForUpdateHash";
    QTest::newRow("12") << 12 << "AskingForUpdateSignature";
    QTest::newRow("13") << 13 << "AskingForUpdateFirmware";
    QTest::newRow("14") << 14 << "AskingDiagnostic";
    QTest::newRow("15") << 15 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
}

void TestStateMachine::displayText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(StateMachine::stateToString(StateMachine::State(value))), text);
}

// Each row lists every target its state accepts; any other target from allStates must be refused.
// Discovering and Idle are reachable from everywhere. The update steps only go forward one at a
// time. Idle and AskingForUpdateFirmware accept every state, their own included.
void TestStateMachine::transitions_data()
{
    using S = StateMachine;
    QTest::addColumn<S::State>("from");
    QTest::addColumn<QList<S::State>>("allowed");

    const QList<S::State> lossOrEnd{S::Discovering, S::Idle};
    QTest::newRow("Discovering") << S::Discovering << lossOrEnd;
    QTest::newRow("Idle") << S::Idle << allStates();
    QTest::newRow("AskingForVersion") << S::AskingForVersion << lossOrEnd;
    QTest::newRow("AskingForBootVersion") << S::AskingForBootVersion << lossOrEnd;
    QTest::newRow("AskingForSerialNumber") << S::AskingForSerialNumber << lossOrEnd;
    QTest::newRow("AskingForPing") << S::AskingForPing << lossOrEnd;
    QTest::newRow("AskingSyncTime") << S::AskingSyncTime << lossOrEnd;
    QTest::newRow("AskingToExtractVentilations")
        << S::AskingToExtractVentilations << (lossOrEnd + QList<S::State>{S::ExtractingVentilations});
    QTest::newRow("ExtractingVentilations") << S::ExtractingVentilations << lossOrEnd;
    QTest::newRow("ErasingVentilations") << S::ErasingVentilations << lossOrEnd;
    QTest::newRow("AskingForUpdateRequest")
        << S::AskingForUpdateRequest << (lossOrEnd + QList<S::State>{S::AskingForUpdateHash});
    QTest::newRow("AskingForUpdateHash")
        << S::AskingForUpdateHash << (lossOrEnd + QList<S::State>{S::AskingForUpdateSignature});
    QTest::newRow("AskingForUpdateSignature")
        << S::AskingForUpdateSignature << (lossOrEnd + QList<S::State>{S::AskingForUpdateFirmware});
    QTest::newRow("AskingForUpdateFirmware") << S::AskingForUpdateFirmware << allStates();
    QTest::newRow("AskingDiagnostic") << S::AskingDiagnostic << lossOrEnd;
}

void TestStateMachine::transitions()
{
    QFETCH(StateMachine::State, from);
    QFETCH(QList<StateMachine::State>, allowed);

    // A new machine per target keeps an accepted move from changing the start state of the next
    // try.
    for (StateMachine::State target : allStates()) {
        StateMachine machine;
        bringTo(machine, from);
        LogCapture log;
        const bool expected = allowed.contains(target);
        QCOMPARE(machine.transitionToState(target), expected);
        // A refused move must leave the state where it was, so the expected state depends on the
        // verdict.
        QCOMPARE(machine.getState(), expected ? target : from);
        // Exactly one line per attempt: refused moves are logged too, with the "not allowed"
        // suffix.
        QCOMPARE(log.lines(), QStringList{transitionLine(StateMachine::stateToString(from),
                                                         StateMachine::stateToString(target), expected)});
    }
}

// The logLine column is what the method logs before moving, and it is not always the method name,
// e.g. getSerialNumberRequest logs "getSerialNumber" and getExtractVentilations logs
// "ExtractingVentilations".
void TestStateMachine::requestOperations_data()
{
    using S = StateMachine;
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<S::State>("target");

    QTest::newRow("version") << &S::getVersionRequest << "getVersionRequest" << S::AskingForVersion;
    QTest::newRow("boot version") << &S::getBootVersionRequest << "getBootVersionRequest"
                                  << S::AskingForBootVersion;
    QTest::newRow("serial number") << &S::getSerialNumberRequest << "getSerialNumber"
                                   << S::AskingForSerialNumber;
    QTest::newRow("ping") << &S::getPingRequest << "getPingRequest" << S::AskingForPing;
    QTest::newRow("clock") << &S::syncTime << "syncTime" << S::AskingSyncTime;
    QTest::newRow("extraction request") << &S::getExtractVentilationsRequest
                                        << "getAskingToExtractVentilations" << S::AskingToExtractVentilations;
    QTest::newRow("extracting") << &S::getExtractVentilations << "ExtractingVentilations"
                                << S::ExtractingVentilations;
    QTest::newRow("erase") << &S::getEraseVentilationsRequest << "getEraseVentilationsRequest"
                           << S::ErasingVentilations;
    QTest::newRow("update request") << &S::getUpdateRequest << "getUpdateRequest"
                                    << S::AskingForUpdateRequest;
    QTest::newRow("update hash") << &S::getUpdateHashRequest << "getUpdateHashRequest"
                                 << S::AskingForUpdateHash;
    QTest::newRow("update signature")
        << &S::getUpdateSignatureRequest << "getUpdateSignatureRequest" << S::AskingForUpdateSignature;
    QTest::newRow("update firmware") << &S::getUpdateFirmwareRequest << "getUpdateFirmwareRequest"
                                     << S::AskingForUpdateFirmware;
    // Leaving an update is the one request here that ends in Idle rather than in a state of its
    // own.
    QTest::newRow("update exit") << &S::getUpdateExitRequest << "getUpdateExitRequest" << S::Idle;
    QTest::newRow("diagnostic") << &S::getGetDiagnosticRequest << "getGetDiagnosticRequest"
                                << S::AskingDiagnostic;
    QTest::newRow("discovering") << &S::setDiscovering << "setDiscovering" << S::Discovering;
}

void TestStateMachine::requestOperations()
{
    QFETCH(Request, request);
    QFETCH(QString, logLine);
    QFETCH(StateMachine::State, target);

    StateMachine machine;
    // From Idle every target is allowed, so each request must return true here.
    machine.setIdle();
    LogCapture log;
    QVERIFY((machine.*request)());
    QCOMPARE(machine.getState(), target);
    // The method's own name line comes first, then the transition line that transitionToState
    // writes.
    QCOMPARE(log.lines(),
             (QStringList{tag + logLine, transitionLine("Idle", StateMachine::stateToString(target), true)}));
}

// A new machine starts in Discovering, which only accepts Discovering and Idle, so every request
// is refused and the state never moves.
void TestStateMachine::freshMachineRefusesEveryRequest()
{
    StateMachine machine;
    QCOMPARE(machine.getState(), StateMachine::Discovering);
    {
        // Scoped so that only the first request's two lines are compared; the later refusals are
        // checked by return value alone.
        LogCapture log;
        QVERIFY(!machine.getPingRequest());
        QCOMPARE(log.lines(),
                 (QStringList{tag + "getPingRequest",
                              tag + "Transition from Discovering to AskingForPing not allowed"}));
    }
    QVERIFY(!machine.getVersionRequest());
    QVERIFY(!machine.getSerialNumberRequest());
    QVERIFY(!machine.syncTime());
    QVERIFY(!machine.getExtractVentilationsRequest());
    QVERIFY(!machine.getUpdateRequest());
    QVERIFY(!machine.getGetDiagnosticRequest());
    QCOMPARE(machine.getState(), StateMachine::Discovering);
}

// Unlike the request methods, setIdle writes no name line of its own before the transition line.
void TestStateMachine::setIdleWritesOnlyTheTransitionLine()
{
    StateMachine machine;
    LogCapture log;
    QVERIFY(machine.setIdle());
    QCOMPARE(machine.getState(), StateMachine::Idle);
    QCOMPARE(log.lines(), QStringList{tag + "Transition from Discovering to Idle"});
}

// Traces the update chain. Firmware is refused from the hash step, because that step only allows
// the signature step. After the signature step, firmware is accepted three times in a row because
// AskingForUpdateFirmware accepts every state, itself included. The exit then returns to Idle.
void TestStateMachine::firmwarePacketsMoveToThemselves()
{
    StateMachine machine;
    machine.setIdle();
    QVERIFY(machine.getUpdateRequest());
    QVERIFY(machine.getUpdateHashRequest());
    QVERIFY(!machine.getUpdateFirmwareRequest());
    QVERIFY(machine.getUpdateSignatureRequest());
    for (int packet = 0; packet < 3; ++packet)
        QVERIFY(machine.getUpdateFirmwareRequest());
    QVERIFY(machine.getUpdateExitRequest());
    QCOMPARE(machine.getState(), StateMachine::Idle);
}

// State(15) is out of range, so stateToString gives "Unknown" for the log line. The refusal leaves
// Idle in place, and setDiscovering from Idle still succeeds afterwards.
void TestStateMachine::targetOutsideTheStatesIsRefused()
{
    StateMachine machine;
    machine.setIdle();
    LogCapture log;
    QVERIFY(!machine.transitionToState(StateMachine::State(15)));
    QCOMPARE(machine.getState(), StateMachine::Idle);
    QCOMPARE(log.lines(), QStringList{tag + "Transition from Idle to Unknown not allowed"});
    QVERIFY(machine.setDiscovering());
}

QTEST_GUILESS_MAIN(TestStateMachine)
#include "tst_statemachine.moc"
