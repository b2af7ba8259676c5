#pragma once

#include "logtag.h"

#include <QDebug>
#include <QString>

// The controller's log lines, tagged "Brindock".
namespace ControllerLog {

inline void log(const QString &message)
{
    static const QString tag = logTag("Brindock");
    qDebug().noquote() << tag + message;
}

// A string value as the log shows it: quoted.
inline QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace ControllerLog
