// SPDX-License-Identifier: MIT
#pragma once

#include "raster/InkTiles.h"

#include <vector>

// Markers and lines into a frame's tiles: marker pixels take ink 1, line pixels ink 2.

// The one radius of every marker.
constexpr int MarkerRadius = 3;
// The pixels of one marker's ring.
constexpr int MarkerPixels = 16;

// Where a drawing may go (both edges included), and the list that takes each tile it inks
// first: one thread's band of the layer, or all of it.
struct InkClip {
    int left, top, right, bottom;
    std::vector<int> *inked;
};

// A whole circle of MarkerRadius: the midpoint rasterisation.
void rasteriseMarker(InkTiles &frame, const InkClip &clip, int centreX, int centreY);
// Every pixel from one end to the other, both ends included, one per step along the longer
// axis.
void rasteriseLine(InkTiles &frame, const InkClip &clip, int x1, int y1, int x2, int y2);
