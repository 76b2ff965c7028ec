// SPDX-License-Identifier: MIT
#include "raster/InkTiles.h"

#include <algorithm>

uint8_t *InkTiles::firstInk(int tile, std::vector<int> &inkedList)
{
    if (!tiles[tile])
        tiles[tile] = std::make_unique<uint8_t[]>(Bytes);
    hasInk[tile] = 1;
    inkedList.push_back(tile);
    return tiles[tile].get();
}

// On one thread: sharing it among the worker pool did not pay even where nearly every tile is
// erased (redraw/random/32767/4096x3072: 25.2 and 31.6 ms on one thread, 29.3 and 30.4 ms on
// the pool, in two runs of 15 repetitions).
void InkTiles::erase()
{
    for (int tile : inked) {
        std::memset(tiles[tile].get(), 0, Bytes);
        hasInk[tile] = 0;
    }
    inked.clear();
}

void InkTiles::resize(QSize to)
{
    const int oldWide = wide;
    wide = (to.width() + Size - 1) / Size;
    high = (to.height() + Size - 1) / Size;
    std::vector<std::unique_ptr<uint8_t[]>> oldTiles = std::move(tiles);
    const std::vector<int> oldInked = std::move(inked);
    tiles.clear();
    tiles.resize(size_t(wide) * high);
    hasInk.assign(tiles.size(), 0);
    inked.clear();
    for (int old : oldInked) {
        const int column = old % oldWide, row = old / oldWide;
        if (column >= wide || row >= high)
            continue;
        const int tile = row * wide + column;
        tiles[tile] = std::move(oldTiles[old]);
        hasInk[tile] = 1;
        inked.push_back(tile);
        // What lies past the new edges goes: it would come back if the layer grew again.
        uint8_t *pixels = tiles[tile].get();
        const int keptColumns = std::min(Size, to.width() - column * Size);
        const int keptRows = std::min(Size, to.height() - row * Size);
        for (int y = 0; y < Size; ++y) {
            const int kept = y < keptRows ? keptColumns : 0;
            std::memset(pixels + y * Size + kept, 0, size_t(Size - kept));
        }
    }
}
