#pragma once

#include <QByteArray>

// CRC-8, polynomial 0x31, initial value 0, no reflection, no final XOR.
class CRC8
{
public:
    unsigned char calculateCRC(QByteArray data, unsigned short length);
    bool checkCRC(QByteArray data, unsigned char crc);

    // The same computation without the copies, for hot paths.
    static unsigned char compute(const char *data, int length);
};
