#pragma once

#include "database.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QString>

class CommandHandler;
class SerialPortCommand;
class SerialPortCommunication;
class StateMachine;

// The program's objects, built in this order on a serial link: the frame codec, the command
// handler and the state machine, the driver on those four, the database and the controller.
// They only store their collaborators: nothing is opened before the controller's init(). The
// four link objects belong to nobody; the driver's close() deletes them.
class ProgramObjects
{
public:
    ProgramObjects(SerialPortCommunication *serialLink, const QString &databasePath);

private:
    struct LinkObjects
    {
        SerialPortCommunication *serialLink;
        SerialPortCommand *frameCodec;
        CommandHandler *commandHandler;
        StateMachine *stateMachine;
    };
    static LinkObjects buildLinkObjects(SerialPortCommunication *serialLink);
    ProgramObjects(const LinkObjects &links, const QString &databasePath);

public:
    Talvik talvik;
    Database db;
    TasksManager dokManager;
};
