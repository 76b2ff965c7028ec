// SPDX-License-Identifier: MIT
#pragma once

#include "raster/InkTiles.h"

#include <QRegion>
#include <QSize>

// Where two frames of a layer of the given size differ: rectangles of up to 8 rows by
// multiples of 8 pixels that cover every pixel whose ink is not the same in both.
QRegion inkDifferences(const InkTiles &before, const InkTiles &after, QSize size);
