#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT into the signal interrupted() on the thread that created the
// notifier. The SIGINT handler only passes the request on; all work happens
// in the receivers of interrupted(). One notifier at a time.
class InterruptNotifier : public QObject
{
    Q_OBJECT

public:
    explicit InterruptNotifier(QObject *parent = nullptr);
    ~InterruptNotifier() override;

    // False when the hand-over to the event loop could not be set up; SIGINT
    // then keeps its default behaviour.
    bool isInstalled() const { return installed; }

signals:
    void interrupted();

private:
    void handOver();

    bool installed = false;
    QSocketNotifier *notifier = nullptr;
};

// The SIGINT handler installed by InterruptNotifier.
void handleCtrlC(int);
