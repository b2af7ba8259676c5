#include "application.h"
#include "documentsfolder.h"
#include "programobjects.h"
#include "serialportcommunication.h"

#include <QtQml/qqmlextensionplugin.h>

// Process-wide objects, built in this order during static initialisation,
// destroyed in the reverse order at process exit.

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// The link objects, the driver `talvik`, the database `db` and the controller `dokManager`.
ProgramObjects program(new SerialPortCommunication(nullptr), databaseFilePath());

} // namespace

int qMain(int argc, char **argv)
{
    return runApplication(argc, argv, &program.talvik, &program.dokManager);
}

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
