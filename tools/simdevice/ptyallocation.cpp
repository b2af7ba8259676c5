/*
 * Opens up to 16 pseudo-terminals and takes the first whose slave no serial-port lock file names.
 * On the sixteenth attempt, it takes the pair even if it is locked. Holding the rejected pairs
 * open forces each openpty to hand out a new number.
 */
#include "ptyallocation.h"

#include <QFileInfo>
#include <QList>

#include <pty.h>
#include <unistd.h>

namespace {

bool isLockedForSerialPorts(const QString &slavePath)
{
    // Example: "/dev/pts/3" becomes "pts/3", then "pts_3", and is looked for as
    // "/run/lock/LCK..pts_3", then in /var/lock and /tmp.
    QString lockName = slavePath;
    lockName.remove(0, QStringLiteral("/dev/").size());
    lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : {"/run/lock", "/var/lock", "/tmp"}) {
        if (QFileInfo::exists(QStringLiteral("%1/LCK..%2").arg(QLatin1String(folder), lockName)))
            return true;
    }
    return false;
}

} // namespace

bool openUnlockedPty(PtyPair &pair)
{
    // Rejected pairs stay open until the end so that the next openpty picks another number.
    QList<PtyPair> rejected;
    bool opened = false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        PtyPair candidate;
        char name[256] = {};
        // A failure on the first attempt returns false with errno from openpty.
        if (::openpty(&candidate.master, &candidate.slave, name, nullptr, nullptr) != 0)
            break;
        candidate.slavePath = QString::fromLocal8Bit(name);
        // The last attempt is accepted even when locked, rather than failing.
        if (!isLockedForSerialPorts(candidate.slavePath) || attempt == 15) {
            pair = candidate;
            opened = true;
            break;
        }
        rejected.append(candidate);
    }
    // The chosen pair is never in this list, so only rejected pairs are closed.
    for (const PtyPair &unused : std::as_const(rejected)) {
        ::close(unused.master);
        ::close(unused.slave);
    }
    return opened;
}
