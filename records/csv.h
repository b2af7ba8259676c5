#pragma once

#include "ventilation.h"

#include <QString>
#include <QTextStream>

// Full path of the CSV file of a ventilation in the folder given as a file URL text.
QString computeCsvFilename(QString folderUrl, Ventilation ventilation);

// Writes the whole CSV content of one ventilation into the stream; always true.
bool getCSVFile(Ventilation ventilation, QTextStream &stream);
