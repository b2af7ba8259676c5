#include "interruptnotifier.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#ifdef Q_OS_WIN
// The C runtime runs a SIGINT handler on a thread of its own, so a queued
// call to the notifier's thread is safe there.
namespace {
std::atomic<InterruptNotifier *> current{nullptr};
}

void handleCtrlC(int)
{
    std::signal(SIGINT, handleCtrlC);
    if (InterruptNotifier *notifier = current.load())
        QMetaObject::invokeMethod(notifier, "interrupted", Qt::QueuedConnection);
}

InterruptNotifier::InterruptNotifier(QObject *parent) : QObject(parent)
{
    current.store(this);
    installed = std::signal(SIGINT, handleCtrlC) != SIG_ERR;
}

InterruptNotifier::~InterruptNotifier()
{
    std::signal(SIGINT, SIG_DFL);
    current.store(nullptr);
}

void InterruptNotifier::handOver() {}

#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A byte written into this pipe by the handler wakes the event loop (self-pipe).
namespace {
int interruptPipe[2] = {-1, -1};
}

void handleCtrlC(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
    errno = savedErrno;
}

InterruptNotifier::InterruptNotifier(QObject *parent) : QObject(parent)
{
    if (::pipe(interruptPipe) != 0)
        return;
    for (int fd : interruptPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InterruptNotifier::handOver);
    installed = std::signal(SIGINT, handleCtrlC) != SIG_ERR;
}

InterruptNotifier::~InterruptNotifier()
{
    std::signal(SIGINT, SIG_DFL);
    delete notifier;
    for (int &fd : interruptPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void InterruptNotifier::handOver()
{
    char bytes[16];
    bool received = false;
    while (::read(interruptPipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received)
        emit interrupted();
}
#endif
