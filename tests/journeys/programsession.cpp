#include "programsession.h"

#include "givenportlink.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

namespace {

constexpr int windowTimeoutMs = 30000;

QQuickWindow *shownWindow(Qt::WindowType type)
{
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->isVisible() && (candidate->flags() & Qt::WindowType_Mask) == type)
            return qobject_cast<QQuickWindow *>(candidate);
    }
    return nullptr;
}

} // namespace

ProgramSession::ProgramSession(const QString &serialDevice, const QString &databasePath)
    : objects(new GivenPortLink(serialDevice), databasePath),
      programWindow(std::make_unique<ProgramWindow>(*qGuiApp, &objects.talvik, &objects.dokManager))
{
    splashWasShown = shownWindow(Qt::SplashScreen) != nullptr;
}

ProgramSession::~ProgramSession()
{
    if (window && window->isVisible())
        window->close();
    objects.dokManager.close();
    programWindow.reset();
}

bool ProgramSession::shortenSplash(int intervalMs)
{
    const QList<QObject *> roots = engine().rootObjects();
    QObject *timer = roots.isEmpty() ? nullptr : roots.first()->findChild<QObject *>("splashScreenTimer");
    return timer && timer->setProperty("interval", intervalMs);
}

QQuickWindow *ProgramSession::waitForMainWindow()
{
    if (!QTest::qWaitFor([&] { return shownWindow(Qt::Window) && !shownWindow(Qt::SplashScreen); },
                         windowTimeoutMs))
        return nullptr;
    window = shownWindow(Qt::Window);
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}
