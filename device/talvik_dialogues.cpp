// The driver's answer handlers.
#include "talvik.h"

#include "command.h"
#include "command_handler.h"
#include "devicecommand.h"
#include "talviklog.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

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
    if (!row || !row->answer.isTaken() || row->answerHasText() != withText)
        return;
    const CommandTable::Answer &answer = row->answer;
    if (!answer.takenWhileDiscovering && stateMachine->getState() == StateMachine::Discovering) {
        // Left on the line from before (a closed program, an adapter's buffer): the discovery
        // PING is still awaited.
        log(QStringLiteral("takeAnswer - answer ignored: nothing asked before discovery"));
        return;
    }
    const bool accepted = answerAccepted(answer, answer.verdictOf(text));
    if (when(answer.stop, accepted))
        commandHandler->handleCommandReceived();
    if (when(answer.reset, accepted))
        commandHandler->handleCommunicationWasSuccesful();
    if (answer.step)
        (this->*answer.step)();
    else
        (this->*answer.stepOnAnswer)({accepted, text, dump});
}

// An answer moves its dialogue on when its verdict does (an answer without verdicts always
// does) and the driver still awaits it.
bool Talvik::answerAccepted(const CommandTable::Answer &answer, const CommandTable::Verdict *verdict) const
{
    const bool goesOn = answer.reading != CommandTable::Reading::Verdict || (verdict && verdict->goesOn);
    return goesOn && (!answer.acceptedWhile || (this->*answer.acceptedWhile)());
}

void Talvik::handlePingAnswer()
{
    if (stateMachine->getState() == StateMachine::Discovering) {
        const qsizetype waiting = commandBuffer.size();
        emit deviceDiscovered();
        if (isClosed())
            return;
        putDiscoveryRequestsFirst(waiting);
    }
    stateMachine->setIdle();
}

// The requests made on discovery (the device's identity) go ahead of those that waited for a
// device, so that a download asked for before is filed under the device it comes from.
void Talvik::putDiscoveryRequestsFirst(qsizetype waiting)
{
    waiting = qMin(waiting, commandBuffer.size());
    std::rotate(commandBuffer.begin(), commandBuffer.begin() + waiting, commandBuffer.end());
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

void Talvik::handleExtractionEnd(const CommandTable::TakenAnswer &answer)
{
    if (!answer.accepted) {
        // One extraction request gives at most one dump.
        log(QStringLiteral("handleCommandReceived end of extraction ignored: no download awaits it"));
        return;
    }
    endAwaitedDownload();
    stateMachine->setIdle();
    emit ventilationsExtracted(answer.dump);
}

bool Talvik::isDumpAwaited() const
{
    return dumpAwaited;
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

void Talvik::handleVersionAnswer(const CommandTable::TakenAnswer &answer)
{
    stateMachine->setIdle();
    deviceVersion = answer.text;
    emit receivedDeviceVersion(answer.text);
}

void Talvik::handleSerialNumberAnswer(const CommandTable::TakenAnswer &answer)
{
    stateMachine->setIdle();
    {
        QDebug line = qDebug().noquote().nospace();
        line << TalvikLog::tag << "handleCommandReceivedStr serial number: ";
        line.quote() << answer.text;
    } // written here, before the receivers log
    emit receivedDeviceSerialNumber(answer.text);
}

void Talvik::endExchange()
{
    stateMachine->setIdle();
}

void Talvik::handleEraseAnswer(const CommandTable::TakenAnswer &answer)
{
    // "acked" only stops the response timer: the driver waits for "erased".
    if (!answer.accepted)
        return;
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
