/*
 * Queues byte pieces and emits each through released, in order. A piece with a pause arms the
 * single-shot timer and waits for it; pieces without one follow at once. m_headPaused records that
 * the head's pause has run out. m_pumping stops a slot of released that posts again from
 * re-entering the loop.
 */
#include "outbox.h"

Outbox::Outbox(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Outbox::pauseOver);
}

void Outbox::post(const QByteArray &bytes, int pauseMs)
{
    m_pieces.enqueue(Piece{bytes, pauseMs});
    pump();
}

void Outbox::clear()
{
    m_pieces.clear();
    m_timer.stop();
    m_headPaused = false;
}

void Outbox::pauseOver()
{
    m_headPaused = true;
    pump();
}

void Outbox::pump()
{
    // While the timer runs, newly posted pieces wait behind the paused head.
    if (m_pumping || m_timer.isActive())
        return;
    m_pumping = true;
    while (!m_pieces.isEmpty()) {
        if (m_pieces.head().pauseMs > 0 && !m_headPaused) {
            m_timer.start(m_pieces.head().pauseMs);
            break;
        }
        m_headPaused = false;
        const Piece piece = m_pieces.dequeue();
        emit released(piece.bytes); // may clear the outbox
    }
    m_pumping = false;
}
