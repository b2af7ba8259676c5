// The driver's answer handlers.
#include "talvik.h"

#include "command.h"
#include "command_handler.h"
#include "devicecommand.h"
#include "talviklog.h"

#include <QDebug>
#include <QTimer>

using TalvikLog::log;

namespace {
bool when(CommandTable::When when, bool accepted)
{
    return when == CommandTable::When::Always || (when == CommandTable::When::Accepted && accepted);
}
} // namespace

void Talvik::handleCommandReceived(int command, const QByteArray *parameter)
{
    log(QStringLiteral("handleCommandReceived command: ") + QString::number(command));
    takeAnswer(command, false, parameter, QString());
}

void Talvik::handleCommandReceivedStr(int command, QString parameter)
{
    log(QStringLiteral("handleCommandReceivedStr command: ") + QString::number(command));
    takeAnswer(command, true, nullptr, parameter);
}

// The answer's row tells the supervisor (stop, reset) and names the driver's step.
void Talvik::takeAnswer(int command, bool withText, const QByteArray *dump, const QString &text)
{
    const CommandTable::Command *row = CommandTable::find(command);
    if (!row || row->answerHasText() != withText)
        return;
    const CommandTable::Answer &answer = row->answer;
    const bool accepted = answerAccepted(answer, text);
    if (when(answer.stop, accepted))
        commandHandler->handleCommandReceived();
    if (when(answer.reset, accepted))
        commandHandler->handleCommunicationWasSuccesful();
    runAnswerStep(answer.then, accepted, dump, text);
}

bool Talvik::answerAccepted(const CommandTable::Answer &answer, const QString &text) const
{
    const bool goesOn = !answer.goesOn || text == QLatin1String(answer.goesOn);
    switch (answer.then) {
    case CommandTable::Then::ExtractionEnd:
        return goesOn && dumpAwaited;
    case CommandTable::Then::ExitAnswered:
        return goesOn && exitAnswerTimer->isActive();
    default:
        return goesOn;
    }
}

void Talvik::runAnswerStep(CommandTable::Then step, bool accepted, const QByteArray *dump,
                           const QString &text)
{
    using Then = CommandTable::Then;
    switch (step) {
    case Then::Nothing:
        break;
    case Then::PingAnswered:
        handlePingAnswer();
        break;
    case Then::DataPacket:
        handleDataPacket();
        break;
    case Then::ExtractionAccepted:
        handleExtractionAccepted();
        break;
    case Then::ExtractionEnd:
        if (accepted)
            handleExtractionEnd(dump);
        else // one extraction request gives at most one dump
            log(QStringLiteral("handleCommandReceived end of extraction ignored: no download awaits it"));
        break;
    case Then::ExchangeEnd:
        stateMachine->setIdle();
        break;
    case Then::ModeAnswered:
        handleModeAnswer();
        break;
    case Then::UpdateRequestAnswered:
        updateHash();
        break;
    case Then::UpdateHashAnswered:
        updateSignature();
        break;
    case Then::VersionAnswered:
        handleVersionAnswer(text);
        break;
    case Then::SerialNumberAnswered:
        handleSerialNumberAnswer(text);
        break;
    case Then::BootVersionAnswered:
        stateMachine->setIdle();
        break;
    case Then::EraseAnswered:
        // "acked" only stops the response timer: the driver waits for "erased".
        if (accepted)
            handleEraseDone();
        break;
    case Then::SignatureAnswered:
        handleSignatureAnswer(text, accepted);
        break;
    case Then::FirmwarePacketAnswered:
        if (accepted)
            handleFirmwarePacketValidated();
        break;
    case Then::ExitAnswered:
        handleExitAnswer(accepted);
        break;
    }
}

void Talvik::handlePingAnswer()
{
    if (stateMachine->getState() == StateMachine::Discovering)
        emit deviceDiscovered();
    stateMachine->setIdle();
}

// One data packet; the codec has already added it to the dump.
void Talvik::handleDataPacket()
{
    if (stateMachine->getState() == StateMachine::ExtractingVentilations)
        commandHandler->handleSendCommand(COMMAND_EXTRACT_PACKET_ACK, QByteArray(), ACK_OK);
}

void Talvik::handleExtractionAccepted()
{
    if (stateMachine->getState() == StateMachine::AskingToExtractVentilations)
        stateMachine->getExtractVentilations();
}

void Talvik::handleExtractionEnd(const QByteArray *dump)
{
    endAwaitedDownload();
    stateMachine->setIdle();
    emit ventilationsExtracted(dump);
}

// The device has taken the mode request: only now is the mode reported as sent.
void Talvik::handleModeAnswer()
{
    const int request = modeAnswerAwaited;
    modeAnswerAwaited = 0;
    stateMachine->setIdle();
    if (request == COMMAND_DIAGNOSTIC_ON)
        emit enablingDiagnosticModeSent();
    else if (request == COMMAND_DIAGNOSTIC_OFF)
        emit disablingDiagnosticModeSent();
}

void Talvik::handleVersionAnswer(const QString &version)
{
    stateMachine->setIdle();
    deviceVersion = version;
    emit receivedDeviceVersion(version);
}

void Talvik::handleSerialNumberAnswer(const QString &serialNumber)
{
    stateMachine->setIdle();
    {
        QDebug line = qDebug().noquote().nospace();
        line << TalvikLog::tag << "handleCommandReceivedStr serial number: ";
        line.quote() << serialNumber;
    } // written here, before the receivers log
    emit receivedDeviceSerialNumber(serialNumber);
}

void Talvik::handleEraseDone()
{
    exctractionVentilationDidRespond();
    stateMachine->setIdle();
    emit ventilationsExtractedEnd();
}

void Talvik::exctractionVentilationDidRespond()
{
    log(QStringLiteral("exctractionVentilationDidRespond"));
    if (extractionTimer->isActive())
        extractionTimer->stop();
}
