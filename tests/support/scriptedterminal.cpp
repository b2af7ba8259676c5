#include "scriptedterminal.h"

#include "ptyallocation.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

ScriptedTerminal::ScriptedTerminal(QObject *parent) : QObject(parent)
{
    PtyPair pair;
    if (!openUnlockedPty(pair))
        return;
    masterFd = pair.master;
    slaveFd = pair.slave;
    termios settings{};
    tcgetattr(slaveFd, &settings);
    cfmakeraw(&settings);
    tcsetattr(slaveFd, TCSANOW, &settings);
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    path = pair.slavePath;
    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ScriptedTerminal::readMaster);
}

ScriptedTerminal::~ScriptedTerminal()
{
    close();
}

void ScriptedTerminal::close()
{
    delete notifier;
    notifier = nullptr;
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
    masterFd = slaveFd = -1;
}

void ScriptedTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (masterFd >= 0 && done < bytes.size()) {
        const ssize_t n =
            ::write(masterFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
}

void ScriptedTerminal::readMaster()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        received.append(chunk, static_cast<qsizetype>(n));
    }
    emit bytesReceived();
}

QByteArray ScriptedTerminal::takeReceived()
{
    QByteArray bytes = received;
    received.clear();
    return bytes;
}

bool ScriptedTerminal::waitForBytes(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QSignalSpy spy(this, &ScriptedTerminal::bytesReceived);
    while (received.size() < count) {
        if (deadline.hasExpired() || !spy.wait(static_cast<int>(deadline.remainingTime())))
            return received.size() >= count;
    }
    return true;
}
