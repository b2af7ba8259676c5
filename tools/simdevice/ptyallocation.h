#pragma once

#include <QString>

// A raw pseudo-terminal pair whose slave no serial-port lock file names.
// QSerialPort locks "LCK..pts_N" and releases the lock only after it has closed
// the terminal, so a number freed a moment ago in another process can still be
// locked: such numbers are passed over.
struct PtyPair
{
    int master = -1;
    int slave = -1;
    QString slavePath;
};

// Returns false (and sets errno) when no pseudo-terminal could be opened.
bool openUnlockedPty(PtyPair &pair);
