// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <QString>

#include <vector>

// Reads a collision file back, strictly: exactly the form that saving writes, nothing else.
// Only a regular file is opened, and one larger than the largest outline can be is refused
// unread. Returns vertices 0..n; throws ToolkitError (file access) when the file cannot be
// opened or read or is too large, and (invalid file format) when its bytes are no collision file.
std::vector<Vertex> readOutlineFile(const QString &path);
