#include "singleinstance.h"

#include "logtag.h"

#include <QDebug>

namespace {

// A creation fails when a segment is there after all: another start created it
// after this one's attach, or a segment of another program carries the same
// system key (on System V the key is made of a few bits of the key file's
// inode). Each attempt removes such a segment if it is stale and looks again.
const int attempts = 4;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : shared(key) {}

bool SingleInstanceGuard::anotherInstanceRuns()
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        removeStaleSegment();
        if (shared.attach(QSharedMemory::ReadWrite)) {
            shared.detach();
            return true;
        }
        if (shared.create(1, QSharedMemory::ReadWrite))
            return false;
    }
    // Nothing holds the key that this process can attach to, yet it cannot
    // create the segment either: it goes on as the first instance.
    qDebug().noquote() << logTag("SingleInstanceGuard") + QStringLiteral("Cannot hold the segment: ") +
                              shared.errorString();
    return false;
}

void SingleInstanceGuard::removeStaleSegment()
{
    QSharedMemory probe(shared.key());
    if (probe.attach(QSharedMemory::ReadOnly))
        probe.detach();
}

bool isRunning()
{
    static SingleInstanceGuard shared(QStringLiteral("BrindockUniqueApplicationKey"));
    return shared.anotherInstanceRuns();
}
