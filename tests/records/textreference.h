#pragma once

#include "hexParser.h"

#include <QByteArray>
#include <QList>

// The dump rules written on the hexadecimal text exactly as they read, for comparison with
// the parser, which works on the bytes.
namespace textreference {

QList<QByteArray> splitEeprom(const QByteArray &eeprom);
Ventilation ventilationParser(const QByteArray &body);
VentilationHeader headerParser(const QByteArray &text);
Cycle cycleParser(const QByteArray &text);

} // namespace textreference
