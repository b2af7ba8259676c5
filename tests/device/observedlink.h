#pragma once

#include "serialportcommunication.h"

#include <QByteArray>
#include <QList>

// The real link, with the frames it is asked to send recorded and the port list
// of the adapter search supplied by the test.
class ObservedLink : public SerialPortCommunication
{
public:
    using SerialPortCommunication::SerialPortCommunication;

    void sendData(const QByteArray &data) override
    {
        sent << data;
        SerialPortCommunication::sendData(data);
    }
    QList<SerialPortDescription> availablePorts() const override { return ports; }

    // Lists one FTDI adapter at the given port name behind an unrelated port; none when empty.
    void offerAdapter(const QString &portName)
    {
        ports.clear();
        ports << SerialPortDescription{QStringLiteral("/dev/ttyS0"), QStringLiteral("Serial"),
                                       QStringLiteral("ftdi")};
        if (!portName.isEmpty())
            ports << SerialPortDescription{portName, QStringLiteral("USB Serial"), QStringLiteral("FTDI")};
    }

    QList<QByteArray> sent;
    QList<SerialPortDescription> ports;
};
