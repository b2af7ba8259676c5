#pragma once

#include <QByteArray>

// CRC-8 of the serial frames, computed bit by bit from the polynomial 0x31
// (initial value 0, no reflection, no final XOR). Kept apart from the
// program's table-driven CRC so that the two check each other.
unsigned char bitwiseCrc8(const QByteArray &bytes);
