#pragma once

#include <QSqlQuery>
#include <QString>

#include <benchmark/benchmark.h>

// The floor of a load of every stored ventilation: the database's SELECT of the values the
// records are made of, on the default connection, every value of every row read and dropped.
inline void readEveryStoredRow()
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT eeproms.deviceName, ventilations.ventilation, ventilations.favorite, "
                              "ventilations.id FROM ventilations INNER JOIN eeproms ON "
                              "ventilations.eepromId = eeproms.id"));
    while (query.next()) {
        benchmark::DoNotOptimize(query.value(0).toString());
        benchmark::DoNotOptimize(query.value(1).toByteArray());
        benchmark::DoNotOptimize(query.value(2).toBool());
        benchmark::DoNotOptimize(query.value(3).toInt());
    }
}
