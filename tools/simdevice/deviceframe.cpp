/*
 * Builds device frames and corrupts their CRC for tests; the CRC is computed over every byte
 * before it, from start byte through payload.
 */
#include "deviceframe.h"

#include "bitwisecrc.h"
#include "wirecodes.h"

QByteArray buildDeviceFrame(unsigned char code, const QByteArray &payload, unsigned char status)
{
    // The length counts the CRC byte too, so an empty payload gives length 1 and a 6-byte frame.
    const int length = payload.size() + 1;
    QByteArray frame;
    frame.reserve(length + 5);
    frame.append(char(VelmoraWire::StartByte));
    frame.append(char(code));
    frame.append(char(status));
    frame.append(char(length & 0xFF));
    frame.append(char((length >> 8) & 0xFF));
    frame.append(payload);
    frame.append(char(bitwiseCrc8(frame)));
    return frame;
}

QByteArray withBadCrc(QByteArray frame)
{
    if (!frame.isEmpty())
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
    return frame;
}
