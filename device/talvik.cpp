#include "talvik.h"

#include "command.h"
#include "command_handler.h"
#include "commandtable.h"
#include "devicecommand.h"
#include "serialportcommunication.h"
#include "talviklog.h"
#include "wireprotocol.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

using TalvikLog::log;

namespace {
const QString queueLogTag = logTag("CommandBuffer");
constexpr int baudRate = WireProtocol::baudRate;
constexpr int extractionTimeoutMs = 30000;
constexpr int firmwarePacketSize = WireProtocol::firmwarePacketSize;
constexpr int signatureEraseTimeoutMs = 60000;
// Beyond the response timer's resend and failure (about 6 s) of an unanswered exit.
constexpr int exitAnswerTimeoutMs = 10000;

QTimer *singleShotTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

Talvik::Talvik(QObject *parent, StateMachine *stateMachine, CommandHandler *commandHandler,
               SerialPortCommand *codec, SerialPortCommunication *link)
    : QObject(parent), codec(codec), link(link), commandHandler(commandHandler), stateMachine(stateMachine),
      extractionTimer(singleShotTimer(this, "extractionTimer", extractionTimeoutMs)), firmwareOffset(0),
      signatureEraseTimer(singleShotTimer(this, "signatureEraseTimer", signatureEraseTimeoutMs)),
      exitAnswerTimer(singleShotTimer(this, "exitAnswerTimer", exitAnswerTimeoutMs))
{
}

void Talvik::init(const QString &portName)
{
    if (isClosed())
        return;
    log(QStringLiteral("Init"));
    codec->init(link);
    commandHandler->init(codec);
    link->openSerialPort(portName, baudRate);
    deviceVersion = QString();

    connect(link, &SerialPortCommunication::dataReceived, this, &Talvik::handleDataReceived);
    connect(codec, &SerialPortCommand::commandReceived, this, &Talvik::handleCommandReceived);
    connect(codec, &SerialPortCommand::commandReceivedStr, this, &Talvik::handleCommandReceivedStr);
    connect(commandHandler, &CommandHandler::deviceDidNotRespond, this, &Talvik::handleDeviceDidNotRespond);
    connect(commandHandler, &CommandHandler::communicationWithDeviceFailedToManyTimes, this,
            &Talvik::communicationFailed);
    connect(codec, &SerialPortCommand::dataHasBeenDecoded, this, &Talvik::commandBufferDequeue);
    connect(this, &Talvik::askToDequeue, this, &Talvik::commandBufferDequeue);
    connect(extractionTimer, &QTimer::timeout, this, &Talvik::handleExctractionDidNotRespond);
    connect(signatureEraseTimer, &QTimer::timeout, this, &Talvik::handleSignatureEraseDidNotArrive);
    connect(exitAnswerTimer, &QTimer::timeout, this, &Talvik::handleExitDidNotRespond);
    // Queued: the port may fail inside a write, in the middle of one of the driver's steps.
    connect(link, &SerialPortCommunication::portLost, this, &Talvik::handlePortLost, Qt::QueuedConnection);
}

void Talvik::discover()
{
    if (isClosed())
        return;
    commandHandler->handleSendCommand(COMMAND_PING, QByteArray(), ACK_NONE);
}

void Talvik::close()
{
    log(QStringLiteral("Close"));
    commandBuffer.clear();
    modeAnswerAwaited = 0;
    if (isClosed())
        return;
    // Nothing may fire on the objects deleted below.
    extractionTimer->stop();
    signatureEraseTimer->stop();
    exitAnswerTimer->stop();
    link->closeSerialPort();
    delete link;
    link = nullptr;
    delete codec;
    codec = nullptr;
    delete commandHandler;
    commandHandler = nullptr;
    delete stateMachine;
    stateMachine = nullptr;
}

bool Talvik::isIdle()
{
    if (isClosed())
        return false;
    const StateMachine::State state = stateMachine->getState();
    log(QStringLiteral("isIdle : ") + QString::number(state));
    return state == StateMachine::Idle;
}

StateMachine::State Talvik::getState() const
{
    return isClosed() ? StateMachine::Discovering : stateMachine->getState();
}

QString Talvik::getDeviceVersion() const
{
    return deviceVersion;
}

int Talvik::getNumberOfTasks() const
{
    return int(commandBuffer.size());
}

void Talvik::queueRequest(int command)
{
    if (isClosed())
        return;
    const CommandTable::Command *row = CommandTable::find(command);
    if (row && row->sending.logWord)
        log(QStringLiteral("->SEND ") + QLatin1String(row->sending.logWord));
    commandBuffer.append(command);
    emit askToDequeue();
}

void Talvik::getVersion()
{
    queueRequest(COMMAND_VERSION);
}

void Talvik::ping()
{
    queueRequest(COMMAND_PING);
}

void Talvik::getSerialNumber()
{
    queueRequest(COMMAND_SERIAL_NUMBER);
}

void Talvik::getBootVersion()
{
    queueRequest(COMMAND_BOOT_VERSION);
}

void Talvik::syncTime()
{
    queueRequest(COMMAND_SYNC_TIME);
}

void Talvik::eraseVentilationsOnDevice()
{
    if (isClosed())
        return;
    if (dumpAwaited) {
        // The memory being downloaded has not been stored yet.
        log(QStringLiteral("eraseVentilationsOnDevice - download under way, erase request dropped"));
        return;
    }
    queueRequest(COMMAND_ERASE_DATA);
}

void Talvik::extractVentilations()
{
    if (isClosed())
        return;
    if (downloadQueuedOrUnderWay()) {
        log(QStringLiteral("extractVentilations - download already queued or under way, request dropped"));
        return;
    }
    queueRequest(COMMAND_EXTRACT_VENTILATIONS);
}

bool Talvik::downloadQueuedOrUnderWay() const
{
    switch (stateMachine->getState()) {
    case StateMachine::AskingToExtractVentilations:
    case StateMachine::ExtractingVentilations:
    case StateMachine::ErasingVentilations:
        return true;
    default:
        return commandBuffer.contains(COMMAND_EXTRACT_VENTILATIONS);
    }
}

// An erase still queued when a new download starts was asked for an earlier dump; the new
// dump, once stored, asks for its own.
void Talvik::dropQueuedErases()
{
    if (commandBuffer.removeAll(COMMAND_ERASE_DATA) > 0)
        log(QStringLiteral("commandBufferDequeue - new download started, earlier erase request dropped"));
}

void Talvik::endAwaitedDownload()
{
    dumpAwaited = false;
}

void Talvik::updateRequest()
{
    queueRequest(COMMAND_UPDATE_REQUEST);
}

void Talvik::updateHash()
{
    queueRequest(COMMAND_UPDATE_HASH);
}

void Talvik::updateSignature()
{
    queueRequest(COMMAND_UPDATE_SIGNATURE);
}

void Talvik::updateFirmware()
{
    queueRequest(COMMAND_UPDATE_FIRMWARE);
}

void Talvik::updateExit()
{
    queueRequest(COMMAND_UPDATE_EXIT);
}

// The mode is reported as sent once the device has answered (handleModeAnswer); a request
// that fails or is dropped is reported as a failed operation instead.
void Talvik::sendDiagnosticOn()
{
    queueRequest(COMMAND_DIAGNOSTIC_ON);
}

void Talvik::sendDiagnosticOff()
{
    queueRequest(COMMAND_DIAGNOSTIC_OFF);
}

void Talvik::handleDataReceived(const QByteArray &data)
{
    log(QStringLiteral("handleDataReceived received: ") + QString::fromLatin1(data.toHex()));
    codec->decodeData(data);
}

void Talvik::commandBufferDequeue()
{
    if (commandBuffer.isEmpty() || isClosed())
        return;
    const int command = commandBuffer.first();
    const CommandTable::Command *row = CommandTable::find(command);
    if (!row || !row->sending.stateRequest) {
        commandBuffer.removeFirst();
        return;
    }
    const CommandTable::Sending &sending = row->sending;
    if (!(stateMachine->*sending.stateRequest)()) {
        qDebug().noquote() << queueLogTag + QStringLiteral("StateMachine not ready, wait for next dequeue");
        return;
    }
    commandBuffer.removeFirst();

    if (sending.leaving == CommandTable::Leaving::StartDownload)
        startDownload();
    if (sending.leaving == CommandTable::Leaving::AwaitModeAnswer)
        modeAnswerAwaited = command;
    const QByteArray parameter = requestParameter(sending.parameter);
    if (sending.leaving == CommandTable::Leaving::AwaitExitAnswer)
        exitAnswerTimer->start();
    commandHandler->handleSendCommand(command, parameter, ACK_NONE);
}

void Talvik::startDownload()
{
    log(QStringLiteral("Start timer"));
    extractionTimer->start();
    dumpAwaited = true;
    dropQueuedErases();
}

QByteArray Talvik::requestParameter(CommandTable::Parameter source) const
{
    switch (source) {
    case CommandTable::Parameter::Hash:
        return hash;
    case CommandTable::Parameter::Signature:
        return signature;
    case CommandTable::Parameter::FirmwarePacket: {
        const QByteArray packet = nextFirmwarePacket();
        log(QStringLiteral("Send Buffer size: ") + QString::number(packet.size()));
        return packet;
    }
    case CommandTable::Parameter::ModeOn:
        return QByteArray(1, char(WireProtocol::diagnosticModeOn));
    case CommandTable::Parameter::ModeOff:
        return QByteArray(1, char(WireProtocol::diagnosticModeOff));
    case CommandTable::Parameter::Empty:
    case CommandTable::Parameter::ClockBytes: // added by the codec
        break;
    }
    return QByteArray();
}

QByteArray Talvik::nextFirmwarePacket() const
{
    return firmware.mid(firmwareOffset, firmwarePacketSize);
}

int Talvik::nextFirmwarePacketSize() const
{
    return int(qBound(qsizetype(0), firmware.size() - firmwareOffset, qsizetype(firmwarePacketSize)));
}

bool Talvik::belongsTo(int command, CommandTable::Dialogue dialogue)
{
    const CommandTable::Command *row = CommandTable::find(command);
    return row && row->sending.dialogue == dialogue;
}

bool Talvik::isClosed() const
{
    return link == nullptr;
}

void Talvik::communicationFailed(int command)
{
    if (isClosed())
        return;
    if (stateMachine->getState() == StateMachine::Discovering) {
        // The discovery PING got a bad answer: no device has been found, so look again once
        // the port has finished the read that brought the answer (the re-connection deletes it).
        QTimer::singleShot(0, this, [this] {
            if (!isClosed() && stateMachine->getState() == StateMachine::Discovering)
                handleReinit();
        });
        return;
    }
    if (belongsTo(command, CommandTable::Dialogue::Download)) {
        // The download ends with this failure: its timer must not report it again.
        extractionTimer->stop();
        endAwaitedDownload();
    }
    if (belongsTo(command, CommandTable::Dialogue::Mode))
        modeAnswerAwaited = 0;
    if (belongsTo(command, CommandTable::Dialogue::Update))
        reportUpdateFailed();
    else
        emit talvikCommunicationFailed();
    stateMachine->setIdle();
}

void Talvik::handleDeviceDidNotRespond(int command)
{
    log(QStringLiteral("handleDeviceDidNotRespond"));
    if (belongsTo(command, CommandTable::Dialogue::Update))
        reportUpdateFailed();
    stateMachine->setDiscovering();
    handleReinit();
}

// The port vanished or failed: the device is lost now, whatever is under way, and is looked for
// again as after a silence. A download ends with its one failure here, not at its timer's end.
void Talvik::handlePortLost()
{
    if (isClosed())
        return;
    log(QStringLiteral("handlePortLost"));
    if (extractionTimer->isActive()) {
        extractionTimer->stop();
        endAwaitedDownload();
        emit talvikCommunicationFailed();
    }
    if (isUpdateStepInFlight() && !updateLostOnReinit())
        reportUpdateFailed();
    stateMachine->setDiscovering();
    handleReinit();
}

bool Talvik::isUpdateStepInFlight() const
{
    switch (stateMachine->getState()) {
    case StateMachine::AskingForUpdateRequest:
    case StateMachine::AskingForUpdateHash:
    case StateMachine::AskingForUpdateSignature:
    case StateMachine::AskingForUpdateFirmware:
        return true;
    default:
        return false;
    }
}

// A re-connection reports the update failed when it drops one of its steps from the queue or
// an update answer it awaits.
bool Talvik::updateLostOnReinit() const
{
    const bool stepQueued = std::any_of(commandBuffer.begin(), commandBuffer.end(), [](int command) {
        return belongsTo(command, CommandTable::Dialogue::Update);
    });
    return stepQueued || updateAnswerAwaited();
}

void Talvik::handleReinit()
{
    log(QStringLiteral("handleReinit"));
    link->closeSerialPort();
    // The port is reopened: no frame begun before can be completed.
    codec->discardReceivedData();
    link->openSerialPort(QString(), baudRate);

    const bool updateLost = updateLostOnReinit();
    bool modeDropped = modeAnswerAwaited != 0;
    for (int command : std::as_const(commandBuffer))
        modeDropped = modeDropped || belongsTo(command, CommandTable::Dialogue::Mode);
    commandBuffer.clear();
    endAwaitedDownload();
    modeAnswerAwaited = 0;
    // A dropped update step, or an update answer that can no longer come, would leave the
    // update without an end.
    if (updateLost)
        reportUpdateFailed();
    // A mode request that never reached the device, or got no answer, has not changed the mode.
    if (modeDropped)
        emit talvikCommunicationFailed();

    deviceVersion = QString();
    emit connectionLost();
    commandHandler->handleSendCommand(COMMAND_PING, QByteArray(), ACK_NONE);
}

void Talvik::handleExctractionDidNotRespond()
{
    if (isClosed())
        return;
    log(QStringLiteral("handleExctractionDidNotRespond"));
    endAwaitedDownload();
    emit talvikCommunicationFailed();
    // While the device is being looked for again, Idle would hide its return.
    if (stateMachine->getState() != StateMachine::Discovering)
        stateMachine->setIdle();
}
