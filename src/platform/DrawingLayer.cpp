/*
 * Stores drawn circles and lines as one-byte palette indices in square tiles, which get memory
 * when something is first drawn in them. Tiles with drawing are flagged in tileHasInk_ and listed
 * in inkedTiles_, so clearing, resizing and painting can pass over the others. A drawing call
 * turns its colour into an index, writes pixels and reports its bounding box to markDrawn. ink_
 * bounds what paint has to visit, while changed_ gathers altered areas until takeChangedArea hands
 * them over.
 */
#include "platform/DrawingLayer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

void DrawingLayer::resize(QSize size)
{
    if (size == size_)
        return;
    // Covers both the old and the new size: going from 100x50 to 80x60 reports columns 0 to 99 and
    // rows 0 to 59.
    changed_.add(0, 0, std::max(size_.width(), size.width()) - 1,
                 std::max(size_.height(), size.height()) - 1);
    const int oldTilesWide = tilesWide_;
    std::vector<std::unique_ptr<uint8_t[]>> oldTiles = std::move(tiles_);
    const std::vector<int> oldInkedTiles = std::move(inkedTiles_);
    size_ = size;
    tilesWide_ = (size.width() + TileSize - 1) / TileSize;
    const int tilesHigh = (size.height() + TileSize - 1) / TileSize;
    tiles_.clear();
    tiles_.resize(size_t(tilesWide_) * tilesHigh);
    tileHasInk_.assign(tiles_.size(), 0);
    inkedTiles_.clear();

    for (int old : oldInkedTiles) {
        // Tile numbers depend on the width in tiles, so each one is split by the old width and
        // rebuilt with the new.
        const int column = old % oldTilesWide, row = old / oldTilesWide;
        if (column >= tilesWide_ || row >= tilesHigh)
            continue;
        const int tile = row * tilesWide_ + column;
        tiles_[tile] = std::move(oldTiles[old]);
        tileHasInk_[tile] = 1;
        inkedTiles_.push_back(tile);
        // What lies past the new edges goes: it would come back if the layer grew again.
        uint8_t *pixels = tiles_[tile].get();
        // With 64-pixel tiles and a new width of 100, column 1 keeps min(64, 100 - 64) = 36 pixels
        // of each row.
        const int keptColumns = std::min(TileSize, size.width() - column * TileSize);
        const int keptRows = std::min(TileSize, size.height() - row * TileSize);
        for (int y = 0; y < TileSize; ++y) {
            const int from = y < keptRows ? keptColumns : 0;
            std::memset(pixels + y * TileSize + from, 0, size_t(TileSize - from));
        }
    }
    ink_.right = std::min(ink_.right, size.width() - 1);
    ink_.bottom = std::min(ink_.bottom, size.height() - 1);
    // Ink wholly past a new edge leaves inverted bounds, such as left 90 and right 79 at width 80;
    // they are reset.
    if (ink_.rect().isEmpty())
        ink_ = {};
}

void DrawingLayer::clear()
{
    for (int tile : inkedTiles_) {
        // The memory is kept for reuse, so it must be zeroed here: newInkedTile hands out an
        // existing tile as it is.
        std::memset(tiles_[tile].get(), 0, TileSize * TileSize);
        tileHasInk_[tile] = 0;
    }
    inkedTiles_.clear();
    // Has to come before ink_ is reset, as the erased area needs repainting.
    changed_.add(ink_);
    ink_ = {};
}

// Call it just for a tile not yet inked. A second entry in inkedTiles_ would make resize move the
// same pixels out twice.
uint8_t *DrawingLayer::newInkedTile(int tile)
{
    if (!tiles_[tile])
        tiles_[tile] = std::make_unique<uint8_t[]>(TileSize * TileSize);
    tileHasInk_[tile] = 1;
    inkedTiles_.push_back(tile);
    return tiles_[tile].get();
}

