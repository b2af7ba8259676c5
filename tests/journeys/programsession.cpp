#include "programsession.h"

#include "applicationfont.h"
#include "command.h"
#include "command_handler.h"
#include "givenportlink.h"
#include "state_machine.h"

#include <QGuiApplication>
#include <QQmlContext>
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
    : talvik(nullptr, new StateMachine(nullptr), new CommandHandler(nullptr), new SerialPortCommand(nullptr),
             new GivenPortLink(serialDevice)),
      db(nullptr), dokManager(nullptr, &talvik, &db, databasePath),
      engine(std::make_unique<QQmlApplicationEngine>())
{
    engine->rootContext()->setContextProperty(QStringLiteral("talvik"), &talvik);
    engine->rootContext()->setContextProperty(QStringLiteral("dokManager"), &dokManager);
    engine->addImportPath(QStringLiteral(":/"));
    engine->load(QUrl(QStringLiteral("qrc:Main/main.qml")));
    splashWasShown = shownWindow(Qt::SplashScreen) != nullptr;
    installApplicationFont(QStringLiteral(":/content/fonts/_H_HelveticaNeueInterface.ttf"));
}

ProgramSession::~ProgramSession()
{
    if (window && window->isVisible())
        window->close();
    dokManager.close();
    engine.reset();
}

QQuickWindow *ProgramSession::waitForMainWindow()
{
    QTest::qWaitFor([&] { return shownWindow(Qt::Window) && !shownWindow(Qt::SplashScreen); },
                    windowTimeoutMs);
    window = shownWindow(Qt::Window);
    if (window)
        QTest::qWaitForWindowExposed(window);
    return window;
}
