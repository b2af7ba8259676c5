#include "programobjects.h"

#include "command.h"
#include "command_handler.h"
#include "serialportcommunication.h"
#include "state_machine.h"

ProgramObjects::ProgramObjects(SerialPortCommunication *serialLink, const QString &databasePath)
    : ProgramObjects(buildLinkObjects(serialLink), databasePath)
{
}

ProgramObjects::LinkObjects ProgramObjects::buildLinkObjects(SerialPortCommunication *serialLink)
{
    // One statement each: the order of construction is the order of these lines.
    LinkObjects links{serialLink, nullptr, nullptr, nullptr};
    links.frameCodec = new SerialPortCommand(nullptr);
    links.commandHandler = new CommandHandler(nullptr);
    links.stateMachine = new StateMachine(nullptr);
    return links;
}

ProgramObjects::ProgramObjects(const LinkObjects &links, const QString &databasePath)
    : talvik(nullptr, links.stateMachine, links.commandHandler, links.frameCodec, links.serialLink),
      db(nullptr), dokManager(nullptr, &talvik, &db, databasePath)
{
}
