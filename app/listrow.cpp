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
void appendTwoDigits(QString &text, int number)
{
    text.append(QChar(u'0' + number / 10));
    text.append(QChar(u'0' + number % 10));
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
    QString text;
    text.reserve(8);
    appendTwoDigits(text, date.day());
    text.append(u'/');
    appendTwoDigits(text, date.month());
    text.append(u'/');
    appendTwoDigits(text, year % 100);
    return text;
}

// "hh:mm", as QTime::toString writes it.
QString timeText(const QTime &time)
{
    if (!time.isValid())
        return QString();
    QString text;
    text.reserve(5);
    appendTwoDigits(text, time.hour());
    text.append(u':');
    appendTwoDigits(text, time.minute());
    return text;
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
