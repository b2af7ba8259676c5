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
    QGuiApplication::setWindowIcon(QIcon(":/content/images/appicon.png"));

    QQmlApplicationEngine engine;
    const QUrl startUrl(QStringLiteral("qrc:Main/main.qml"));
    exitWhenStartFileFails(engine, startUrl, application);
    engine.rootContext()->setContextProperty(QStringLiteral("talvik"), talvik);
    engine.rootContext()->setContextProperty(QStringLiteral("dokManager"), dokManager);
    engine.addImportPath(QCoreApplication::applicationDirPath() + "/qml");
    engine.addImportPath(":/");
    engine.load(startUrl);
    if (engine.rootObjects().isEmpty())
        return -1;

    InterruptNotifier interruptNotifier;
    QObject::connect(&interruptNotifier, &InterruptNotifier::interrupted, [dokManager] {
        dokManager->close();
        std::exit(0);
    });

    installApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    return QGuiApplication::exec();
}
