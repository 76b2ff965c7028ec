#pragma once

#include "model/Vertex.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The collision file: lastVertex, then X and Y of every vertex 0..lastVertex, one value a line.
// A line is a blank (or "-" for a negative value), the decimal digits, a blank, CR LF.
QByteArray collisionFileText(const std::vector<Vertex> &vertices, int16_t lastVertex);

// Writes the collision file. The file's contents are replaced only once every byte has reached
// the disk: on any failure the existing file keeps its old bytes and no partial or temporary
// file is left. Throws ToolkitError on failure.
void saveCollisionFile(const QString &path, const std::vector<Vertex> &vertices, int16_t lastVertex);
