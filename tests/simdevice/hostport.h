#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The host end of the line in a test: a real QSerialPort on the simulated device's slave,
// collecting everything it reads. Like a careful driver, it closes the port on the first error.
class HostPort : public QObject
{
    Q_OBJECT

public:
    explicit HostPort(QObject *parent = nullptr);

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    void setCloseOnError(bool close) { m_closeOnError = close; }
    QSerialPort &port() { return m_port; }

    void send(const QByteArray &bytes);
    // Waits until `count` bytes have arrived or the time is up; takes and returns what is there.
    QByteArray read(qsizetype count, int timeoutMs = 5000);
    // Waits for one whole device frame; empty when none came in time.
    QByteArray readFrame(int timeoutMs = 5000);
    // Bytes read and not yet taken.
    QByteArray pending() const { return m_received; }

    QList<QSerialPort::SerialPortError> errors() const { return m_errors; }
    int readyReadCount() const { return m_readyReads; }

private:
    void collect();
    void noteError(QSerialPort::SerialPortError error);
    bool waitForData(int timeoutMs);

    QSerialPort m_port;
    QByteArray m_received;
    QList<QSerialPort::SerialPortError> m_errors;
    int m_readyReads = 0;
    bool m_closeOnError = true;
};
