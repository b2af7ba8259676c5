#pragma once

#include <QByteArray>
#include <QString>

// Payloads of the device's identity answers.
namespace IdentityPayloads {

// A version text as the device stores it: the text, then a NUL.
QByteArray versionText(const QString &text);
// What a device without a version holds: all bytes 0xFF.
QByteArray unknownVersion();

// A serial number in one of its two forms: "000" and five more characters (8 characters, sent as
// they are), or four characters, two hexadecimal digits and three characters (9 characters; the
// digits travel as one byte). Anything else gives an empty payload.
QByteArray serialNumber(const QString &text);

} // namespace IdentityPayloads
