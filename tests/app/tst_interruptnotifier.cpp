#include "interruptnotifier.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestInterruptNotifier : public QObject
{
    Q_OBJECT

private slots:
    void sigintReachesTheEventLoop();
    void sigintsBeforeTheLoopRunsGiveOneRequest();
    void defaultBehaviourRestoredAfterwards();
};

void TestInterruptNotifier::sigintReachesTheEventLoop()
{
    InterruptNotifier notifier;
    QVERIFY(notifier.isInstalled());
    QSignalSpy interrupted(&notifier, &InterruptNotifier::interrupted);

    std::raise(SIGINT);
    QCOMPARE(interrupted.count(), 0); // nothing runs inside the signal handler
    QVERIFY(interrupted.wait(10000));
    QCOMPARE(interrupted.count(), 1);

    std::raise(SIGINT);
    QVERIFY(interrupted.wait(10000));
    QCOMPARE(interrupted.count(), 2);
}

void TestInterruptNotifier::sigintsBeforeTheLoopRunsGiveOneRequest()
{
    InterruptNotifier notifier;
    QSignalSpy interrupted(&notifier, &InterruptNotifier::interrupted);
    std::raise(SIGINT);
    std::raise(SIGINT);
    QVERIFY(interrupted.wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(interrupted.count(), 1);
}

void TestInterruptNotifier::defaultBehaviourRestoredAfterwards()
{
    {
        InterruptNotifier notifier;
        QVERIFY(std::signal(SIGINT, handleCtrlC) == &handleCtrlC);
    }
    const auto previous = std::signal(SIGINT, SIG_DFL);
    QVERIFY(previous == SIG_DFL);
}

QTEST_GUILESS_MAIN(TestInterruptNotifier)
#include "tst_interruptnotifier.moc"
