#pragma once

#include <QLatin1Char>
#include <QString>

// The tag that starts a component's log lines: its name padded with blanks to the width, then
// "- ".
inline QString logTag(const char *name, int width = 24)
{
    return QString::fromLatin1(name).leftJustified(width, QLatin1Char(' ')) + QStringLiteral("- ");
}
