#pragma once

class QObject;
class TasksManager;

// The life of the process once its static objects exist: environment,
// single-instance guard, GUI application, QML engine with the driver and the
// controller published as "talvik" and "dokManager", start file, SIGINT, font
// and event loop. Returns the exit code.
int runApplication(int argc, char **argv, QObject *talvik, TasksManager *dokManager);
