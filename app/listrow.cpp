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

// Two decimal digits of a number from 0 to 99.
void writeTwoDigits(QChar *out, int number)
{
    out[0] = QChar(u'0' + number / 10);
    out[1] = QChar(u'0' + number % 10);
}

// "dd/MM/yy", as QDate::toString writes it in the Gregorian calendar, digit by digit: the
// locale's formatting costs more than the rest of the row. Other years than 0 to 9999 go there.
QString dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const int year = date.year();
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yy"));
    QChar text[8] = {};
    writeTwoDigits(text, date.day());
    text[2] = u'/';
    writeTwoDigits(text + 3, date.month());
    text[5] = u'/';
    writeTwoDigits(text + 6, year % 100);
    return QString(text, 8);
}

// "hh:mm", as QTime::toString writes it.
QString timeText(const QTime &time)
{
    if (!time.isValid())
        return QString();
    QChar text[5] = {};
    writeTwoDigits(text, time.hour());
    text[2] = u':';
    writeTwoDigits(text + 3, time.minute());
    return QString(text, 5);
}

} // namespace

ListRow listRowOf(const Ventilation &ventilation)
{
    ListRow row;
    row.date = dateText(ventilation.date);
    row.time = timeText(ventilation.time);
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
