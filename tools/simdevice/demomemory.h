#pragma once

#include <QByteArray>

// A memory of plausible recorded ventilations in the device's dump format: records introduced by
// F1 EF CC AA with a 12-byte header, cycles introduced by C0 AC with 17 bytes each, little-endian.
// Continuous, 30:2 and 15:2 ventilations take turns. The content depends on the count and the
// first record's number only, and no marker text appears anywhere but where a marker stands. A
// memory from a later first record holds the ventilations recorded after those before it.
QByteArray makeDemoMemory(int ventilationCount = 3, int firstRecord = 0);
