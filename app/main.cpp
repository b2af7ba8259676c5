#include "applicationfont.h"
#include "documentsfolder.h"
#include "interruptnotifier.h"
#include "singleinstance.h"
#include "startfile.h"
#include "startupenvironment.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>

// Process-wide objects, built in this order during static initialisation,
// destroyed in the reverse order at process exit.

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

// ---------------------------------------------------------------------------
// Device driver, database and controller.
// Not wired yet: device/talvik.h, records/database.h and app/tasksmanager.h
// are still to come. When they land, define here, in this order (the four
// link objects as separate statics so that they are created in this order,
// whatever the order in which a call evaluates its arguments):
//
//   static SerialPortCommunication *const serialLink = new SerialPortCommunication(nullptr);
//   static SerialPortCommand *const frameCodec = new SerialPortCommand(nullptr);
//   static CommandHandler *const commandHandler = new CommandHandler(nullptr);
//   static StateMachine *const stateMachine = new StateMachine(nullptr);
//   static Talvik talvik(nullptr, stateMachine, commandHandler, frameCodec, serialLink);
//   static Database db(nullptr);
//   static TasksManager dokManager(nullptr, &talvik, &db, databaseFilePath());
//
// then fill in publishContextObjects() and closeController() below.
// ---------------------------------------------------------------------------

namespace {

// Root-context properties seen by QML: "talvik", then "dokManager".
void publishContextObjects(QQmlContext *context)
{
    // context->setContextProperty("talvik", &talvik);
    // context->setContextProperty("dokManager", &dokManager);
    Q_UNUSED(context);
}

// What SIGINT does on the GUI thread before the process ends.
void closeController()
{
    // dokManager.close();
}

} // namespace

int qMain(int argc, char **argv)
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
    publishContextObjects(engine.rootContext());
    engine.addImportPath(QCoreApplication::applicationDirPath() + "/qml");
    engine.addImportPath(":/");
    engine.load(startUrl);
    if (engine.rootObjects().isEmpty())
        return -1;

    InterruptNotifier interruptNotifier;
    QObject::connect(&interruptNotifier, &InterruptNotifier::interrupted, [] {
        closeController();
        std::exit(0);
    });

    installApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    return QGuiApplication::exec();
}

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
