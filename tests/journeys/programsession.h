#pragma once

#include "application.h"
#include "programobjects.h"

#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <memory>

// One run of the program inside the test process: the program's own objects and its own window
// start-up (icon, engine, import paths, start file, SIGINT, font) on the test's GUI
// application, with the launcher's link in place of the adapter search: it finds the given
// serial device (the simulated device's link, which may appear only later, as a device plugged
// in after the start).
class ProgramSession
{
public:
    ProgramSession(const QString &serialDevice, const QString &databasePath);
    ~ProgramSession();

    // The start file gave its root object.
    bool isLoaded() const { return programWindow->isLoaded(); }
    // Waits until the splash is gone and the main window is shown; nullptr on time-out.
    QQuickWindow *waitForMainWindow();
    QQuickWindow *mainWindow() const { return window; }
    bool splashShown() const { return splashWasShown; }
    // Shows the splash only that long from now on, for runs that do not look at it; false when
    // the start file has no splash timer.
    bool shortenSplash(int intervalMs);

    TasksManager &controller() { return objects.dokManager; }
    Talvik &driver() { return objects.talvik; }
    QQmlApplicationEngine &engine() const { return programWindow->engine(); }

private:
    ProgramObjects objects;
    std::unique_ptr<ProgramWindow> programWindow;
    QPointer<QQuickWindow> window;
    bool splashWasShown = false;
};
