#pragma once

#include <QString>

// The database file: the user's documents folder followed by "/brindock.db".
QString databaseFilePath();

// Creates the user's documents folder when it does not exist yet (a fresh
// account on Linux may have none), so that the database can be created in it.
// Returns false when the folder is still missing.
bool createDocumentsFolder();
