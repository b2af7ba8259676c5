#pragma once

#include "database.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>

#include <memory>

class QQuickWindow;

// One run of the program as its executable builds it: the link objects, the driver, the
// database and the controller, the real start file with the real modules, the application
// font; the adapter search finds the given serial device (the simulated device's link, which
// may appear only later, as a device plugged in after the start).
class ProgramSession
{
public:
    ProgramSession(const QString &serialDevice, const QString &databasePath);
    ~ProgramSession();

    // Waits until the splash is gone and the main window is shown; nullptr on time-out.
    QQuickWindow *waitForMainWindow();
    QQuickWindow *mainWindow() const { return window; }
    bool splashShown() const { return splashWasShown; }

    TasksManager &controller() { return dokManager; }
    Talvik &driver() { return talvik; }

private:
    Talvik talvik;
    Database db;
    TasksManager dokManager;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;
    bool splashWasShown = false;
};
