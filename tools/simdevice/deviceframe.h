#pragma once

#include <QByteArray>

// One device-to-host frame: 40, code, status, length (payload + 1, little-endian), payload, CRC-8.
QByteArray buildDeviceFrame(unsigned char code, const QByteArray &payload = QByteArray(),
                            unsigned char status = 0x00);

// The largest payload a device frame can carry.
constexpr int maxDevicePayload = 65534;

// The same frame with its last byte changed, so that its CRC no longer matches.
QByteArray withBadCrc(QByteArray frame);
