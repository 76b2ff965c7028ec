// SPDX-License-Identifier: MIT
#include "raster/Rasteriser.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

struct RingPoint {
    int dx, dy;
};

struct Ring {
    RingPoint points[8 * (MarkerRadius + 1)];
    int count = 0;
};

// The distinct offsets of the marker's pixels from its centre, by the midpoint algorithm.
constexpr Ring markerRing()
{
    Ring ring{};
    const auto add = [&ring](int dx, int dy) {
        for (int i = 0; i < ring.count; ++i)
            if (ring.points[i].dx == dx && ring.points[i].dy == dy)
                return;
        ring.points[ring.count++] = {dx, dy};
    };
    int x = 0, y = MarkerRadius;
    int decision = 1 - MarkerRadius;
    while (x <= y) {
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                add(sx * x, sy * y);
                add(sx * y, sy * x);
            }
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    return ring;
}

constexpr Ring MarkerRing = markerRing();

// The same, as offsets in a tile's bytes.
constexpr auto MarkerOffsets = [] {
    std::array<int, MarkerRing.count> offsets{};
    for (int i = 0; i < MarkerRing.count; ++i)
        offsets[i] = MarkerRing.points[i].dy * InkTiles::Size + MarkerRing.points[i].dx;
    return offsets;
}();

// For a marker whose box crosses into the next tile column at dx = splitX and into the next
// row at dy = splitY (from 1 - MarkerRadius up to MarkerRadius; MarkerRadius + 1 when it does
// not), indexed [splitY + MarkerRadius - 1][splitX + MarkerRadius - 1]: one bit for each of
// the four tiles (left or right, then upper or lower) that its ring reaches.
constexpr auto QuadrantsReached = [] {
    constexpr int Splits = 2 * MarkerRadius + 1;
    std::array<std::array<uint8_t, Splits>, Splits> reached{};
    for (int sy = 0; sy < Splits; ++sy)
        for (int sx = 0; sx < Splits; ++sx)
            for (int i = 0; i < MarkerRing.count; ++i) {
                const RingPoint p = MarkerRing.points[i];
                const int splitX = sx + 1 - MarkerRadius, splitY = sy + 1 - MarkerRadius;
                reached[sy][sx] |= uint8_t(1 << (int(p.dx >= splitX) | int(p.dy >= splitY) << 1));
            }
    return reached;
}();

// A line's pixels from (x, y) on, steps more of them: one step along the major axis each,
// and one along the minor axis too where the error reaches twiceMajor. Every pixel lies within
// the frame (the callers clip): no check on the way.
struct LineWalk {
    int x, y;
    int majorX, majorY, minorX, minorY;
    int64_t error, twiceMinor, twiceMajor;
    int64_t steps;
};

void walkLine(InkTiles &frame, std::vector<int> &inked, LineWalk w)
{
    int x = w.x, y = w.y;
    int64_t error = w.error;
    int tileColumn = x >> InkTiles::Shift, tileRow = y >> InkTiles::Shift;
    uint8_t *tile = frame.inkedTile(tileRow * frame.wide + tileColumn, inked);
    for (int64_t k = 0;; ++k) {
        if (x >> InkTiles::Shift != tileColumn || y >> InkTiles::Shift != tileRow) {
            tileColumn = x >> InkTiles::Shift;
            tileRow = y >> InkTiles::Shift;
            tile = frame.inkedTile(tileRow * frame.wide + tileColumn, inked);
        }
        tile[InkTiles::offset(x, y)] = 2;
        if (k == w.steps)
            return;
        x += w.majorX;
        y += w.majorY;
        error += w.twiceMinor;
        if (error >= w.twiceMajor) {
            error -= w.twiceMajor;
            x += w.minorX;
            y += w.minorY;
        }
    }
}
// The same pixels as rasteriseLine's walk, for ends within the layer.
void unclippedLine(InkTiles &frame, std::vector<int> &inked, int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dx >= dy;
    const int majorLength = xMajor ? dx : dy, minorLength = xMajor ? dy : dx;
    const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    walkLine(frame, inked,
             {x1, y1, xMajor ? stepX : 0, xMajor ? 0 : stepY, xMajor ? 0 : stepX, xMajor ? stepY : 0, majorLength,
              2 * int64_t(minorLength), 2 * int64_t(std::max(majorLength, 1)), majorLength});
}

} // namespace

static_assert(MarkerRing.count == MarkerPixels);

