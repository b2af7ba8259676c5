#pragma once

#include "firmwarefiles.h"

#include <QString>

#include <functional>

// True when the folder, given as a file URL text, holds the hash, the
// signature and the image of a firmware package.
bool isFolderValid(const QString &folderUrl);

// The version text written at the start of a firmware image: the first
// 2048 bytes up to their third '.'; "" when the file cannot be opened.
QString extractVersionFromBinary(const QString &imageFileName);

// True when newVersion is newer than currentVersion, comparing the first
// three '.'-separated parts as numbers.
bool isVersionSuperior(const QString &currentVersion, const QString &newVersion);

// What a firmware update request leads to.
struct FirmwareCheck
{
    enum Outcome {
        BadFolder,  // a package file is missing
        NotNewer,   // the image is not newer than the device: ask before a downgrade
        StartUpdate // hand the folder to the driver
    };
    Outcome outcome;
    QString imageVersion; // read from the image unless the downgrade was forced
};

// The checks of TasksManager::updateFirmware on a folder URL. The device's
// version is asked for only when the image's version is compared with it,
// that is when forceDowngrade is false.
FirmwareCheck checkFirmwareUpdate(const QString &folderUrl, bool forceDowngrade,
                                  const std::function<QString()> &deviceVersion);
