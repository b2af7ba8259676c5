#pragma once

#include "logtag.h"

#include <QDebug>
#include <QString>

// The driver's log lines (talvik*.cpp).
namespace TalvikLog {

inline const QString tag = logTag("Talvik");

inline void log(const QString &message)
{
    qDebug().noquote() << tag + message;
}

} // namespace TalvikLog
