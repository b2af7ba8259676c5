/*
 * The device end of a pseudo-terminal. plugIn opens a fresh master/slave pair in raw mode and
 * watches the master for input. readMaster gathers bytes and cuts them into frames that begin with
 * 0x40 and carry a little-endian 16-bit length in bytes 2 and 3. Each complete frame is recorded,
 * signalled and handed to onFrame, in that order. unplug closes both ends and drops any partial
 * frame.
 */
#include "ptypeer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer(QObject *parent) : QObject(parent) {}

PtyPeer::~PtyPeer()
{
    unplug();
}

bool PtyPeer::plugIn()
{
    // Unplugging first makes a second plugIn replace the old pair instead of leaking its
    // descriptors.
    unplug();
    char path[128] = {};
    if (openpty(&masterFd, &slaveFd, path, nullptr, nullptr) != 0)
        return false;
    termios settings;
    tcgetattr(slaveFd, &settings);
    // Raw mode passes every byte through unchanged, without line editing, echo or translation.
    cfmakeraw(&settings);
    tcsetattr(slaveFd, TCSANOW, &settings);
    // A non-blocking master makes the read loop below end when no bytes are left, instead of
    // hanging.
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    name = QString::fromLocal8Bit(path);
    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PtyPeer::readMaster);
    return true;
}

void PtyPeer::unplug()
{
    if (notifier) {
        // May run inside the notifier's own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
    masterFd = slaveFd = -1;
    pending.clear();
}

void PtyPeer::write(const QByteArray &bytes)
{
    if (masterFd >= 0 && !bytes.isEmpty())
        (void)!::write(masterFd, bytes.constData(), size_t(bytes.size()));
}

void PtyPeer::readMaster()
{
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(masterFd, chunk, sizeof chunk);
        if (count <= 0)
            break;
        pending.append(chunk, int(count));
    }
    while (!pending.isEmpty()) {
        // Bytes before a 0x40 start byte are discarded one at a time.
        if (pending.at(0) != char(0x40)) {
            pending.remove(0, 1);
            continue;
        }
        if (pending.size() < 4)
            return;
        // The four header bytes are followed by length bytes. For example, "40 80 01 00" gives
        // length 1, so the whole frame is 5 bytes.
        const int length = quint8(pending.at(2)) | (quint8(pending.at(3)) << 8);
        if (pending.size() < 4 + length)
            return;
        const QByteArray frame = pending.left(4 + length);
        pending.remove(0, 4 + length);
        frames << frame;
        emit frameReceived(frame);
        if (onFrame)
            onFrame(frame);
        // A handler may have unplugged the peer, which closes the master and clears pending, so
        // parsing stops here.
        if (masterFd < 0)
            return;
    }
}
