// The driver's answer handlers and the firmware package loading.
#include "talvik.h"

#include "command.h"
#include "command_handler.h"
#include "devicecommand.h"
#include "localfilename.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

namespace {
const QString logTag = QStringLiteral("Talvik                  - ");

void log(const QString &message)
{
    qDebug().noquote() << logTag + message;
}

// The first line of a package text file up to its first blank, as bytes.
QByteArray firstHexField(QFile &file)
{
    return QByteArray::fromHex(file.readLine().split(' ').first());
}
} // namespace

void Talvik::handleCommandReceived(int command, const QByteArray *parameter)
{
    log(QStringLiteral("handleCommandReceived command: ") + QString::number(command));
    switch (command) {
    case COMMAND_PING:
    case COMMAND_EXTRACT_VENTILATIONS:
    case COMMAND_EXTRACT_VENTILATIONS_ACK:
    case COMMAND_EXTRACT_VENTILATIONS_END:
    case COMMAND_SYNC_TIME:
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
        stateMachine->setIdle();
        emit ventilationsExtracted(parameter);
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
        QDebug line = qDebug().noquote().nospace();
        line << logTag << "handleCommandReceivedStr serial number: ";
        line.quote() << parameter;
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

void Talvik::updateSetHash(QByteArray hash)
{
    this->hash = hash;
}

void Talvik::updateSetSignature(QByteArray signature)
{
    this->signature = signature;
}

void Talvik::updateSetFirmware(QByteArray firmware)
{
    this->firmware = firmware;
    firmwareOffset = 0;
    log(QStringLiteral("Firmware size: ") + QString::number(firmware.size()));
}

QString Talvik::updateDevice(QString path)
{
    if (isClosed())
        return QString();
    QFile hashFile(computelocalFilename(path, QStringLiteral("qln-wqx.hash")));
    QFile signatureFile(computelocalFilename(path, QStringLiteral("qln-wqx.sign")));
    QFile imageFile(computelocalFilename(path, QStringLiteral("qln-wqx.bin")));
    if (!hashFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly) ||
        !imageFile.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Brindock                - Error: cannot open file");
        return QStringLiteral("badFile");
    }
    hash = firstHexField(hashFile);
    signature = firstHexField(signatureFile);
    updateSetFirmware(imageFile.readAll());
    updateRequest();
    emit startUpdate();
    return QStringLiteral("updated");
}
