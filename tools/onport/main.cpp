// Starts the program as usual, except that its adapter search finds the
// serial device given as the first argument:
//   VelmoraQuorixOnPort /dev/pts/7 [Qt options]
#include "application.h"
#include "documentsfolder.h"
#include "givenportlink.h"
#include "programobjects.h"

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

    ProgramObjects program(new GivenPortLink(portName), databaseFilePath());
    return runApplication(argc - 1, argv + 1, &program.talvik, &program.dokManager);
}
