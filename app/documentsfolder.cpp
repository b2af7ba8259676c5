#include "documentsfolder.h"

#include <QDir>
#include <QStandardPaths>

QString databaseFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/brindock.db";
}

bool createDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QDir().mkpath(folder);
}
