#pragma once

#include <QString>

// Adds the font file and makes its first family the application font.
// When the file cannot be added, writes "Failed to load font" and keeps the
// default font.
void installApplicationFont(const QString &fontFile);
