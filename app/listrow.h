#pragma once

#include <QList>
#include <QString>

struct Ventilation;

// The texts one stored ventilation shows as a row of the list.
struct ListRow
{
    QString date;
    QString time;
    QString type;
    QString meanVolume;
    QString meanFrequency;
    QString mode;
};

ListRow listRowOf(const Ventilation &ventilation);

// Newest first: by date, then by start time; invalid values are the oldest.
void sortNewestFirst(QList<Ventilation> &ventilations);
