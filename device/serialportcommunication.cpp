#include "serialportcommunication.h"

#include <QDebug>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {
const QString adapterManufacturer = QStringLiteral("FTDI");
}

SerialPortCommunication::SerialPortCommunication(QObject *parent) : QObject(parent) {}

SerialPortCommunication::~SerialPortCommunication()
{
    if (serialPort && serialPort->isOpen()) {
        serialPort->close();
        delete serialPort;
        serialPort = nullptr;
    }
}

QList<SerialPortDescription> SerialPortCommunication::availablePorts() const
{
    QList<SerialPortDescription> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.description(), info.manufacturer()});
    return ports;
}

QString SerialPortCommunication::findAdapter() const
{
    const QList<SerialPortDescription> ports = availablePorts();
    qDebug().noquote() << "SerialPortCommunication - Available ports:" << ports.size();
    for (const SerialPortDescription &port : ports) {
        qDebug().noquote() << "SerialPortCommunication - Port: " + port.portName + " - " + port.description +
                                  " - " + port.manufacturer;
        if (port.manufacturer == adapterManufacturer) {
            qDebug().noquote() << "SerialPortCommunication - FOUND FTDI";
            return port.portName;
        }
    }
    return QString();
}

bool SerialPortCommunication::openSerialPort(const QString &name, int baudRate)
{
    const QString portName = name.isEmpty() ? findAdapter() : name;
    qDebug().noquote() << "SerialPortCommunication - Open port: " + portName + " at " +
                              QString::number(baudRate);

    if (serialPort && serialPort->isOpen()) {
        qDebug().noquote() << "SerialPortCommunication - Port " + portName + " already open";
        return true;
    }

    delete serialPort; // a port closed after its device went away
    serialPort = new QSerialPort(this);
    serialPort->setPortName(portName);
    serialPort->setBaudRate(baudRate, QSerialPort::AllDirections);
    if (!serialPort->open(QIODevice::ReadWrite)) {
        qDebug().noquote() << "SerialPortCommunication - Port " + portName + " not opened";
        delete serialPort;
        serialPort = nullptr;
        return false;
    }
    connect(serialPort, &QSerialPort::readyRead, this, &SerialPortCommunication::readData);
    // The device went away: stop polling the dead port until the driver reopens one.
    connect(serialPort, &QSerialPort::errorOccurred, this,
            [port = serialPort](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError && port->isOpen())
                    port->close();
            });
    qDebug().noquote() << "SerialPortCommunication - Port " + portName + " opened";
    return true;
}

void SerialPortCommunication::closeSerialPort()
{
    qDebug().noquote() << "SerialPortCommunication - Close port";
    if (serialPort && serialPort->isOpen()) {
        serialPort->close();
        delete serialPort;
        serialPort = nullptr;
    }
}

void SerialPortCommunication::sendData(const QByteArray &data)
{
    if (!serialPort || !serialPort->isOpen())
        return;
    serialPort->write(data);
    serialPort->waitForBytesWritten(500);
}

void SerialPortCommunication::readData()
{
    if (!serialPort || !serialPort->isOpen())
        return;
    const QByteArray data = serialPort->readAll();
    qDebug().noquote() << "SerialPortCommunication - readData: " + QString::fromLatin1(data.toHex());
    emit dataReceived(data);
}
