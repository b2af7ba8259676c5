#include "command.h"

#include "CRC8.h"
#include "devicecommand.h"
#include "serialportcommunication.h"

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>

namespace {

constexpr char startByte = 0x40;
const QString tag = QStringLiteral("SerialPortCommand       - ");

// Wire code sent for a command id; -1 for ids that produce no frame.
int wireCodeOf(int command)
{
    switch (command) {
    case COMMAND_VERSION:
        return 0x70;
    case COMMAND_PING:
        return 0x80;
    case COMMAND_SERIAL_NUMBER:
        return 0x75;
    case COMMAND_BOOT_VERSION:
        return 0x71;
    case COMMAND_EXTRACT_VENTILATIONS:
        return 0xA0;
    case COMMAND_ERASE_DATA:
        return 0xD0;
    case COMMAND_EXTRACT_PACKET_ACK:
        return 0xA5;
    case COMMAND_SYNC_TIME:
        return 0x85;
    case COMMAND_UPDATE_REQUEST:
        return 0x10;
    case COMMAND_UPDATE_HASH:
        return 0x20;
    case COMMAND_UPDATE_SIGNATURE:
        return 0x15;
    case COMMAND_UPDATE_FIRMWARE:
        return 0x40;
    case COMMAND_UPDATE_EXIT:
        return 0x45;
    case COMMAND_DIAGNOSTIC_ON:
        return 0xE5;
    case COMMAND_DIAGNOSTIC_OFF:
        return 0xE5;
    default:
        return -1;
    }
}

// Status byte appended for an AckType; 0 for none, -1 for an invalid type.
int statusByteOf(int ackType)
{
    switch (ackType) {
    case ACK_NONE:
        return 0;
    case ACK_OK:
        return 0xA5;
    case ACK_NOK:
        return 0x7F;
    case ACK_RECEIVED:
        return 0xDC;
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
    frame.append(static_cast<char>((date.year() + 48) & 0xFF));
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

    if (command == COMMAND_EXTRACT_VENTILATIONS)
        extractionBuffer.clear();
    const int wireCode = wireCodeOf(command);
    if (wireCode >= 0)
        frame.append(static_cast<char>(wireCode));

    const int statusByte = statusByteOf(ackType);
    unsigned int length = static_cast<unsigned int>(parameter.size());
    length += (command == COMMAND_SYNC_TIME) ? 8 : 1;
    if (statusByte > 0)
        length += 1;
    const auto length16 = static_cast<unsigned short>(length);
    frame.append(static_cast<char>(length16 & 0xFF));
    frame.append(static_cast<char>(length16 >> 8));

    if (command == COMMAND_SYNC_TIME)
        appendTimeData(frame);
    frame.append(parameter);

    if (statusByte < 0)
        return;
    if (statusByte > 0)
        frame.append(static_cast<char>(statusByte));
    if (wireCode < 0)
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

int SerialPortCommand::decodeCommand(QByteArray *buffer)
{
    logBuffer(QLatin1String("decodeCommand - "), *buffer);

    if (buffer->isEmpty() || buffer->at(0) != startByte) {
        emit corruptedBuffer(ERROR_CORRUPTED_BUFFER);
        buffer->clear();
        log(QStringLiteral("decodeCommand - Unknown command, erasing buffer"));
        return -1;
    }
    if (buffer->size() <= 5) {
        log(QStringLiteral("decodeCommand - Data is not complete"));
        return 0;
    }

    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer->constData());
    const int length = bytes[3] | (bytes[4] << 8);
    if (buffer->size() < length + 5) {
        log(QStringLiteral("decodeCommand - Data is not complete"));
        return 0;
    }

    if (!checkCRC(buffer, length + 4, bytes[length + 4])) {
        log(QStringLiteral("decodeCommand -  CRC ERROR"));
        emit decodeError(ERROR_BAD_CRC);
        buffer->clear();
        return -1;
    }

    const int payloadSize = qMax(0, length - 1);
    const QByteArray payload = buffer->mid(5, payloadSize);
    if (length == 2 && firstByte(payload) == 0x7F) {
        log(QStringLiteral("decodeCommand -  Received ACK_NOK"));
        emit decodeError(ERROR_NOK_RECEIVED);
        buffer->clear();
        return -1;
    }

    const unsigned char wireCode = bytes[1];
    const unsigned char deviceStatus = bytes[2];
    buffer->remove(length + 4, 1);
    handleAnswer(wireCode, deviceStatus, payload);
    return length + 4;
}

void SerialPortCommand::handleAnswer(unsigned char wireCode, unsigned char deviceStatus,
                                     const QByteArray &payload)
{
    const QString decodeTag = QStringLiteral("decodeCommand ");
    const unsigned char answer = firstByte(payload);

    switch (wireCode) {
    case 0x10:
        log(decodeTag + "UPDATE_REQUEST");
        emit commandReceived(COMMAND_UPDATE_REQUEST, nullptr);
        break;
    case 0x15:
        log(decodeTag + "UPDATE_SIGNATURE");
        if (deviceStatus == 0x25)
            emit commandReceivedStr(COMMAND_UPDATE_SIGNATURE, QStringLiteral("erased"));
        else if (deviceStatus == 0x15)
            emit commandReceivedStr(COMMAND_UPDATE_SIGNATURE, QStringLiteral("acked"));
        else
            log(decodeTag + "UPDATE_SIGNATURE - Unknown answer 0x" + hexByte(deviceStatus));
        break;
    case 0x20:
        log(decodeTag + "UPDATE_HASH");
        emit commandReceived(COMMAND_UPDATE_HASH, nullptr);
        break;
    case 0x40:
        log(decodeTag + "UPDATE_FIRMWARE");
        if (answer == 0xA5)
            emit commandReceivedStr(COMMAND_UPDATE_FIRMWARE, QStringLiteral("validated"));
        else if (answer == 0xDC)
            emit commandReceivedStr(COMMAND_UPDATE_FIRMWARE, QStringLiteral("acked"));
        else
            log(decodeTag + "UPDATE_FIRMWARE - Unknown answer 0x" + hexByte(answer));
        break;
    case 0x45:
        log(decodeTag + "UPDATE_EXIT");
        emit commandReceivedStr(COMMAND_UPDATE_EXIT,
                                answer == 0xA5 ? QStringLiteral("updated") : QStringLiteral("failed"));
        break;
    case 0x70:
        log(decodeTag + "VERSION");
        emitVersion(payload);
        break;
    case 0x71: {
        log(decodeTag + "BOOT_VERSION");
        const QString text = QString::fromUtf8(payload);
        log(QStringLiteral("bootloader version: ") + text);
        emit commandReceivedStr(COMMAND_BOOT_VERSION, text);
        break;
    }
    case 0x75:
        log(decodeTag + "SERIAL_NUMBER");
        emitSerialNumber(payload);
        break;
    case 0x80:
        log(decodeTag + "PING");
        emit commandReceived(COMMAND_PING, nullptr);
        break;
    case 0x85:
        log(decodeTag + "SYNC_TIME");
        emit commandReceived(COMMAND_SYNC_TIME, nullptr);
        break;
    case 0xA0:
        log(decodeTag + "extract ventilation ACK");
        emit commandReceived(COMMAND_EXTRACT_VENTILATIONS_ACK, nullptr);
        break;
    case 0xA5:
        log(decodeTag + "EXTRACT_VENTILATIONS");
        extractionBuffer.append(payload);
        emit commandReceived(COMMAND_EXTRACT_VENTILATIONS, nullptr);
        break;
    case 0xB0:
        log(decodeTag + "EXTRACT_VENTILATIONS_END");
        emit commandReceived(COMMAND_EXTRACT_VENTILATIONS_END, &extractionBuffer);
        break;
    case 0xD0:
        log(decodeTag + "ERASE_DATA");
        if (answer == 0xA5) {
            log(decodeTag + "ERASE_DATA - Erased done");
            emit commandReceivedStr(COMMAND_ERASE_DATA, QStringLiteral("erased"));
        } else if (answer == 0xDC) {
            log(decodeTag + "ERASE_DATA - Erased acked");
            emit commandReceivedStr(COMMAND_ERASE_DATA, QStringLiteral("acked"));
        } else {
            log(decodeTag + "ERASE_DATA - Unknown answer 0x" + hexByte(answer));
        }
        break;
    case 0xE5:
        log(decodeTag + "DIAGNOSTIC");
        emit commandReceived(COMMAND_DIAGNOSTIC_ON, nullptr);
        break;
    default:
        log(QStringLiteral("decodeCommand - Unknown command"));
        break;
    }
}

void SerialPortCommand::emitVersion(const QByteArray &payload)
{
    const bool noVersion =
        std::all_of(payload.cbegin(), payload.cend(), [](char byte) { return byte == char(0xFF); });
    if (noVersion) {
        log(QStringLiteral("decodeCommand VERSION - No version"));
        emit commandReceivedStr(COMMAND_VERSION, QStringLiteral("Unknown"));
        return;
    }
    QString text = QString::fromUtf8(payload);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    emit commandReceivedStr(COMMAND_VERSION, text);
}

void SerialPortCommand::emitSerialNumber(const QByteArray &payload)
{
    QString serial = QString::fromUtf8(payload.left(4));
    if (payload.left(3) == QByteArrayLiteral("000")) {
        serial += QString::fromUtf8(payload.mid(4, 4));
    } else {
        if (payload.size() > 4)
            serial += hexByte(static_cast<unsigned char>(payload.at(4)));
        serial += QString::fromUtf8(payload.mid(5, 3));
    }
    emit commandReceivedStr(COMMAND_SERIAL_NUMBER, serial);
}
