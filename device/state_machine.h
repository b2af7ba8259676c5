/*
 * Declares the dialogue's states and the requests that move between them; every request returns
 * whether its move was allowed.
 */
#pragma once

#include <QMutex>
#include <QObject>

// State of the dialogue with the device: decides whether an exchange may start now.
class StateMachine : public QObject
{
    Q_OBJECT

public:
    // isAllowed treats Discovering through AskingDiagnostic as the valid range, so a state added
    // after AskingDiagnostic is refused as a target until that bound changes.
    enum State {
        Discovering = 0,
        Idle = 1,
        AskingForVersion = 2,
        AskingForBootVersion = 3,
        AskingForSerialNumber = 4,
        AskingForPing = 5,
        AskingSyncTime = 6,
        AskingToExtractVentilations = 7,
        ExtractingVentilations = 8,
        ErasingVentilations = 9,
        AskingForUpdateRequest = 10,
        AskingForUpdateHash = 11,
        AskingForUpdateSignature = 12,
        AskingForUpdateFirmware = 13,
        AskingDiagnostic = 14
    };

    explicit StateMachine(QObject *parent = nullptr);

    bool getVersionRequest();
    bool getBootVersionRequest();
    bool getSerialNumberRequest();
    bool getPingRequest();
    bool syncTime();
    bool getExtractVentilationsRequest();
    bool getExtractVentilations();
    bool getEraseVentilationsRequest();
    bool getUpdateRequest();
    bool getUpdateHashRequest();
    bool getUpdateSignatureRequest();
    bool getUpdateFirmwareRequest();
    bool getUpdateExitRequest();
    bool getGetDiagnosticRequest();
    bool setDiscovering();
    bool setIdle();

    // Can also be called directly with any target; isAllowed's table still decides.
    bool transitionToState(State target);
    State getState() const;
    // Static, so it needs no instance; its text is used for log lines.
    static const char *stateToString(State state);

private:
    bool request(const char *logLine, State target);
    static bool isAllowed(State from, State to);

    State state;
    // Held by transitionToState for each check-and-set of state.
    QMutex mutex;
};
