/*
 * Builds and parses test frames byte by byte. Both builders write 0x40, the code (and a status
 * byte for device frames), and a two-byte little-endian length that counts the body plus the
 * trailing CRC byte. They end with a CRC-8 over every byte before it. The parsers read a device
 * frame at fixed offsets: code at 1, status at 2, length at 3 and 4, and payload from 5 up to the
 * CRC byte.
 */
#include "framebytes.h"

#include "bitwisecrc.h"

#include <initializer_list>

namespace {

QByteArray withCrc(QByteArray frame)
{
    // The CRC runs over the whole frame built so far, including the 0x40 lead byte and the length.
    frame.append(char(bitwiseCrc8(frame)));
    return frame;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

QByteArray lengthBytes(qsizetype length)
{
    // Low byte first: a length of 300 gives 0x2C and then 0x01.
    return bytes({int(length & 0xFF), int((length >> 8) & 0xFF)});
}

} // namespace

namespace FrameBytes {

QByteArray hostFrame(unsigned char code, const QByteArray &body)
{
    return withCrc(bytes({0x40, code}) + lengthBytes(body.size() + 1) + body);
}

QByteArray deviceFrame(unsigned char code, const QByteArray &payload, unsigned char status)
{
    return withCrc(bytes({0x40, code, status}) + lengthBytes(payload.size() + 1) + payload);
}

qsizetype deviceFrameSize(const QByteArray &bytes)
{
    if (bytes.size() < 5)
        return 0;
    // Each byte goes through unsigned char so that a length byte above 0x7f is not sign-extended,
    // such as 0xC9 for a 200-byte payload.
    const int length =
        int(static_cast<unsigned char>(bytes.at(3))) | (int(static_cast<unsigned char>(bytes.at(4))) << 8);
    // Five header bytes plus the length, which already counts the CRC byte: an empty payload has
    // length 1 and makes a 6-byte frame.
    return length + 5;
}

unsigned char deviceCode(const QByteArray &frame)
{
    return frame.size() > 1 ? static_cast<unsigned char>(frame.at(1)) : 0;
}

unsigned char deviceStatus(const QByteArray &frame)
{
    return frame.size() > 2 ? static_cast<unsigned char>(frame.at(2)) : 0;
}

QByteArray devicePayload(const QByteArray &frame)
{
    // Skips the five header bytes and drops the final CRC byte; a frame of six bytes or fewer has
    // no payload.
    return frame.size() > 6 ? frame.mid(5, frame.size() - 6) : QByteArray();
}

bool deviceCrcMatches(const QByteArray &frame)
{
    return !frame.isEmpty() && bitwiseCrc8(frame.chopped(1)) == static_cast<unsigned char>(frame.back());
}

} // namespace FrameBytes
