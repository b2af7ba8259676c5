// The driver's answer handlers.
#include "talvik.h"

#include "command.h"
#include "command_handler.h"
#include "devicecommand.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString logTag = QStringLiteral("Talvik                  - ");

void log(const QString &message)
{
    qDebug().noquote() << logTag + message;
}
} // namespace

template <typename Argument, std::size_t Count>
void Talvik::takeAnswer(const AnswerRule<Argument> (&rules)[Count], int command, Argument argument)
{
    for (const AnswerRule<Argument> &rule : rules) {
        if (rule.command != command)
            continue;
        if (rule.stop)
            commandHandler->handleCommandReceived();
        if (rule.reset)
            commandHandler->handleCommunicationWasSuccesful();
        (this->*rule.then)(argument);
        return;
    }
}

void Talvik::handleCommandReceived(int command, const QByteArray *parameter)
{
    log(QStringLiteral("handleCommandReceived command: ") + QString::number(command));
    static const AnswerRule<const QByteArray *> rules[] = {
        // clang-format off
        // answer                          stop   reset  then
        {COMMAND_PING,                     true,  true,  &Talvik::handlePingAnswer},
        {COMMAND_EXTRACT_VENTILATIONS,     true,  true,  &Talvik::handleDataPacket},
        {COMMAND_EXTRACT_VENTILATIONS_ACK, true,  true,  &Talvik::handleExtractionAccepted},
        // Stopped and reset once the end is known to be awaited.
        {COMMAND_EXTRACT_VENTILATIONS_END, false, false, &Talvik::handleExtractionEnd},
        {COMMAND_SYNC_TIME,                true,  true,  &Talvik::handleExchangeEnd},
        {COMMAND_UPDATE_REQUEST,           true,  true,  &Talvik::handleUpdateRequestAnswer},
        {COMMAND_UPDATE_HASH,              true,  true,  &Talvik::handleUpdateHashAnswer},
        {COMMAND_DIAGNOSTIC_ON,            true,  true,  &Talvik::handleModeAnswer},
        {COMMAND_DIAGNOSTIC_OFF,           true,  true,  &Talvik::handleModeAnswer},
        // clang-format on
    };
    takeAnswer(rules, command, parameter);
}

void Talvik::handleCommandReceivedStr(int command, QString parameter)
{
    log(QStringLiteral("handleCommandReceivedStr command: ") + QString::number(command));
    static const AnswerRule<const QString &> rules[] = {
        // clang-format off
        // answer                  stop   reset  then
        {COMMAND_VERSION,          true,  false, &Talvik::handleVersionAnswer},
        {COMMAND_SERIAL_NUMBER,    true,  false, &Talvik::handleSerialNumberAnswer},
        {COMMAND_BOOT_VERSION,     true,  false, &Talvik::handleBootVersionAnswer},
        {COMMAND_ERASE_DATA,       true,  true,  &Talvik::handleEraseAnswer},
        {COMMAND_UPDATE_SIGNATURE, true,  true,  &Talvik::handleSignatureAnswer},
        // Anything but "validated" leaves the response timer running: the packet is sent again.
        {COMMAND_UPDATE_FIRMWARE,  false, false, &Talvik::handleFirmwarePacketAnswer},
        {COMMAND_UPDATE_EXIT,      true,  false, &Talvik::handleExitAnswer},
        // clang-format on
    };
    takeAnswer<const QString &>(rules, command, parameter);
}

void Talvik::handlePingAnswer(const QByteArray *)
{
    if (stateMachine->getState() == StateMachine::Discovering)
        emit deviceDiscovered();
    stateMachine->setIdle();
}

// One data packet; the codec has already added it to the dump.
void Talvik::handleDataPacket(const QByteArray *)
{
    if (stateMachine->getState() == StateMachine::ExtractingVentilations)
        commandHandler->handleSendCommand(COMMAND_EXTRACT_PACKET_ACK, QByteArray(), ACK_OK);
}

void Talvik::handleExtractionAccepted(const QByteArray *)
{
    if (stateMachine->getState() == StateMachine::AskingToExtractVentilations)
        stateMachine->getExtractVentilations();
}

void Talvik::handleExtractionEnd(const QByteArray *dump)
{
    if (!dumpAwaited) {
        // One extraction request gives at most one dump.
        log(QStringLiteral("handleCommandReceived end of extraction ignored: no download awaits it"));
        return;
    }
    commandHandler->handleCommandReceived();
    commandHandler->handleCommunicationWasSuccesful();
    endAwaitedDownload();
    stateMachine->setIdle();
    emit ventilationsExtracted(dump);
}

void Talvik::handleExchangeEnd(const QByteArray *)
{
    stateMachine->setIdle();
}

// The device has taken the mode request: only now is the mode reported as sent.
void Talvik::handleModeAnswer(const QByteArray *)
{
    const int request = modeAnswerAwaited;
    modeAnswerAwaited = 0;
    stateMachine->setIdle();
    if (request == COMMAND_DIAGNOSTIC_ON)
        emit enablingDiagnosticModeSent();
    else if (request == COMMAND_DIAGNOSTIC_OFF)
        emit disablingDiagnosticModeSent();
}

void Talvik::handleUpdateRequestAnswer(const QByteArray *)
{
    updateHash();
}

void Talvik::handleUpdateHashAnswer(const QByteArray *)
{
    updateSignature();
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
        line << logTag << "handleCommandReceivedStr serial number: ";
        line.quote() << serialNumber;
    } // written here, before the receivers log
    emit receivedDeviceSerialNumber(serialNumber);
}

void Talvik::handleBootVersionAnswer(const QString &)
{
    stateMachine->setIdle();
}

void Talvik::handleEraseAnswer(const QString &answer)
{
    // "acked" only stops the response timer: the driver waits for "erased".
    if (answer != QLatin1String("erased"))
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
