#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// The device side of a pseudo-terminal: collects the host frames written to the
// slave side and writes answers back. Unplugging closes the pair; plugging in opens
// a new one under a new name.
class PtyPeer : public QObject
{
    Q_OBJECT

public:
    explicit PtyPeer(QObject *parent = nullptr);
    ~PtyPeer() override;

    bool plugIn();
    void unplug();
    QString portName() const { return name; }
    void write(const QByteArray &bytes);

    QList<QByteArray> frames;
    // Called for every complete host frame, after it was recorded.
    std::function<void(const QByteArray &frame)> onFrame;

signals:
    void frameReceived(QByteArray frame);

private:
    void readMaster();

    int masterFd = -1;
    int slaveFd = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray pending;
    QString name;
};
