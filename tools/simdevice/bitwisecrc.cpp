/*
 * Shifts each byte through the register most significant bit first, XORing in the polynomial
 * whenever a set top bit falls out; an empty array gives 0.
 */
#include "bitwisecrc.h"

namespace {

constexpr unsigned char polynomial = 0x31;

} // namespace

unsigned char bitwiseCrc8(const QByteArray &bytes)
{
    unsigned char crc = 0x00;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            const bool highBitSet = (crc & 0x80) != 0;
            crc = static_cast<unsigned char>(crc << 1);
            if (highBitSet)
                crc ^= polynomial;
        }
    }
    return crc;
}
