/*
 * Guards the device dialogue's state. Each named request logs its name and asks transitionToState
 * for one fixed target. transitionToState checks isAllowed's table under the mutex and reports
 * whether the state changed. A false result leaves the state as it was, so a caller can keep the
 * request and try it again later. stateToString only supplies text for the log lines.
 */
#include "state_machine.h"

#include "logtag.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
const QString tag = logTag("StateMachine");
}

// Starts in Discovering, from which only moves to Discovering or Idle are allowed.
StateMachine::StateMachine(QObject *parent) : QObject(parent), state(Discovering) {}

// Shared by every named request except setIdle: the request's name is logged first, then
// transitionToState logs the transition line.
bool StateMachine::request(const char *logLine, State target)
{
    qDebug().noquote() << tag + QString::fromLatin1(logLine);
    return transitionToState(target);
}

bool StateMachine::getVersionRequest()
{
    return request("getVersionRequest", AskingForVersion);
}

bool StateMachine::getBootVersionRequest()
{
    return request("getBootVersionRequest", AskingForBootVersion);
}

bool StateMachine::getSerialNumberRequest()
{
    return request("getSerialNumber", AskingForSerialNumber);
}

bool StateMachine::getPingRequest()
{
    return request("getPingRequest", AskingForPing);
}

bool StateMachine::syncTime()
{
    return request("syncTime", AskingSyncTime);
}

bool StateMachine::getExtractVentilationsRequest()
{
    return request("getAskingToExtractVentilations", AskingToExtractVentilations);
}

bool StateMachine::getExtractVentilations()
{
    return request("ExtractingVentilations", ExtractingVentilations);
}

bool StateMachine::getEraseVentilationsRequest()
{
    return request("getEraseVentilationsRequest", ErasingVentilations);
}

bool StateMachine::getUpdateRequest()
{
    return request("getUpdateRequest", AskingForUpdateRequest);
}

bool StateMachine::getUpdateHashRequest()
{
    return request("getUpdateHashRequest", AskingForUpdateHash);
}

bool StateMachine::getUpdateSignatureRequest()
{
    return request("getUpdateSignatureRequest", AskingForUpdateSignature);
}

bool StateMachine::getUpdateFirmwareRequest()
{
    return request("getUpdateFirmwareRequest", AskingForUpdateFirmware);
}

// Leaving the update dialogue goes straight to Idle, not to a state of its own.
bool StateMachine::getUpdateExitRequest()
{
    return request("getUpdateExitRequest", Idle);
}

bool StateMachine::getGetDiagnosticRequest()
{
    return request("getGetDiagnosticRequest", AskingDiagnostic);
}

bool StateMachine::setDiscovering()
{
    return request("setDiscovering", Discovering);
}

// Unlike the other named requests, this writes only the transition line to the log.
bool StateMachine::setIdle()
{
    return transitionToState(Idle);
}

bool StateMachine::isAllowed(State from, State to)
{
    // Rejects values outside the enum's range before consulting the table, for example a State
    // cast from the int 15.
    if (to < Discovering || to > AskingDiagnostic)
        return false;
    switch (from) {
    // Idle and AskingForUpdateFirmware accept every target, themselves included, so
    // AskingForUpdateFirmware can be entered again while already in it.
    case Idle:
    case AskingForUpdateFirmware:
        return true;
    case AskingToExtractVentilations:
        return to == ExtractingVentilations || to == Discovering || to == Idle;
    // The update steps form a fixed chain: Request, Hash, Signature, Firmware. Each step may also
    // be abandoned to Discovering or Idle.
    case AskingForUpdateRequest:
        return to == AskingForUpdateHash || to == Discovering || to == Idle;
    case AskingForUpdateHash:
        return to == AskingForUpdateSignature || to == Discovering || to == Idle;
    case AskingForUpdateSignature:
        return to == AskingForUpdateFirmware || to == Discovering || to == Idle;
    // Every other state accepts only Discovering or Idle. For example, a ping asked for in
    // AskingForVersion is refused and the state stays AskingForVersion.
    case Discovering:
    case AskingForVersion:
    case AskingForBootVersion:
    case AskingForSerialNumber:
    case AskingForPing:
    case AskingSyncTime:
    case ExtractingVentilations:
    case ErasingVentilations:
    case AskingDiagnostic:
        return to == Discovering || to == Idle;
    }
    // Reached only when from holds a value outside the enum.
    return false;
}

bool StateMachine::transitionToState(State target)
{
    // The lock covers both the check and the assignment, so two callers cannot both pass the check
    // against the same old state.
    QMutexLocker locker(&mutex);
    const bool allowed = isAllowed(state, target);
    QString line = tag + QStringLiteral("Transition from ") + QString::fromLatin1(stateToString(state)) +
                   QStringLiteral(" to ") + QString::fromLatin1(stateToString(target));
    if (!allowed)
        line += QStringLiteral(" not allowed");
    qDebug().noquote() << line;
    if (allowed)
        state = target;
    return allowed;
}

StateMachine::State StateMachine::getState() const
{
    return state;
}

// Returns a static literal. AskingForBootVersion and any value outside the enum log as "Unknown".
const char *StateMachine::stateToString(State state)
{
    switch (state) {
    case Discovering:
        return "Discovering";
    case Idle:
        return "Idle";
    case AskingForVersion:
        return "AskingForVersion";
    case AskingForSerialNumber:
        return "AskingForSerialNumber";
    case AskingForPing:
        return "AskingForPing";
    case AskingSyncTime:
        return "AskingSyncTime";
    case AskingToExtractVentilations:
        return "AskingToExtractVentilations";
    case ExtractingVentilations:
        return "ExtractingVentilations";
    case ErasingVentilations:
        return "ErasingVentilations";
    case AskingForUpdateRequest:
        return "AskingForUpdateRequest";
    case AskingForUpdateHash:
        return "AskingForUpdateHash";
    case AskingForUpdateSignature:
        return "AskingForUpdateSignature";
    case AskingForUpdateFirmware:
        return "AskingForUpdateFirmware";
    case AskingDiagnostic:
        return "AskingDiagnostic";
    case AskingForBootVersion: // has no display text of its own
        break;
    }
    return "Unknown";
}
