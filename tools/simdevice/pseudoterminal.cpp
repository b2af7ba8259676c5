/*
 * Owns a pseudo-terminal pair from openUnlockedPty, with a raw slave and a non-blocking master.
 * Socket notifiers turn master activity into the dataRead, dataWritten and ioFailed signals.
 * Writes collect in m_pending and are flushed by writePending. The write notifier is enabled only
 * while the master refuses bytes. The slave descriptor stays open until close.
 */
#include "pseudoterminal.h"

#include "ptyallocation.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int readChunk = 65536;

bool makeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    // FD_CLOEXEC replaces the descriptor flags, so child processes do not inherit the master.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

void dropNotifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    // It may be the one whose signal is being delivered right now.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

} // namespace

PseudoTerminal::PseudoTerminal(QObject *parent) : QObject(parent) {}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open()
{
    if (isOpen())
        return true;

    PtyPair pair;
    if (!openUnlockedPty(pair)) {
        m_errorString =
            QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int master = pair.master;
    const int slave = pair.slave;
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave, TCSANOW, &settings) != 0 || !makeNonBlocking(master) ||
        ::fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
        m_errorString = QStringLiteral("pseudo-terminal set-up failed: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(master);
        ::close(slave);
        return false;
    }

    m_master = master;
    m_slave = slave;
    m_slavePath = pair.slavePath;
    m_errorString.clear();
    m_pending.clear();

    // Reading is watched from the start. The write notifier is created disabled and is only
    // switched on by writePending when the master is full.
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::writePending);
    return true;
}

void PseudoTerminal::close()
{
    if (!isOpen())
        return;
    // The notifiers go before the descriptors are closed, so none is left watching a closed
    // number.
    dropNotifier(m_readNotifier);
    dropNotifier(m_writeNotifier);
    ::close(m_master);
    ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    m_slavePath.clear();
    // Bytes still waiting are dropped; a reopened terminal starts empty.
    m_pending.clear();
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    // When bytes are already pending, a flush is waiting on the write notifier. Appending behind
    // them keeps the order.
    const bool wasIdle = m_pending.isEmpty();
    m_pending.append(bytes);
    if (wasIdle)
        writePending();
}

void PseudoTerminal::writePending()
{
    while (isOpen() && !m_pending.isEmpty()) {
        // A write may take fewer bytes than offered. The rest stays at the front of m_pending for
        // the next pass.
        const ssize_t written = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Waits for room, and the notifier calls writePending again.
                m_writeNotifier->setEnabled(true);
                return;
            }
            fail(QStringLiteral("write on the master failed: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
            m_pending.clear();
            return;
        }
        const QByteArray chunk = m_pending.left(written);
        m_pending.remove(0, written);
        // Each emitted chunk is exactly what one write accepted, in order.
        emit dataWritten(chunk);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PseudoTerminal::readAvailable()
{
    // One 64 KiB buffer is reused. Reading until EAGAIN drains everything in one activation.
    QByteArray buffer(readChunk, Qt::Uninitialized);
    while (isOpen()) {
        const ssize_t count = ::read(m_master, buffer.data(), size_t(buffer.size()));
        if (count > 0) {
            emit dataRead(buffer.left(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of line or an error: stop listening rather than spin on it.
        fail(count == 0 ? QStringLiteral("end of file on the master")
                        : QStringLiteral("read on the master failed: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
        // With reading disabled, no more dataRead comes until the terminal is closed and opened
        // again.
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        return;
    }
}

void PseudoTerminal::fail(const QString &what)
{
    // The error text stays until the next successful open clears it.
    m_errorString = what;
    emit ioFailed(what);
}
