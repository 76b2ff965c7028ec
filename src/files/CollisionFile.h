// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The collision file: lastVertex, then X and Y of every vertex 0..lastVertex, one value a line.
// A line is a blank (or "-" for a negative value), the decimal digits, a blank, CR LF.
QByteArray collisionFileText(const std::vector<Vertex> &vertices, int16_t lastVertex);

// Writes the collision file through saveFileSafely (platform/SafeSave.h): an existing file
// keeps its old bytes on any failure. Throws ToolkitError on failure.
void saveCollisionFile(const QString &path, const std::vector<Vertex> &vertices, int16_t lastVertex);
