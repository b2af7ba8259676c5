#pragma once

#include "hexlogtext.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class SerialPortCommunication;
namespace CommandTable {
struct Command;
}

// The frame codec: builds host frames and decodes the device's answers.
class SerialPortCommand : public QObject
{
    Q_OBJECT

public:
    explicit SerialPortCommand(QObject *parent = nullptr);

    void init(SerialPortCommunication *link);

    void sendCommand(int command, const QByteArray &parameter, int ackType);
    void appendTimeData(QByteArray &frame);

    void decodeData(const QByteArray &data);
    int decodeCommand(QByteArray *buffer);
    bool checkCRC(QByteArray *buffer, qsizetype length, unsigned char crc);

    // Drops received bytes not decoded yet, e.g. the rest of a frame cut short
    // before the port was reopened.
    void discardReceivedData();

    // Clock source of the clock bytes; tests override it for a fixed time.
    virtual QDateTime getCurrentQDateTimeMS();

signals:
    void dataHasBeenDecoded();
    void commandReceived(int command, const QByteArray *parameter);
    void commandReceivedStr(int command, QString parameter);
    void decodeError(int errorType);
    // Not emitted any more: bytes before a frame start are dropped, not reported.
    void corruptedBuffer(int errorType = 2);

private:
    void dropBytesBeforeFrameStart(QByteArray *buffer);
    void handleAnswer(unsigned char wireCode, unsigned char deviceStatus, const QByteArray &payload);
    void emitVerdict(const CommandTable::Command &row, unsigned char value);
    QString versionText(const QByteArray &payload);
    static QString serialNumberText(const QByteArray &payload);
    // Logs the message followed by the buffer's hexadecimal text.
    void logBuffer(QLatin1String message, const QByteArray &buffer);

    SerialPortCommunication *link = nullptr;
    QByteArray receiveBuffer;
    QByteArray extractionBuffer;
    // The text of the buffer last logged: each read logs the whole buffer twice.
    HexLogText bufferText;
};
