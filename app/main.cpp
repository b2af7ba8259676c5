#include "application.h"
#include "command.h"
#include "command_handler.h"
#include "database.h"
#include "documentsfolder.h"
#include "serialportcommunication.h"
#include "state_machine.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QtQml/qqmlextensionplugin.h>

// Process-wide objects, built in this order during static initialisation,
// destroyed in the reverse order at process exit.

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// The four link objects belong to nobody: the driver's close() deletes them.
// Separate statics, so that they are created in this order.
SerialPortCommunication *const serialLink = new SerialPortCommunication(nullptr);
SerialPortCommand *const frameCodec = new SerialPortCommand(nullptr);
CommandHandler *const commandHandler = new CommandHandler(nullptr);
StateMachine *const stateMachine = new StateMachine(nullptr);

Talvik talvik(nullptr, stateMachine, commandHandler, frameCodec, serialLink);
Database db(nullptr);
TasksManager dokManager(nullptr, &talvik, &db, databaseFilePath());

} // namespace

int qMain(int argc, char **argv)
{
    return runApplication(argc, argv, &talvik, &dokManager);
}

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
