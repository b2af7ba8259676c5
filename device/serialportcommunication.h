#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSerialPort;

// What the adapter search needs to know of one port.
struct SerialPortDescription
{
    QString portName;
    QString description;
    QString manufacturer;
};

// The byte link to the device: finds the USB serial adapter, opens the port,
// writes frames and hands every batch of received bytes on.
class SerialPortCommunication : public QObject
{
    Q_OBJECT

public:
    explicit SerialPortCommunication(QObject *parent = nullptr);
    ~SerialPortCommunication() override;

    virtual bool openSerialPort(const QString &name, int baudRate);
    virtual void closeSerialPort();
    virtual void sendData(const QByteArray &data);

signals:
    void dataReceived(QByteArray data);
    // The open port vanished or failed and has been closed.
    void portLost();

protected:
    // The ports the operating system lists, in its order.
    virtual QList<SerialPortDescription> availablePorts() const;

private slots:
    void readData();

private:
    void handlePortError(int error);
    void releaseOpenPort();

    QString findAdapter() const;

    QSerialPort *serialPort = nullptr;
};
