#pragma once

#include <QList>
#include <QString>

struct Ventilation;

// Writes one CSV file per ventilation, in the given order, into the folder given as a file URL
// text. A name that an earlier file of the same call took gets " (2)", " (3)", ... before
// ".csv"; a file of that name already in the folder is replaced. Stops at the first file that
// cannot be opened or written whole, and removes what it wrote of it. Returns the number of
// files written.
int writeCsvFiles(const QList<Ventilation> &ventilations, const QString &folderUrl);
