#pragma once

#include "ventilation.h"

#include <QByteArray>
#include <QtTest>

// A store's outcome as a failed comparison prints it: "stored 3", "no ventilation", "not stored".
inline char *toString(const StoreResult &result)
{
    switch (result.outcome) {
    case StoreResult::Stored:
        return qstrdup(("stored " + QByteArray::number(result.records)).constData());
    case StoreResult::NoVentilation:
        return qstrdup("no ventilation");
    case StoreResult::NotStored:
        return qstrdup("not stored");
    }
    return qstrdup("?");
}
