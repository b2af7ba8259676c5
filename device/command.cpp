#include "command.h"

#include "CRC8.h"
#include "commandtable.h"
#include "devicecommand.h"
#include "logtag.h"
#include "serialportcommunication.h"
#include "wireprotocol.h"

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>

namespace {

namespace Wire = WireProtocol;
constexpr char startByte = char(Wire::startByte);
const QString tag = logTag("SerialPortCommand");

// Status byte appended for an AckType; 0 for none, -1 for an invalid type.
int statusByteOf(int ackType)
{
    switch (ackType) {
    case ACK_NONE:
        return 0;
    case ACK_OK:
        return Wire::statusAckOk;
    case ACK_NOK:
        return Wire::statusAckNok;
    case ACK_RECEIVED:
        return Wire::statusAckReceived;
    default:
        return -1;
    }
}

bool debugEnabled()
{
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

void log(const QString &message)
{
    if (debugEnabled())
        qDebug().noquote().nospace() << tag << message;
}

// A line of the tag, a message and a text, written without building their concatenation.
void log(QLatin1String message, QStringView text)
{
    qDebug().noquote().nospace() << tag << message << text;
}

QString hexByte(unsigned char value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

unsigned char firstByte(const QByteArray &payload)
{
    return payload.isEmpty() ? 0x00 : static_cast<unsigned char>(payload.at(0));
}

} // namespace

SerialPortCommand::SerialPortCommand(QObject *parent) : QObject(parent) {}

void SerialPortCommand::init(SerialPortCommunication *newLink)
{
    log(QStringLiteral("Init"));
    link = newLink;
}

QDateTime SerialPortCommand::getCurrentQDateTimeMS()
{
    return QDateTime::currentDateTime();
}

void SerialPortCommand::appendTimeData(QByteArray &frame)
{
    const QDateTime now = getCurrentQDateTimeMS();
    const QDate date = now.date();
    const QTime time = now.time();
    frame.append(static_cast<char>((date.year() + Wire::clockYearOffset) & 0xFF));
    frame.append(static_cast<char>(date.month()));
    frame.append(static_cast<char>(date.day()));
    frame.append(static_cast<char>(date.dayOfWeek()));
    frame.append(static_cast<char>(time.hour()));
    frame.append(static_cast<char>(time.minute()));
    frame.append(static_cast<char>(time.second()));
}

void SerialPortCommand::sendCommand(int command, const QByteArray &parameter, int ackType)
{
    QByteArray frame;
    frame.append(startByte);

    const CommandTable::Command *found = CommandTable::find(command);
    const CommandTable::Sending *row = found && found->isSent() ? &found->sending : nullptr;
    if (row && row->emptiesDump)
        extractionBuffer.clear();
    if (row)
        frame.append(static_cast<char>(row->wireCode));
    const bool withClockBytes = row && row->parameter == CommandTable::Parameter::ClockBytes;

    const int statusByte = statusByteOf(ackType);
    unsigned int length = static_cast<unsigned int>(parameter.size()) + Wire::crcSize;
    if (withClockBytes)
        length += Wire::clockByteCount;
    if (statusByte > 0)
        length += 1;
    const auto length16 = static_cast<unsigned short>(length);
    frame.append(static_cast<char>(length16 & 0xFF));
    frame.append(static_cast<char>(length16 >> 8));

    if (withClockBytes)
        appendTimeData(frame);
    frame.append(parameter);

    if (statusByte < 0)
        return;
    if (statusByte > 0)
        frame.append(static_cast<char>(statusByte));
    if (!row)
        return;

    frame.append(static_cast<char>(CRC8::compute(frame.constData(), static_cast<int>(frame.size()))));
    if (debugEnabled())
        log(QLatin1String("sendCommand - "), QString::fromLatin1(frame.toHex()));
    if (link)
        link->sendData(frame);
}

void SerialPortCommand::logBuffer(QLatin1String message, const QByteArray &buffer)
{
    if (debugEnabled())
        log(message, bufferText.of(buffer));
}

void SerialPortCommand::discardReceivedData()
{
    receiveBuffer.clear();
}

void SerialPortCommand::decodeData(const QByteArray &data)
{
    if (data.isEmpty() && receiveBuffer.isEmpty()) {
        emit dataHasBeenDecoded();
        return;
    }
    receiveBuffer.append(data);
    logBuffer(QLatin1String("decodeData - "), receiveBuffer);

    while (!receiveBuffer.isEmpty()) {
        const int consumed = decodeCommand(&receiveBuffer);
        if (consumed < 0) {
            log(QStringLiteral("decodeData - Error"));
            break;
        }
        if (consumed == 0) {
            log(QStringLiteral("decodeData - No more data to read"));
            break;
        }
        receiveBuffer.remove(0, consumed);
    }
    emit dataHasBeenDecoded();
}

bool SerialPortCommand::checkCRC(QByteArray *buffer, qsizetype length, unsigned char crc)
{
    if (buffer->size() < length) {
        log(QStringLiteral("checkCRC - Bad size"));
        return false;
    }
    return CRC8::compute(buffer->constData(), static_cast<int>(length)) == crc;
}

// Line noise before a frame is no answer: it is dropped up to the next start byte, and the
// frame behind it is decoded as usual.
void SerialPortCommand::dropBytesBeforeFrameStart(QByteArray *buffer)
{
    qsizetype start = buffer->indexOf(startByte);
    if (start == 0)
        return;
    if (start < 0)
        start = buffer->size();
    log(QStringLiteral("decodeCommand - Bytes before the frame start dropped: ") +
        QString::fromLatin1(buffer->left(start).toHex()));
    buffer->remove(0, start);
}

int SerialPortCommand::decodeCommand(QByteArray *buffer)
{
    logBuffer(QLatin1String("decodeCommand - "), *buffer);

    dropBytesBeforeFrameStart(buffer);
    if (buffer->isEmpty())
        return 0;
    if (buffer->size() <= Wire::deviceHeaderSize) {
        log(QStringLiteral("decodeCommand - Data is not complete"));
        return 0;
    }

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer->constData());
    const int length = bytes[Wire::deviceLengthOffset] | (bytes[Wire::deviceLengthOffset + 1] << 8);
    // The frame without its CRC, which closes it.
    const int frameSize = Wire::deviceHeaderSize + length - Wire::crcSize;
    if (buffer->size() < frameSize + Wire::crcSize) {
        log(QStringLiteral("decodeCommand - Data is not complete"));
        return 0;
    }

    if (!checkCRC(buffer, frameSize, bytes[frameSize])) {
        log(QStringLiteral("decodeCommand -  CRC ERROR"));
        emit decodeError(ERROR_BAD_CRC);
        buffer->clear();
        return -1;
    }

    const int payloadSize = qMax(0, length - Wire::crcSize);
    const QByteArray payload = buffer->mid(Wire::deviceHeaderSize, payloadSize);
    if (payloadSize == 1 && firstByte(payload) == Wire::refusal) {
        log(QStringLiteral("decodeCommand -  Received ACK_NOK"));
        emit decodeError(ERROR_NOK_RECEIVED);
        buffer->clear();
        return -1;
    }

    const unsigned char wireCode = bytes[Wire::codeOffset];
    const unsigned char deviceStatus = bytes[Wire::deviceStatusOffset];
    buffer->remove(frameSize, Wire::crcSize);
    handleAnswer(wireCode, deviceStatus, payload);
    return frameSize;
}

void SerialPortCommand::handleAnswer(unsigned char wireCode, unsigned char deviceStatus,
                                     const QByteArray &payload)
{
    const CommandTable::Command *row = CommandTable::findAnswer(wireCode);
    if (!row) {
        log(QStringLiteral("decodeCommand - Unknown command"));
        return;
    }
    const CommandTable::Answer &answer = row->answer;
    const QString decodeTag = QStringLiteral("decodeCommand ");
    log(decodeTag + QLatin1String(answer.word));

    switch (answer.reading) {
    case CommandTable::Reading::Plain:
        emit commandReceived(row->id, nullptr);
        break;
    case CommandTable::Reading::Verdict:
        emitVerdict(*row, answer.verdictByte == CommandTable::VerdictByte::DeviceStatus ? deviceStatus
                                                                                        : firstByte(payload));
        break;
    case CommandTable::Reading::Version:
        emit commandReceivedStr(row->id, versionText(payload));
        break;
    case CommandTable::Reading::BootVersion: {
        const QString text = QString::fromUtf8(payload);
        log(QStringLiteral("bootloader version: ") + text);
        emit commandReceivedStr(row->id, text);
        break;
    }
    case CommandTable::Reading::SerialNumber:
        emit commandReceivedStr(row->id, serialNumberText(payload));
        break;
    case CommandTable::Reading::DataPacket:
        extractionBuffer.append(payload);
        emit commandReceived(row->id, nullptr);
        break;
    case CommandTable::Reading::DumpEnd:
        emit commandReceived(row->id, &extractionBuffer);
        break;
    }
}

void SerialPortCommand::emitVerdict(const CommandTable::Command &row, unsigned char value)
{
    const CommandTable::Answer &answer = row.answer;
    const QString wordTag =
        QStringLiteral("decodeCommand ") + QLatin1String(answer.word) + QStringLiteral(" - ");
    for (const CommandTable::Verdict &verdict : answer.verdicts) {
        if (!verdict.text)
            break;
        if (verdict.value != value)
            continue;
        if (verdict.logLine)
            log(wordTag + QLatin1String(verdict.logLine));
        emit commandReceivedStr(row.id, QLatin1String(verdict.text));
        return;
    }
    if (answer.otherwise.text)
        emit commandReceivedStr(row.id, QLatin1String(answer.otherwise.text));
    else
        log(wordTag + QStringLiteral("Unknown answer 0x") + hexByte(value));
}

QString SerialPortCommand::versionText(const QByteArray &payload)
{
    const bool noVersion = std::all_of(payload.cbegin(), payload.cend(),
                                       [](char byte) { return byte == char(Wire::noVersion); });
    if (noVersion) {
        log(QStringLiteral("decodeCommand VERSION - No version"));
        return QStringLiteral("Unknown");
    }
    QString text = QString::fromUtf8(payload);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QString SerialPortCommand::serialNumberText(const QByteArray &payload)
{
    constexpr int head = Wire::serialNumberHeadSize;
    constexpr int tail = Wire::serialNumberTailSize;
    const QByteArray plainPrefix(Wire::serialNumberPlainPrefix);
    QString serial = QString::fromUtf8(payload.left(head));
    if (payload.startsWith(plainPrefix)) {
        serial += QString::fromUtf8(payload.mid(head, 1 + tail));
    } else {
        if (payload.size() > head)
            serial += hexByte(static_cast<unsigned char>(payload.at(head)));
        serial += QString::fromUtf8(payload.mid(head + 1, tail));
    }
    return serial;
}
