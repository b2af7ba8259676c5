#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal pair: this side owns the master, a serial port opens the slave path.
// The slave is put in raw mode and one slave descriptor is kept open, so that the master
// neither reports hang-ups nor loses the line while the host closes and reopens the port.
// Reads and writes never block; writes that the terminal cannot take yet wait for room.
class PseudoTerminal : public QObject
{
    Q_OBJECT

public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    bool open();
    // Closes both sides: a host reading the slave then sees the end of the line.
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_errorString; }

    void write(const QByteArray &bytes);
    qsizetype bytesToWrite() const { return m_pending.size(); }

signals:
    void dataRead(const QByteArray &bytes);
    // One write that the terminal accepted.
    void dataWritten(const QByteArray &bytes);
    void ioFailed(const QString &reason);

private:
    void readAvailable();
    void writePending();
    void fail(const QString &what);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_errorString;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending;
};
