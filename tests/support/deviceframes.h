#pragma once

#include "bitwisecrc.h"

#include <QByteArray>

// A frame as the device sends it: start byte, code, status byte, length, payload, CRC-8.
inline QByteArray deviceFrame(unsigned char code, const QByteArray &payload = QByteArray(),
                              unsigned char status = 0x00)
{
    QByteArray frame;
    frame.append(char(0x40));
    frame.append(char(code));
    frame.append(char(status));
    const int length = static_cast<int>(payload.size()) + 1;
    frame.append(char(length & 0xFF));
    frame.append(char((length >> 8) & 0xFF));
    frame.append(payload);
    frame.append(char(bitwiseCrc8(frame)));
    return frame;
}

inline QByteArray hexBytes(const char *hexText)
{
    return QByteArray::fromHex(QByteArray(hexText).replace(' ', ""));
}
