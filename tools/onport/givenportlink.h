#pragma once

#include "serialportcommunication.h"

// A link whose adapter search lists exactly one adapter: the given serial
// device (for instance the simulated device's pseudo-terminal or its link).
class GivenPortLink : public SerialPortCommunication
{
public:
    explicit GivenPortLink(const QString &portName) : portName(portName) {}

protected:
    QList<SerialPortDescription> availablePorts() const override
    {
        return {{portName, QStringLiteral("Given serial device"), QStringLiteral("FTDI")}};
    }

private:
    QString portName;
};
