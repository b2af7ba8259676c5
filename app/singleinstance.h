#pragma once

#include <QSharedMemory>
#include <QString>

// Keeps one instance of the program per user: the first instance holds a
// named shared-memory segment until it ends.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &key);

    // True when another process holds the segment. Otherwise this process
    // creates it and keeps it for the guard's lifetime.
    bool anotherInstanceRuns();

private:
    // Where a segment outlives a process that crashed (System V on Linux and
    // macOS), nobody is attached to it any more: attaching and detaching
    // once removes it, while a live owner keeps it attached.
    void removeStaleSegment();

    QSharedMemory shared;
};

// The program's single-instance test on the key "BrindockUniqueApplicationKey".
// The guard is built on the first call and released at process exit.
bool isRunning();
