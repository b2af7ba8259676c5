#pragma once

#include <QByteArray>

// Frames built and taken apart by hand in the tests, independent of the program's codec.
namespace FrameBytes {

// 40, code, length (body + 1), body, CRC-8.
QByteArray hostFrame(unsigned char code, const QByteArray &body = QByteArray());
// 40, code, status, length (payload + 1), payload, CRC-8.
QByteArray deviceFrame(unsigned char code, const QByteArray &payload = QByteArray(),
                       unsigned char status = 0);

// The size of the device frame at the head of the bytes, or 0 while its length is not there yet.
qsizetype deviceFrameSize(const QByteArray &bytes);
unsigned char deviceCode(const QByteArray &frame);
unsigned char deviceStatus(const QByteArray &frame);
QByteArray devicePayload(const QByteArray &frame);
bool deviceCrcMatches(const QByteArray &frame);

} // namespace FrameBytes
