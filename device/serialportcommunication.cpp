#include "serialportcommunication.h"

#include "logtag.h"

#include <QDebug>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {
const QString tag = logTag("SerialPortCommunication");
const QString adapterManufacturer = QStringLiteral("FTDI");
} // namespace

SerialPortCommunication::SerialPortCommunication(QObject *parent) : QObject(parent) {}

SerialPortCommunication::~SerialPortCommunication()
{
    releaseOpenPort();
}

// Closes and deletes the port when it is open; a port object that is not open is left alone.
void SerialPortCommunication::releaseOpenPort()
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
    qDebug().noquote() << tag + QStringLiteral("Available ports:") << ports.size();
    for (const SerialPortDescription &port : ports) {
        qDebug().noquote() << tag + QStringLiteral("Port: ") + port.portName + " - " + port.description +
                                  " - " + port.manufacturer;
        if (port.manufacturer == adapterManufacturer) {
            qDebug().noquote() << tag + QStringLiteral("FOUND FTDI");
            return port.portName;
        }
    }
    return QString();
}

bool SerialPortCommunication::openSerialPort(const QString &name, int baudRate)
{
    const QString portName = name.isEmpty() ? findAdapter() : name;
    qDebug().noquote() << tag + QStringLiteral("Open port: ") + portName + " at " + QString::number(baudRate);

    if (serialPort && serialPort->isOpen()) {
        qDebug().noquote() << tag + QStringLiteral("Port ") + portName + " already open";
        return true;
    }

    serialPort = new QSerialPort(this);
    serialPort->setPortName(portName);
    serialPort->setBaudRate(baudRate, QSerialPort::AllDirections);
    if (!serialPort->open(QIODevice::ReadWrite)) {
        qDebug().noquote() << tag + QStringLiteral("Port ") + portName + " not opened";
        delete serialPort;
        serialPort = nullptr;
        return false;
    }
    // What the line held before the port opened answers nothing this program has asked.
    serialPort->clear(QSerialPort::Input);
    connect(serialPort, &QSerialPort::readyRead, this, &SerialPortCommunication::readData);
    connect(serialPort, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { handlePortError(error); });
    qDebug().noquote() << tag + QStringLiteral("Port ") + portName + " opened";
    return true;
}

void SerialPortCommunication::closeSerialPort()
{
    qDebug().noquote() << tag + QStringLiteral("Close port");
    releaseOpenPort();
}

void SerialPortCommunication::sendData(const QByteArray &data)
{
    if (!serialPort || !serialPort->isOpen())
        return;
    serialPort->write(data);
    // A write error may have closed the port meanwhile.
    if (serialPort)
        serialPort->waitForBytesWritten(500);
}

// A vanished device (adapter unplugged) makes every further read fail at once:
// close the port so that no read loop is left spinning, and tell the driver.
void SerialPortCommunication::handlePortError(int error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!serialPort || !serialPort->isOpen())
        return;
    qDebug().noquote() << tag + QStringLiteral("Port error: ") + serialPort->errorString();
    serialPort->close();
    serialPort->deleteLater();
    serialPort = nullptr;
    emit portLost();
}

void SerialPortCommunication::readData()
{
    if (!serialPort || !serialPort->isOpen())
        return;
    const QByteArray data = serialPort->readAll();
    qDebug().noquote() << tag + QStringLiteral("readData: ") + QString::fromLatin1(data.toHex());
    emit dataReceived(data);
}
