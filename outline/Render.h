// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// The picture (as LoadPicture gives it) with the outline drawn over it, as the program shows
// them at 1:1: the program's drawing layer, set up as the main window's canvas, drawn on by
// the program's overlay code and composed over the picture. No window is made.
QImage renderOutline(const QImage &picture, const std::vector<Vertex> &vertices);

// The picture as a PNG file's bytes. Throws ToolkitError when it cannot be encoded.
QByteArray pngFile(const QImage &image);

// Writes it as a PNG through the program's safe save, as Save Collision Info writes: only a
// regular file (or a link to one) is replaced, and an existing file keeps its old contents
// unless the new ones are complete. Throws ToolkitError on any failure.
void savePng(const QImage &image, const QString &path);
