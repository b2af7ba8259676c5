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

void Talvik::handleCommandReceived(int command, const QByteArray *parameter)
{
    log(QStringLiteral("handleCommandReceived command: ") + QString::number(command));
    if (command == COMMAND_EXTRACT_VENTILATIONS_END && !dumpAwaited) {
        // One extraction request gives at most one dump.
        log(QStringLiteral("handleCommandReceived end of extraction ignored: no download awaits it"));
        return;
    }
    switch (command) {
    case COMMAND_PING:
    case COMMAND_EXTRACT_VENTILATIONS:
    case COMMAND_EXTRACT_VENTILATIONS_ACK:
    case COMMAND_EXTRACT_VENTILATIONS_END:
    case COMMAND_SYNC_TIME:
    case COMMAND_UPDATE_REQUEST:
    case COMMAND_UPDATE_HASH:
    case COMMAND_DIAGNOSTIC_ON:
    case COMMAND_DIAGNOSTIC_OFF:
        commandHandler->handleCommandReceived();
        commandHandler->handleCommunicationWasSuccesful();
        break;
    default:
        return;
    }

    switch (command) {
    case COMMAND_PING:
        if (stateMachine->getState() == StateMachine::Discovering)
            emit deviceDiscovered();
        stateMachine->setIdle();
        break;
    case COMMAND_EXTRACT_VENTILATIONS:
        // One data packet; the codec has already added it to the dump.
        if (stateMachine->getState() == StateMachine::ExtractingVentilations)
            commandHandler->handleSendCommand(COMMAND_EXTRACT_PACKET_ACK, QByteArray(), ACK_OK);
        break;
    case COMMAND_EXTRACT_VENTILATIONS_ACK:
        if (stateMachine->getState() == StateMachine::AskingToExtractVentilations)
            stateMachine->getExtractVentilations();
        break;
    case COMMAND_EXTRACT_VENTILATIONS_END:
        endAwaitedDownload();
        stateMachine->setIdle();
        emit ventilationsExtracted(parameter);
        break;
    case COMMAND_UPDATE_REQUEST:
        updateHash();
        break;
    case COMMAND_UPDATE_HASH:
        updateSignature();
        break;
    default:
        stateMachine->setIdle();
        break;
    }
}

void Talvik::handleCommandReceivedStr(int command, QString parameter)
{
    log(QStringLiteral("handleCommandReceivedStr command: ") + QString::number(command));
    switch (command) {
    case COMMAND_VERSION:
        commandHandler->handleCommandReceived();
        stateMachine->setIdle();
        deviceVersion = parameter;
        emit receivedDeviceVersion(parameter);
        break;
    case COMMAND_SERIAL_NUMBER: {
        commandHandler->handleCommandReceived();
        stateMachine->setIdle();
        {
            QDebug line = qDebug().noquote().nospace();
            line << logTag << "handleCommandReceivedStr serial number: ";
            line.quote() << parameter;
        } // written here, before the receivers log
        emit receivedDeviceSerialNumber(parameter);
        break;
    }
    case COMMAND_BOOT_VERSION:
        commandHandler->handleCommandReceived();
        stateMachine->setIdle();
        break;
    case COMMAND_ERASE_DATA:
        commandHandler->handleCommandReceived();
        commandHandler->handleCommunicationWasSuccesful();
        if (parameter == QLatin1String("erased")) {
            exctractionVentilationDidRespond();
            stateMachine->setIdle();
            emit ventilationsExtractedEnd();
        }
        break;
    case COMMAND_UPDATE_SIGNATURE:
        commandHandler->handleCommandReceived();
        commandHandler->handleCommunicationWasSuccesful();
        handleSignatureAnswer(parameter);
        break;
    case COMMAND_UPDATE_FIRMWARE:
        // Anything but "validated" leaves the response timer running: the packet is sent again.
        handleFirmwarePacketAnswer(parameter);
        break;
    case COMMAND_UPDATE_EXIT:
        commandHandler->handleCommandReceived();
        handleExitAnswer(parameter);
        break;
    default:
        break;
    }
}

void Talvik::exctractionVentilationDidRespond()
{
    log(QStringLiteral("exctractionVentilationDidRespond"));
    if (extractionTimer->isActive())
        extractionTimer->stop();
}