void rasteriseMarker(InkTiles &frame, const InkClip &clip, int centreX, int centreY)
{
    constexpr int r = MarkerRadius;
    const int left = centreX - r, top = centreY - r, right = centreX + r, bottom = centreY + r;
    if (right < clip.left || left > clip.right || bottom < clip.top || top > clip.bottom)
        return;
    if (left >= clip.left && top >= clip.top && right <= clip.right && bottom <= clip.bottom) {
        const int column = left >> InkTiles::Shift, row = top >> InkTiles::Shift;
        // Most markers lie inside one tile: then every pixel is a fixed offset from the centre.
        if (column == right >> InkTiles::Shift && row == bottom >> InkTiles::Shift) {
            uint8_t *centre = frame.inkedTile(row * frame.wide + column, *clip.inked) + InkTiles::offset(centreX, centreY);
            for (int offset : MarkerOffsets)
                centre[offset] = 1;
            return;
        }
        // The rest (one in five) cross into the next tile column or row or both: the tiles
        // the ring reaches are looked up once, and each pixel picks its own by its offsets.
        const int splitX = std::min((column + 1) * InkTiles::Size - centreX, r + 1);
        const int splitY = std::min((row + 1) * InkTiles::Size - centreY, r + 1);
        const unsigned reached = QuadrantsReached[splitY + r - 1][splitX + r - 1];
        uint8_t *tiles[4] = {};
        for (int q = 0; q < 4; ++q)
            if (reached >> q & 1)
                tiles[q] = frame.inkedTile((row + (q >> 1)) * frame.wide + column + (q & 1), *clip.inked);
        for (int i = 0; i < MarkerRing.count; ++i) {
            const RingPoint p = MarkerRing.points[i];
            const int q = int(p.dx >= splitX) | int(p.dy >= splitY) << 1;
            tiles[q][InkTiles::offset(centreX + p.dx, centreY + p.dy)] = 1;
        }
        return;
    }
    for (int i = 0; i < MarkerRing.count; ++i) {
        const RingPoint p = MarkerRing.points[i];
        const int x = centreX + p.dx, y = centreY + p.dy;
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            frame.inkedTile((y >> InkTiles::Shift) * frame.wide + (x >> InkTiles::Shift), *clip.inked)[InkTiles::offset(x, y)] = 1;
    }
}

void rasteriseLine(InkTiles &frame, const InkClip &clip, int x1, int y1, int x2, int y2)
{
    // Both ends inside (an outline's edges nearly always): so is every pixel between, and the
    // walk needs no clipping.
    if (std::min(x1, x2) >= clip.left && std::max(x1, x2) <= clip.right && std::min(y1, y2) >= clip.top
        && std::max(y1, y2) <= clip.bottom) {
        unclippedLine(frame, *clip.inked, x1, y1, x2, y2);
        return;
    }
    const bool xMajor = std::abs(int64_t(x2) - x1) >= std::abs(int64_t(y2) - y1);
    // Walk along the longer axis ("major") and step the other ("minor") when the error says so.
    const int64_t major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
    const int64_t minor1 = xMajor ? y1 : x1, minor2 = xMajor ? y2 : x2;
    const int64_t majorLo = xMajor ? clip.left : clip.top, majorHi = xMajor ? clip.right : clip.bottom;
    const int64_t minorLo = xMajor ? clip.top : clip.left, minorHi = xMajor ? clip.bottom : clip.right;
    const int majorStep = major2 >= major1 ? 1 : -1;
    const int minorStep = minor2 >= minor1 ? 1 : -1;
    const int64_t majorLength = std::abs(major2 - major1);
    const int64_t minorLength = std::abs(minor2 - minor1);
    const int64_t twiceMajor = 2 * std::max<int64_t>(majorLength, 1);

    // The pixel at step k is minor1 + m(k) along the minor axis, with
    // m(k) = floor((2k * minorLength + majorLength) / twiceMajor), rising with k. Only the steps
    // whose pixel lies in the clip are walked.
    int64_t first = 0, last = majorLength;
    if (majorStep > 0) {
        first = std::max(first, majorLo - major1);
        last = std::min(last, majorHi - major1);
    } else {
        first = std::max(first, major1 - majorHi);
        last = std::min(last, major1 - majorLo);
    }
    const int64_t lowestOffset = minorStep > 0 ? minorLo - minor1 : minor1 - minorHi;
    const int64_t highestOffset = minorStep > 0 ? minorHi - minor1 : minor1 - minorLo;
    if (highestOffset < 0)
        return;
    if (minorLength == 0) {
        if (lowestOffset > 0)
            return;
    } else {
        if (lowestOffset > 0)
            first = std::max(first, (twiceMajor * lowestOffset - majorLength + 2 * minorLength - 1) / (2 * minorLength));
        last = std::min(last, (twiceMajor * (highestOffset + 1) - majorLength - 1) / (2 * minorLength));
    }
    if (first > last)
        return;

    int64_t minorOffset = 0;
    int64_t error = majorLength;
    if (first > 0) {
        const int64_t numerator = 2 * first * minorLength + majorLength;
        minorOffset = numerator / twiceMajor;
        error = numerator % twiceMajor;
    }
    // The minor offset rises with k, so between first and last every pixel lies in the clip:
    // the rest is the unclipped walk, from the first of them.
    const int major = int(major1 + first * majorStep), minor = int(minor1 + minorOffset * minorStep);
    walkLine(frame, *clip.inked,
             {xMajor ? major : minor, xMajor ? minor : major, xMajor ? majorStep : 0, xMajor ? 0 : majorStep,
              xMajor ? 0 : minorStep, xMajor ? minorStep : 0, error, 2 * minorLength, twiceMajor, last - first});
}
