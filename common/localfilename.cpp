#include "localfilename.h"

#include <QDir>
#include <QUrl>

QString computelocalFilename(const QString &folderUrl, const QString &fileName)
{
    const QString localFolder = QUrl(folderUrl, QUrl::TolerantMode).toLocalFile();
    // Windows takes a backslash here; elsewhere a backslash is an ordinary
    // file-name character, so the platform's own separator is used.
    return localFolder + QDir::separator() + fileName;
}
