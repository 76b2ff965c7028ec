// SPDX-License-Identifier: MIT
#include "raster/ChangedRegion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Rows of a tile compared as one band.
constexpr int BandRows = 8;

// The rectangles for one tile row, in the banded order that QRegion::setRects takes.
void differencesInRow(const InkTiles &before, const InkTiles &after, QSize size, int tileRow,
                      std::vector<QRect> &rects)
{
    constexpr int T = InkTiles::Size;
    static const uint8_t blank[InkTiles::Bytes] = {};
    const int rowTop = tileRow * T;
    for (int bandTop = rowTop; bandTop < std::min(rowTop + T, size.height()); bandTop += BandRows) {
        const int bandHeight = std::min(BandRows, size.height() - bandTop);
        const size_t bandStart = rects.size();
        for (int column = 0; column < after.wide; ++column) {
            const int tile = tileRow * after.wide + column;
            const uint8_t *inkBefore = before.inkOrNull(tile), *inkAfter = after.inkOrNull(tile);
            if (!inkBefore && !inkAfter)
                continue;
            const int offset = (bandTop - rowTop) * T;
            const uint8_t *a = (inkBefore ? inkBefore : blank) + offset;
            const uint8_t *b = (inkAfter ? inkAfter : blank) + offset;
            if (std::memcmp(a, b, size_t(bandHeight) * T) == 0)
                continue;
            unsigned differing = 0; // one bit for each 8 pixels across
            for (int row = 0; row < bandHeight; ++row)
                for (int w = 0; w < T / 8; ++w)
                    if (inkWord(a + row * T + w * 8) != inkWord(b + row * T + w * 8))
                        differing |= 1u << w;
            const int left = column * T + 8 * std::countr_zero(differing);
            const int right = std::min(column * T + 8 * (32 - std::countl_zero(differing)), size.width());
            if (rects.size() > bandStart && rects.back().right() + 1 == left)
                rects.back().setRight(right - 1);
            else
                rects.emplace_back(left, bandTop, right - left, bandHeight);
        }
    }
}

} // namespace

// On one thread: sharing it among the worker pool did not pay even where nearly every tile of
// both frames is compared (click/random/32767/4096x3072: 27.7 and 34.1 ms on one thread, 27.7
// and 34.4 ms on the pool, in two runs of 15 repetitions).
QRegion inkDifferences(const InkTiles &before, const InkTiles &after, QSize size)
{
    std::vector<QRect> rects;
    for (int row = 0; row < after.high; ++row)
        differencesInRow(before, after, size, row, rects);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
