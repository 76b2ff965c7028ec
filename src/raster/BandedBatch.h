// SPDX-License-Identifier: MIT
#pragma once

#include "raster/InkTiles.h"

#include <QSize>

#include <cstdint>
#include <vector>

// Drawing requests held back to be drawn together, with the same pixels as drawing them one
// by one in their order. Many long ones (edges across the canvas) are drawn on several
// threads, each band of tile rows by one of them.
class BandedBatch
{
public:
    bool empty() const { return requests_.empty(); }
    void addMarker(int centreX, int centreY);
    void addLine(int x1, int y1, int x2, int y2);
    void clear();
    // Draws every request into a frame of the given size, then forgets them.
    void drawInto(InkTiles &frame, QSize size);

private:
    struct Request {
        int x1, y1, x2, y2;
        bool marker;
    };
    std::vector<Request> requests_;
    int64_t pixels_ = 0;
};
