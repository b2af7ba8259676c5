#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A serial line of limited speed: bytes come out in order, each no earlier than its wire time
// after the one before. A rate of 0 is a line without a limit: bytes come out at once.
// Bytes on their way come out about once a millisecond; the last byte on the line comes out at
// its wire time (its last millisecond is waited for at every turn of the event loop).
class RateLimitedLine : public QObject
{
    Q_OBJECT

public:
    explicit RateLimitedLine(QObject *parent = nullptr);

    void setBytesPerSecond(int bytesPerSecond);
    int bytesPerSecond() const { return m_bytesPerSecond; }

    void send(const QByteArray &bytes);
    // Drops the bytes still on the line.
    void clear();
    qsizetype bytesOnLine() const { return m_queue.size(); }

signals:
    void delivered(const QByteArray &bytes);

private:
    void deliverDue();
    void scheduleNext();
    qint64 nanosecondsFor(qint64 byteCount) const;

    int m_bytesPerSecond = 0;
    QByteArray m_queue;
    QElapsedTimer m_clock;
    qint64 m_startNs = 0;    // when the first byte of the current run started on the wire
    qint64 m_sentInRun = 0;  // bytes of the current run already delivered
    qint64 m_lineFreeNs = 0; // when the last delivered byte was through
    QTimer m_timer;
};
