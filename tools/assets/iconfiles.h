#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Writes a Windows icon holding one 32-bit image per entry of `images`
// (square, at most 256 px). Sizes below 256 px are stored as bitmaps,
// 256 px as PNG, as Windows' own icons do.
bool writeIcoFile(const QString &fileName, const QList<QImage> &images);

// Writes a macOS icon file with one PNG entry per image; the sizes must be
// among 16, 32, 64, 128, 256 and 512 px.
bool writeIcnsFile(const QString &fileName, const QList<QImage> &images);
