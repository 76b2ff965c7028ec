// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <QImage>
#include <QString>

#include <vector>

// The picture (as LoadPicture gives it) with the outline drawn over it, as the program shows
// them: a canvas set up as the main window's, drawn on by the program's overlay code, and
// grabbed.
// Needs a QApplication.
QImage renderOutline(const QImage &picture, const std::vector<Vertex> &vertices);

// Writes a PNG; the file's old contents stay unless the new ones are complete. False on failure.
bool savePng(const QImage &image, const QString &path, QString *error);
