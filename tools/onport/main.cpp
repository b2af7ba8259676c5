// Starts the program as usual, except that its adapter search finds the
// serial device given as the first argument:
//   VelmoraQuorixOnPort /dev/pts/7 [Qt options]
#include "application.h"
#include "command.h"
#include "command_handler.h"
#include "database.h"
#include "documentsfolder.h"
#include "givenportlink.h"
#include "serialportcommunication.h"
#include "state_machine.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SERIAL_DEVICE [Qt options]\n", argv[0]);
        return 2;
    }
    const QString portName = QString::fromLocal8Bit(argv[1]);
    argv[1] = argv[0];

    auto *link = new GivenPortLink(portName);
    auto *codec = new SerialPortCommand(nullptr);
    auto *commandHandler = new CommandHandler(nullptr);
    auto *stateMachine = new StateMachine(nullptr);
    Talvik talvik(nullptr, stateMachine, commandHandler, codec, link);
    Database db(nullptr);
    TasksManager dokManager(nullptr, &talvik, &db, databaseFilePath());
    return runApplication(argc - 1, argv + 1, &talvik, &dokManager);
}
