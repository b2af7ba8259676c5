#include "csvexport.h"

#include "controllerlog.h"
#include "csv.h"
#include "ventilation.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

namespace {

using ControllerLog::log;
using ControllerLog::quoted;

const QString csvSuffix = QStringLiteral(".csv");

// The file name, or the first of "name (2).csv", "name (3).csv", ... that is not in taken. Names
// that differ in letter case only are one file on Windows.
QString freeFileName(const QString &fileName, QSet<QString> &taken)
{
    QString name = fileName;
    const QString stem = fileName.chopped(csvSuffix.size());
    for (int number = 2; taken.contains(name.toCaseFolded()); ++number)
        name = stem + QStringLiteral(" (%1)").arg(number) + csvSuffix;
    taken.insert(name.toCaseFolded());
    return name;
}

// False when the file cannot be opened or written whole; a file cut short is removed.
bool writeCsvFile(const Ventilation &ventilation, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        log(QStringLiteral("Error: cannot open file ") + quoted(fileName));
        return false;
    }
    QTextStream stream(&file);
    const bool written = getCSVFile(ventilation, stream);
    stream.flush();
    file.close();
    if (!written || stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        log(QStringLiteral("Error: cannot write file ") + quoted(fileName));
        if (!file.remove())
            log(QStringLiteral("Error: cannot remove the incomplete file ") + quoted(fileName));
        return false;
    }
    return true;
}

} // namespace

int writeCsvFiles(const QList<Ventilation> &ventilations, const QString &folderUrl)
{
    QSet<QString> taken;
    int written = 0;
    for (const Ventilation &ventilation : ventilations) {
        if (!writeCsvFile(ventilation, freeFileName(computeCsvFilename(folderUrl, ventilation), taken)))
            break;
        ++written;
    }
    return written;
}
