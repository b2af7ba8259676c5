#include "command_handler.h"

#include "command.h"
#include "commandtable.h"
#include "devicecommand.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString logTag = QStringLiteral("CommandHandler          - ");
const QString wideLogTag = QStringLiteral("CommandHandler              - ");
constexpr int responseTimeoutMs = 3000;

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// What errorHandler sends again for the command in flight.
struct Resend
{
    enum Kind { Same, None, Unknown } kind;
    int command;
    int ackType;
};

Resend resendFor(int lastCommand, int errorType)
{
    const CommandTable::Command *row = CommandTable::find(lastCommand);
    if (!row)
        return {Resend::Unknown, lastCommand, ACK_NONE};
    switch (row->resend) {
    case CommandTable::Resend::Same:
        return {Resend::Same, lastCommand, ACK_NONE};
    case CommandTable::Resend::None:
        return {Resend::None, lastCommand, ACK_NONE};
    case CommandTable::Resend::PacketVerdict:
        // A lost packet or a refusal restarts the extraction; a damaged packet is rejected.
        if (errorType == ERROR_RESPONSE_TIMEOUT || errorType == ERROR_NOK_RECEIVED)
            return {Resend::Same, COMMAND_EXTRACT_VENTILATIONS, ACK_NONE};
        return {Resend::Same, lastCommand, ACK_NOK};
    }
    return {Resend::Unknown, lastCommand, ACK_NONE};
}
} // namespace

CommandHandler::CommandHandler(QObject *parent)
    : QObject(parent), codec(nullptr), responseTimer(new QTimer(this)), retries(0), lastCommand(0)
{
    responseTimer->setInterval(responseTimeoutMs);
    responseTimer->setSingleShot(false);
    connect(responseTimer, &QTimer::timeout, this, &CommandHandler::timeout);
}

void CommandHandler::init(SerialPortCommand *codec)
{
    this->codec = codec;
    retries = 1;
    connect(codec, &SerialPortCommand::decodeError, this, &CommandHandler::errorHandler);
    connect(codec, &SerialPortCommand::corruptedBuffer, this, &CommandHandler::errorHandler);
}

void CommandHandler::handleSendCommand(int command, const QByteArray &parameter, int ackType)
{
    log(logTag + QStringLiteral("handleSendCommand"));
    responseTimer->start();
    retries = 1;
    codec->sendCommand(command, parameter, ackType);
    lastCommand = command;
    lastParameter = parameter;
}

void CommandHandler::handleCommandReceived()
{
    if (responseTimer->isActive())
        responseTimer->stop();
    else
        log(logTag + QStringLiteral("handleCommandReceived, there is no timer to reset"));
}

void CommandHandler::handleCommunicationWasSuccesful()
{
    retries = 1;
}

void CommandHandler::timeout()
{
    errorHandler(ERROR_RESPONSE_TIMEOUT);
}

void CommandHandler::errorHandler(int errorType)
{
    const Resend resend = resendFor(lastCommand, errorType);
    if (resend.kind == Resend::Unknown) {
        log(wideLogTag + QStringLiteral("unkown command code : ") + QString::number(lastCommand));
        return;
    }
    if (resend.kind == Resend::None)
        retries = 0;

    log(wideLogTag + QStringLiteral("errorHandler - code: ") + QString::number(errorType));
    responseTimer->stop();

    if (retries > 0) {
        codec->sendCommand(resend.command, lastParameter, resend.ackType);
        responseTimer->start();
        --retries;
        return;
    }

    switch (errorType) {
    case ERROR_RESPONSE_TIMEOUT:
        log(logTag + QStringLiteral("timeoutHandler : device did not respond"));
        responseTimer->stop();
        emit deviceDidNotRespond(lastCommand);
        break;
    case ERROR_BAD_CRC:
    case ERROR_CORRUPTED_BUFFER:
    case ERROR_NOK_RECEIVED:
        log(logTag + QStringLiteral("errorHandler : communication failed"));
        responseTimer->stop();
        emit communicationWithDeviceFailedToManyTimes(lastCommand);
        break;
    default:
        log(wideLogTag + QStringLiteral("errorHandler - unkown error code : ") + QString::number(errorType));
        break;
    }
    --retries;
}
