#pragma once

#include "serialportcommunication.h"

#include <QByteArrayList>

// A link that keeps every frame handed to it instead of writing to a port.
class RecordingLink : public SerialPortCommunication
{
public:
    bool openSerialPort(const QString &, int) override { return true; }
    void closeSerialPort() override {}
    void sendData(const QByteArray &data) override { frames.append(data); }

    QByteArrayList frames;
};
