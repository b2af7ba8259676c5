/*
 * Wraps a QSerialPort for tests. Every readyRead appends all readable bytes to a private buffer.
 * read and readFrame take bytes from the front of that buffer, and while they wait they spin the
 * event loop through a QSignalSpy. Errors other than NoError are recorded and, unless this is
 * switched off, close the port. Bytes left after a taken frame stay buffered for the next call.
 */
#include "hostport.h"

#include "framebytes.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

HostPort::HostPort(QObject *parent) : QObject(parent)
{
    // Bytes are collected only while an event loop runs, which waitForData provides.
    connect(&m_port, &QSerialPort::readyRead, this, &HostPort::collect);
    connect(&m_port, &QSerialPort::errorOccurred, this, &HostPort::noteError);
}

bool HostPort::open(const QString &path)
{
    m_port.setPortName(path);
    m_port.setBaudRate(115200, QSerialPort::AllDirections);
    return m_port.open(QIODevice::ReadWrite);
}

void HostPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void HostPort::send(const QByteArray &bytes)
{
    m_port.write(bytes);
}

void HostPort::collect()
{
    ++m_readyReads;
    m_received += m_port.readAll();
}

void HostPort::noteError(QSerialPort::SerialPortError error)
{
    // NoError is also signalled when an error is cleared; it is neither recorded nor a reason to
    // close.
    if (error == QSerialPort::NoError)
        return;
    m_errors.append(error);
    if (m_closeOnError && m_port.isOpen())
        m_port.close();
}

bool HostPort::waitForData(int timeoutMs)
{
    if (!m_port.isOpen() || timeoutMs <= 0)
        return false;
    // QSignalSpy::wait runs the event loop, so collect has already appended the new bytes when
    // this returns true.
    QSignalSpy spy(&m_port, &QSerialPort::readyRead);
    return spy.wait(timeoutMs);
}

QByteArray HostPort::read(qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Stops once enough bytes are buffered or a wait fails. An expired deadline gives a remaining
    // time of 0, which waitForData turns into false, and then fewer than count bytes come back.
    while (m_received.size() < count && waitForData(int(deadline.remainingTime()))) {
    }
    const QByteArray taken = m_received.left(count);
    m_received.remove(0, taken.size());
    return taken;
}

QByteArray HostPort::readFrame(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The buffer is checked before any wait, so a frame that is already collected returns at
        // once; the size stays 0 until both length bytes are in.
        const qsizetype size = FrameBytes::deviceFrameSize(m_received);
        if (size > 0 && m_received.size() >= size) {
            const QByteArray frame = m_received.left(size);
            m_received.remove(0, size);
            return frame;
        }
        if (!waitForData(int(deadline.remainingTime())))
            return QByteArray();
    }
}
