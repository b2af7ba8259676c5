#include "ratelimitedline.h"

#include <algorithm>

namespace {
// How close to its wire time the last byte on the line is waited for without the timer.
constexpr qint64 lastBytePollNs = 1000000;
} // namespace

RateLimitedLine::RateLimitedLine(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RateLimitedLine::deliverDue);
}

void RateLimitedLine::setBytesPerSecond(int bytesPerSecond)
{
    m_bytesPerSecond = std::max(0, bytesPerSecond);
    m_startNs = std::max(m_clock.nsecsElapsed(), m_lineFreeNs);
    m_sentInRun = 0;
    if (!m_queue.isEmpty())
        deliverDue();
}

qint64 RateLimitedLine::nanosecondsFor(qint64 byteCount) const
{
    return byteCount * 1000000000LL / m_bytesPerSecond;
}

void RateLimitedLine::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_bytesPerSecond == 0 && m_queue.isEmpty()) {
        emit delivered(bytes);
        return;
    }
    if (m_queue.isEmpty()) {
        m_startNs = std::max(m_clock.nsecsElapsed(), m_lineFreeNs);
        m_sentInRun = 0;
    }
    m_queue.append(bytes);
    if (!m_timer.isActive())
        deliverDue();
}

void RateLimitedLine::clear()
{
    m_queue.clear();
    m_timer.stop();
}

void RateLimitedLine::deliverDue()
{
    if (m_queue.isEmpty())
        return;
    qint64 count = m_queue.size();
    if (m_bytesPerSecond > 0) {
        const qint64 elapsed = m_clock.nsecsElapsed() - m_startNs;
        const qint64 due = elapsed > 0 ? elapsed * m_bytesPerSecond / 1000000000LL : 0;
        count = std::min(count, due - m_sentInRun);
    }
    if (count > 0) {
        const QByteArray chunk = m_queue.left(count);
        m_queue.remove(0, count);
        m_sentInRun += count;
        if (m_bytesPerSecond > 0)
            m_lineFreeNs = m_startNs + nanosecondsFor(m_sentInRun);
        emit delivered(chunk); // may clear or refill the line
    }
    scheduleNext();
}

void RateLimitedLine::scheduleNext()
{
    if (m_queue.isEmpty() || m_timer.isActive())
        return;
    if (m_bytesPerSecond == 0) {
        m_timer.start(0);
        return;
    }
    const qint64 nowNs = m_clock.nsecsElapsed();
    const qint64 lastDueNs = m_startNs + nanosecondsFor(m_sentInRun + m_queue.size());
    if (lastDueNs - nowNs < lastBytePollNs) {
        // The timer's millisecond steps would hold the last byte back by up to one: look
        // again at every turn of the event loop until it is due.
        m_timer.start(0);
        return;
    }
    // Bytes on their way come out about once a millisecond.
    const qint64 nextDueNs = m_startNs + nanosecondsFor(m_sentInRun + 1);
    const qint64 waitNs = nextDueNs - nowNs;
    m_timer.start(int(std::max<qint64>(1, (waitNs + 999999) / 1000000)));
}
