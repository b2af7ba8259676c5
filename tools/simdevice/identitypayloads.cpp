/*
 * Builds the byte payloads of the simulated device's version and serial-number answers from user
 * text. A serial text that fits neither accepted layout gives an empty array.
 */
#include "identitypayloads.h"

#include <cctype>

namespace {

constexpr int unknownVersionSize = 8;
constexpr int shortSerialSize = 8;
constexpr int longSerialSize = 9;

// Accepts printable ASCII only, 0x20 to 0x7E; an empty text passes.
bool isAscii(const QString &text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

namespace IdentityPayloads {

QByteArray versionText(const QString &text)
{
    return text.toUtf8() + QByteArray(1, '\0');
}

QByteArray unknownVersion()
{
    return QByteArray(unknownVersionSize, char(0xFF));
}

QByteArray serialNumber(const QString &text)
{
    if (!isAscii(text))
        return QByteArray();
    const QByteArray ascii = text.toLatin1();
    // A nine-character text that starts with "000" is rejected. Only eight-character texts may
    // start that way.
    const bool startsWithZeros = ascii.startsWith("000");
    if (ascii.size() == shortSerialSize && startsWithZeros)
        return ascii;
    if (ascii.size() != longSerialSize || startsWithZeros)
        return QByteArray();
    const QByteArray digits = ascii.mid(4, 2);
    if (!std::isxdigit(static_cast<unsigned char>(digits.at(0))) ||
        !std::isxdigit(static_cast<unsigned char>(digits.at(1))))
        return QByteArray();
    // Example: "ABCD1F234" gives "ABCD", the single byte 0x1F, then "234", eight bytes in all.
    return ascii.left(4) + QByteArray::fromHex(digits) + ascii.mid(6);
}

} // namespace IdentityPayloads
