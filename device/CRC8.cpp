#include "CRC8.h"

#include <array>

namespace {

constexpr std::array<unsigned char, 256> makeTable()
{
    std::array<unsigned char, 256> table{};
    for (int value = 0; value < 256; ++value) {
        unsigned char crc = static_cast<unsigned char>(value);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<unsigned char>((crc << 1) ^ 0x31)
                               : static_cast<unsigned char>(crc << 1);
        table[static_cast<size_t>(value)] = crc;
    }
    return table;
}

constexpr std::array<unsigned char, 256> crcTable = makeTable();

} // namespace

unsigned char CRC8::compute(const char *data, int length)
{
    unsigned char crc = 0;
    for (int i = 0; i < length; ++i)
        crc = crcTable[static_cast<unsigned char>(crc ^ static_cast<unsigned char>(data[i]))];
    return crc;
}

unsigned char CRC8::calculateCRC(QByteArray data, unsigned short length)
{
    const int usable = qMin(static_cast<int>(length), static_cast<int>(data.size()));
    return compute(data.constData(), usable);
}

bool CRC8::checkCRC(QByteArray data, unsigned char crc)
{
    const unsigned short length = static_cast<unsigned short>(data.size());
    return compute(data.constData(), length) == crc;
}
