#pragma once

#include <QString>

// The three files of a firmware package folder: the driver sends them, the firmware check
// looks for them.
inline const QString firmwareHashFileName = QStringLiteral("qln-wqx.hash");
inline const QString firmwareSignatureFileName = QStringLiteral("qln-wqx.sign");
inline const QString firmwareImageFileName = QStringLiteral("qln-wqx.bin");
