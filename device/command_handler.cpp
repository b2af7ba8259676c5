#include "command_handler.h"

#include "command.h"
#include "commandtable.h"
#include "devicecommand.h"
#include "logtag.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString tag = logTag("CommandHandler");
const QString wideTag = logTag("CommandHandler", 28);
constexpr int responseTimeoutMs = 3000;

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// The frame errorHandler sends again: a command and its AckType.
struct Retry
{
    int command;
    int ackType;
};

// The rule of the command's row for this error; null for a command that is never sent.
const CommandTable::Resend *resendRuleFor(int command, int errorType)
{
    const CommandTable::Command *row = CommandTable::find(command);
    if (!row || !row->isSent())
        return nullptr;
    const bool lost = errorType == ERROR_RESPONSE_TIMEOUT || errorType == ERROR_NOK_RECEIVED;
    return lost ? &row->sending.afterLoss : &row->sending.afterDamage;
}

Retry retryOf(CommandTable::Resend rule, int lastCommand)
{
    switch (rule) {
    case CommandTable::Resend::Reject:
        return {lastCommand, ACK_NOK};
    case CommandTable::Resend::RestartExtraction:
        return {COMMAND_EXTRACT_VENTILATIONS, ACK_NONE};
    case CommandTable::Resend::None:
    case CommandTable::Resend::Same:
        break;
    }
    return {lastCommand, ACK_NONE};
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
    log(tag + QStringLiteral("handleSendCommand"));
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
        log(tag + QStringLiteral("handleCommandReceived, there is no timer to reset"));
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
    const CommandTable::Resend *rule = resendRuleFor(lastCommand, errorType);
    if (!rule) {
        log(wideTag + QStringLiteral("unkown command code : ") + QString::number(lastCommand));
        return;
    }
    if (*rule == CommandTable::Resend::None)
        retries = 0;

    log(wideTag + QStringLiteral("errorHandler - code: ") + QString::number(errorType));
    responseTimer->stop();

    if (retries > 0) {
        const Retry retry = retryOf(*rule, lastCommand);
        codec->sendCommand(retry.command, lastParameter, retry.ackType);
        responseTimer->start();
        --retries;
        return;
    }

    switch (errorType) {
    case ERROR_RESPONSE_TIMEOUT:
        log(tag + QStringLiteral("timeoutHandler : device did not respond"));
        responseTimer->stop();
        emit deviceDidNotRespond(lastCommand);
        break;
    case ERROR_BAD_CRC:
    case ERROR_CORRUPTED_BUFFER:
    case ERROR_NOK_RECEIVED:
        log(tag + QStringLiteral("errorHandler : communication failed"));
        responseTimer->stop();
        emit communicationWithDeviceFailedToManyTimes(lastCommand);
        break;
    default:
        log(wideTag + QStringLiteral("errorHandler - unkown error code : ") + QString::number(errorType));
        break;
    }
    --retries;
}
