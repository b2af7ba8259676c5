#pragma once

#include <QByteArray>
#include <QObject>

class QTimer;
class SerialPortCommand;

// Supervises the command in flight: a 3000 ms response timer, one resend
// (none for PING), then a failure signal for the driver.
class CommandHandler : public QObject
{
    Q_OBJECT

public:
    explicit CommandHandler(QObject *parent = nullptr);

    void init(SerialPortCommand *codec);
    void handleSendCommand(int command, const QByteArray &parameter, int ackType);
    void handleCommandReceived();
    void handleCommunicationWasSuccesful();
    void timeout();

signals:
    void deviceDidNotRespond(int command);
    void communicationWithDeviceFailedToManyTimes(int command);

public slots:
    void errorHandler(int errorType);

private:
    SerialPortCommand *codec;
    QTimer *responseTimer;
    int retries;
    int lastCommand;
    QByteArray lastParameter;
};
