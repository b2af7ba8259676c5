#include "update.h"

#include "localfilename.h"
#include "logtag.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

namespace {

constexpr qint64 versionBlockSize = 2048;

// The package lines pad their tag one column more.
void logLine(const char *name, const QString &message)
{
    qDebug().noquote() << logTag(name, 25) + message;
}

// The parts as Qt's debug stream prints a list of strings: QList("1", "4", "0").
QString listText(const QStringList &parts)
{
    QString text;
    QDebug(&text).nospace() << parts;
    return text;
}

struct VersionNumbers
{
    int major;
    int minor;
    int patch;
};

VersionNumbers versionNumbers(const QStringList &parts)
{
    return {parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt()};
}

} // namespace

bool isFolderValid(const QString &folderUrl)
{
    for (const QString &fileName : {firmwareHashFileName, firmwareSignatureFileName, firmwareImageFileName}) {
        if (!QFile::exists(computelocalFilename(folderUrl, fileName))) {
            logLine("updateFirmware", QStringLiteral("Error: one file does not exist"));
            return false;
        }
    }
    return true;
}

QString extractVersionFromBinary(const QString &imageFileName)
{
    QFile image(imageFileName);
    if (!image.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray block = image.read(versionBlockSize);
    image.close();

    const QString version = QString::fromUtf8(block).section(QLatin1Char('.'), 0, 2);
    logLine("extractVersionFromBinary", QStringLiteral("Version: ") + version);
    return version;
}

bool isVersionSuperior(const QString &currentVersion, const QString &newVersion)
{
    const QStringList currentParts =
        currentVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QStringList newParts = newVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    logLine("isVersionSuperior", QStringLiteral("Current version: ") + listText(currentParts));
    logLine("isVersionSuperior", QStringLiteral("New version: ") + listText(newParts));
    if (currentParts.size() < 3 || newParts.size() < 3)
        return false;

    const VersionNumbers current = versionNumbers(currentParts);
    const VersionNumbers next = versionNumbers(newParts);
    if (next.major != current.major)
        return next.major > current.major;
    if (next.minor != current.minor)
        return next.minor > current.minor;
    return next.patch > current.patch;
}

FirmwareCheck checkFirmwareUpdate(const QString &folderUrl, bool forceDowngrade,
                                  const std::function<QString()> &deviceVersion)
{
    logLine("updateFirmware", QStringLiteral("path : ") + folderUrl);
    if (!isFolderValid(folderUrl)) {
        logLine("updateFirmware", QStringLiteral("Error: folder is not valid"));
        return {FirmwareCheck::BadFolder, QString()};
    }
    if (forceDowngrade)
        return {FirmwareCheck::StartUpdate, QString()};

    const QString imageVersion =
        extractVersionFromBinary(computelocalFilename(folderUrl, firmwareImageFileName));
    if (!isVersionSuperior(deviceVersion(), imageVersion)) {
        logLine("updateFirmware", QStringLiteral("Update is not available"));
        return {FirmwareCheck::NotNewer, imageVersion};
    }
    return {FirmwareCheck::StartUpdate, imageVersion};
}
