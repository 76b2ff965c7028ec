// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The ink of one frame of the drawing layer: 64 x 64 tiles of one byte a pixel (0 nothing,
// 1 marker, 2 line), allocated where something is drawn and kept allocated once used, so
// that a frame the size of a large picture costs memory and erasing time in proportion to
// what is drawn on it.
struct InkTiles {
    static constexpr int Shift = 6;
    static constexpr int Size = 1 << Shift;
    static constexpr int Bytes = Size * Size;

    int wide = 0;
    int high = 0;
    std::vector<std::unique_ptr<uint8_t[]>> tiles;
    std::vector<char> hasInk;
    // The tiles that hold ink, in the order they were first inked.
    std::vector<int> inked;

    static int offset(int x, int y) { return (y & (Size - 1)) << Shift | (x & (Size - 1)); }
    int at(int x, int y) const { return (y >> Shift) * wide + (x >> Shift); }

    // The tile's pixels, listed in inkedList when this is its first ink.
    uint8_t *inkedTile(int tile, std::vector<int> &inkedList)
    {
        return hasInk[tile] ? tiles[tile].get() : firstInk(tile, inkedList);
    }
    const uint8_t *inkOrNull(int tile) const { return hasInk[tile] ? tiles[tile].get() : nullptr; }

    // Erases every inked tile.
    void erase();
    // A grid for a layer of the new size that keeps what lies within it.
    void resize(QSize to);

private:
    uint8_t *firstInk(int tile, std::vector<int> &inkedList);
};

// Eight ink bytes at once.
inline uint64_t inkWord(const uint8_t *bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
