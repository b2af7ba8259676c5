#include "singleinstance.h"

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : shared(key) {}

bool SingleInstanceGuard::anotherInstanceRuns()
{
    removeStaleSegment();
    if (shared.attach(QSharedMemory::ReadWrite)) {
        shared.detach();
        return true;
    }
    // A failed creation (another start racing this one) is not an error:
    // this process goes on as the first instance.
    shared.create(1, QSharedMemory::ReadWrite);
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
