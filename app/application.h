#pragma once

#include <memory>

class InterruptNotifier;
class QGuiApplication;
class QObject;
class QQmlApplicationEngine;
class TasksManager;

// The program's window on a GUI application that exists already: the window icon, the QML
// engine with the driver and the controller published as "talvik" and "dokManager", its import
// paths and the start file; when the start file gave a root object, the SIGINT hand-over (the
// controller's close(), exit code 0) and the application font. Destroys the engine with it.
class ProgramWindow
{
public:
    ProgramWindow(QGuiApplication &application, QObject *talvik, TasksManager *dokManager);
    ~ProgramWindow();

    // False when the start file gave no root object.
    bool isLoaded() const;
    QQmlApplicationEngine &engine() const { return *qmlEngine; }

private:
    std::unique_ptr<QQmlApplicationEngine> qmlEngine;
    std::unique_ptr<InterruptNotifier> interruptNotifier;
};

// The life of the process once its static objects exist: environment,
// single-instance guard, GUI application, the program's window and the event
// loop. Returns the exit code.
int runApplication(int argc, char **argv, QObject *talvik, TasksManager *dokManager);
