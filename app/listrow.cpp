#include "listrow.h"

#include "ventilation.h"

#include <algorithm>

namespace {

QString ventilationTypeOf(const Ventilation &ventilation)
{
    if (ventilation.isDiagnostic)
        return QStringLiteral("NA");
    switch (ventilation.reanimationMode) {
    case 0:
        return QStringLiteral("Continuous");
    case 1:
        return QStringLiteral("30:2");
    default:
        return QStringLiteral("NA");
    }
}

} // namespace

ListRow listRowOf(const Ventilation &ventilation)
{
    ListRow row;
    row.date = ventilation.date.isValid() ? ventilation.date.toString(QStringLiteral("dd/MM/yy")) : QString();
    row.time = ventilation.time.isValid() ? ventilation.time.toString(QStringLiteral("hh:mm")) : QString();
    row.type = ventilationTypeOf(ventilation);
    row.meanVolume = QString::number(ventilation.meanVolume);
    row.meanFrequency = QString::number(ventilation.meanFrequency);
    row.mode = ventilation.isDiagnostic ? QStringLiteral("Diagnostic") : QStringLiteral("Monitored");
    return row;
}

void sortNewestFirst(QList<Ventilation> &ventilations)
{
    // QDate and QTime order invalid values before every valid one.
    std::sort(ventilations.begin(), ventilations.end(), [](const Ventilation &a, const Ventilation &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.time > b.time;
    });
}