uint8_t DrawingLayer::newPaletteIndex(QRgb color)
{
    lastColor_ = color;
    lastIndex_ = uint8_t(0);
    // The search starts at 1, so a colour equal to entry 0 still gets an index of its own.
    const qsizetype found = palette_.indexOf(color, 1);
    if (found > 0)
        return lastIndex_ = uint8_t(found);
    // Index 0 is "nothing drawn"; past 255 colours the newest one takes the last index.
    if (palette_.size() < 256)
        palette_.append(color);
    else
        palette_.last() = color;
    return lastIndex_ = uint8_t(palette_.size() - 1);
}

// The distinct offsets of a circle's pixels from its centre, by the midpoint algorithm.
const std::vector<QPoint> &DrawingLayer::ring(int radius)
{
    // The last radius is cached with its offsets. The returned reference shows other points once
    // ring is called with another radius.
    if (radius == ringRadius_)
        return ring_;
    ringRadius_ = radius;
    ring_.clear();
    int x = 0;
    int y = radius;
    int decision = 1 - radius;
    // Walks one eighth of the circle and mirrors it. Radius 2 visits (0,2) and (1,2), giving 4 and
    // 8 distinct points; radius 0 gives the centre alone.
    while (x <= y) {
        for (QPoint p : {QPoint(x, y), QPoint(y, x), QPoint(-x, y), QPoint(-y, x), QPoint(x, -y),
                         QPoint(y, -x), QPoint(-x, -y), QPoint(-y, -x)}) {
            // Mirrored points coincide where x is 0 or x equals y.
            if (std::find(ring_.begin(), ring_.end(), p) == ring_.end())
                ring_.push_back(p);
        }
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    ringOffsets_.clear();
    // Offsets are negative above or left of the centre, and hold just while the whole circle stays
    // in one tile.
    for (QPoint p : ring_)
        ringOffsets_.push_back(p.y() * TileSize + p.x());
    return ring_;
}

void DrawingLayer::drawCircle(int centreX, int centreY, int radius, QRgb color)
{
    radius = std::abs(radius);
    const uint8_t index = paletteIndex(color);
    const std::vector<QPoint> &points = ring(radius);
    const int left = centreX - radius, top = centreY - radius;
    const int right = centreX + radius, bottom = centreY + radius;
    markDrawn(left, top, right, bottom);
    // Most markers lie inside one tile: then every pixel is a fixed offset from the centre.
    if (left >= 0 && top >= 0 && right < size_.width() && bottom < size_.height()
        && left >> TileShift == right >> TileShift && top >> TileShift == bottom >> TileShift) {
        uint8_t *centre = inkedTile((top >> TileShift) * tilesWide_ + (left >> TileShift))
                          + offsetInTile(centreX, centreY);
        for (int offset : ringOffsets_)
            centre[offset] = index;
        return;
    }
    for (QPoint p : points)
        plot(centreX + p.x(), centreY + p.y(), index);
}

void DrawingLayer::drawLine(int x1, int y1, int x2, int y2, QRgb color)
{
    const uint8_t index = paletteIndex(color);
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Walk along the longer axis ("major") and step the other ("minor") when the error says so.
    const int major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
    const int minor1 = xMajor ? y1 : x1, minor2 = xMajor ? y2 : x2;
    const int majorExtent = xMajor ? size_.width() : size_.height();
    const int minorExtent = xMajor ? size_.height() : size_.width();
    const int majorStep = major2 >= major1 ? 1 : -1;
    const int minorStep = minor2 >= minor1 ? 1 : -1;
    const int64_t majorLength = std::abs(major2 - major1);
    const int64_t minorLength = std::abs(minor2 - minor1);

    // Only the steps whose major coordinate lies on the layer are walked. The pixel at step k is
    // minor1 + floor((2k * minorLength + majorLength) / (2 * majorLength)) along the minor
    // axis, which the error term below reproduces from any first step.
    int64_t first = 0, last = majorLength;
    if (majorStep > 0) {
        // The start may lie off the layer: with major1 at -5 the walk begins at step 5.
        first = std::max<int64_t>(first, -int64_t(major1));
        last = std::min<int64_t>(last, int64_t(majorExtent) - 1 - major1);
    } else {
        // Walking backwards from 110 on an extent of 100, step 11 is the first on the layer, at
        // 99.
        first = std::max<int64_t>(first, int64_t(major1) - (majorExtent - 1));
        last = std::min<int64_t>(last, major1);
    }
    if (first > last)
        return;

    const int64_t twiceMajor = 2 * std::max<int64_t>(majorLength, 1);
    int64_t minorOffset = 0;
    // Starting at half of twiceMajor rounds to the nearest pixel. From (0,0) to (4,2), y runs 0,
    // 1, 1, 2, 2.
    int64_t error = majorLength;
    if (first > 0) {
        // Gives the state the loop would have reached by itself. In that example, first = 3 makes
        // the numerator 16, so minorOffset is 2 and error 0.
        const int64_t numerator = 2 * first * minorLength + majorLength;
        minorOffset = numerator / twiceMajor;
        error = numerator % twiceMajor;
    }
    // The tile under the walk changes every 64 steps at most: look it up only then.
    int tileColumn = -1, tileRow = -1;
    uint8_t *tile = nullptr;
    for (int64_t k = first; k <= last; ++k) {
        const int major = int(major1 + k * majorStep);
        const int minor = int(minor1 + minorOffset * minorStep);
        // The unsigned comparison refuses negative values too. The walk goes on regardless, since
        // a slanting line may enter the layer later.
        if (unsigned(minor) < unsigned(minorExtent)) {
            const int x = xMajor ? major : minor;
            const int y = xMajor ? minor : major;
            if (x >> TileShift != tileColumn || y >> TileShift != tileRow) {
                tileColumn = x >> TileShift;
                tileRow = y >> TileShift;
                tile = inkedTile(tileRow * tilesWide_ + tileColumn);
            }
            tile[offsetInTile(x, y)] = index;
        }
        error += 2 * minorLength;
        // One subtraction is enough: minorLength never exceeds majorLength, so a step adds at most
        // twiceMajor.
        if (error >= twiceMajor) {
            error -= twiceMajor;
            ++minorOffset;
        }
    }
    markDrawn(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

QRgb DrawingLayer::pixel(int x, int y) const
{
    if (unsigned(x) >= unsigned(size_.width()) || unsigned(y) >= unsigned(size_.height()))
        return 0;
    const int tile = (y >> TileShift) * tilesWide_ + (x >> TileShift);
    // Must precede the read below, as a tile without ink may have no memory.
    if (!tileHasInk_[tile])
        return 0;
    return palette_[tiles_[tile][(y & (TileSize - 1)) << TileShift | (x & (TileSize - 1))]];
}

QRect DrawingLayer::takeChangedArea()
{
    // Reading also resets the area, so each change is handed over once.
    return std::exchange(changed_, Bounds()).rect();
}

void DrawingLayer::paint(QPainter &painter, const QRect &area) const
{
    const QRect visible = area & ink_.rect();
    if (visible.isEmpty())
        return;
    for (int tileY = visible.top() / TileSize; tileY <= visible.bottom() / TileSize; ++tileY) {
        for (int tileX = visible.left() / TileSize; tileX <= visible.right() / TileSize; ++tileX) {
            const int tile = tileY * tilesWide_ + tileX;
            if (!tileHasInk_[tile])
                continue;
            // The image wraps the tile's bytes without copying them; the explicit row length
            // matches how the tile is stored.
            QImage pixels(tiles_[tile].get(), TileSize, TileSize, TileSize, QImage::Format_Indexed8);
            pixels.setColorTable(palette_);
            const QPoint origin(tileX * TileSize, tileY * TileSize);
            const QRect part = visible & QRect(origin, QSize(TileSize, TileSize));
            // The source rectangle is relative to the tile: with 64-pixel tiles, a part starting
            // at (70,10) is read from (6,10).
            painter.drawImage(part.topLeft(), pixels, part.translated(-origin));
        }
    }
}
