#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A raw pseudo-terminal: the program opens slavePath() with QSerialPort,
// the test reads and writes the master side.
class ScriptedTerminal : public QObject
{
    Q_OBJECT

public:
    explicit ScriptedTerminal(QObject *parent = nullptr);
    ~ScriptedTerminal() override;

    bool isOpen() const { return masterFd >= 0; }
    QString slavePath() const { return path; }

    void write(const QByteArray &bytes);
    // Bytes the program wrote that no readyRead slot has taken yet.
    QByteArray takeReceived();
    // Waits until at least `count` bytes have arrived from the program.
    bool waitForBytes(int count, int timeoutMs = 5000);
    void close();

signals:
    void bytesReceived();

private:
    void readMaster();

    int masterFd = -1;
    int slaveFd = -1;
    QString path;
    QSocketNotifier *notifier = nullptr;
    QByteArray received;
};
