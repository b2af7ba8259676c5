#pragma once

#include <QString>

// The local path of a folder given as a file URL text (as the folder dialogs give it); empty
// for a text that is no file URL.
QString localFolder(const QString &folderUrl);

// Turns a folder given as a file URL text (as the folder dialogs give it)
// into a local path and appends a separator and the file name.
QString computelocalFilename(const QString &folderUrl, const QString &fileName);
