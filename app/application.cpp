#include "application.h"

#include "applicationfont.h"
#include "documentsfolder.h"
#include "interruptnotifier.h"
#include "singleinstance.h"
#include "startfile.h"
#include "startupenvironment.h"
#include "tasksmanager.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

#include <cstdlib>

ProgramWindow::ProgramWindow(QGuiApplication &application, QObject *talvik, TasksManager *dokManager)
{
    QGuiApplication::setWindowIcon(QIcon(":/content/images/appicon.png"));

    qmlEngine = std::make_unique<QQmlApplicationEngine>();
    const QUrl startUrl(QStringLiteral("qrc:Main/main.qml"));
    exitWhenStartFileFails(*qmlEngine, startUrl, application);
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("talvik"), talvik);
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("dokManager"), dokManager);
    qmlEngine->addImportPath(QCoreApplication::applicationDirPath() + "/qml");
    qmlEngine->addImportPath(":/");
    qmlEngine->load(startUrl);
    if (!isLoaded())
        return;

    interruptNotifier = std::make_unique<InterruptNotifier>();
    QObject::connect(interruptNotifier.get(), &InterruptNotifier::interrupted, [dokManager] {
        dokManager->close();
        std::exit(0);
    });

    installApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
}

ProgramWindow::~ProgramWindow() = default;

bool ProgramWindow::isLoaded() const
{
    return !qmlEngine->rootObjects().isEmpty();
}

int runApplication(int argc, char **argv, QObject *talvik, TasksManager *dokManager)
{
    setStartupEnvironment();
    if (isRunning()) {
        qWarning().noquote() << "Application is already running";
        return 0;
    }
    setScalingEnvironment();

    QGuiApplication application(argc, argv);
    createDocumentsFolder();
    const ProgramWindow window(application, talvik, dokManager);
    if (!window.isLoaded())
        return -1;
    return QGuiApplication::exec();
}
