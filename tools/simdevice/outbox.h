#pragma once

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QTimer>

// Releases pieces of bytes in the order they were posted, each after its own pause,
// counted from the release of the piece before it.
class Outbox : public QObject
{
    Q_OBJECT

public:
    explicit Outbox(QObject *parent = nullptr);

    void post(const QByteArray &bytes, int pauseMs = 0);
    void clear();
    bool isEmpty() const { return m_pieces.isEmpty(); }

signals:
    void released(const QByteArray &bytes);

private:
    struct Piece
    {
        QByteArray bytes;
        int pauseMs;
    };

    void pump();
    void pauseOver();

    QQueue<Piece> m_pieces;
    QTimer m_timer;
    bool m_headPaused = false;
    bool m_pumping = false;
};
