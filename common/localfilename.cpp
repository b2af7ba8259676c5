#include "localfilename.h"

#include <QDir>
#include <QUrl>

QString localFolder(const QString &folderUrl)
{
    return QUrl(folderUrl, QUrl::TolerantMode).toLocalFile();
}

QString computelocalFilename(const QString &folderUrl, const QString &fileName)
{
    // Windows takes a backslash here; elsewhere a backslash is an ordinary
    // file-name character, so the platform's own separator is used.
    return localFolder(folderUrl) + QDir::separator() + fileName;
}
