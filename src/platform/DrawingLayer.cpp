#include "platform/DrawingLayer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

void DrawingLayer::resize(QSize size)
{
    changed_ |= QRect(QPoint(0, 0), size_) | QRect(QPoint(0, 0), size);
    size_ = size;
    tilesWide_ = (size.width() + TileSize - 1) / TileSize;
    const int tilesHigh = (size.height() + TileSize - 1) / TileSize;
    tiles_.clear();
    tiles_.resize(size_t(tilesWide_) * tilesHigh);
    tileHasInk_.assign(tiles_.size(), 0);
    inkedTiles_.clear();
    inkBounds_ = {};
}

void DrawingLayer::clear()
{
    for (int tile : inkedTiles_) {
        std::memset(tiles_[tile].get(), 0, TileSize * TileSize);
        tileHasInk_[tile] = 0;
    }
    inkedTiles_.clear();
    changed_ |= inkBounds_;
    inkBounds_ = {};
}

uint8_t *DrawingLayer::tileAt(int x, int y)
{
    const int tile = (y / TileSize) * tilesWide_ + x / TileSize;
    if (!tileHasInk_[tile]) {
        if (!tiles_[tile])
            tiles_[tile] = std::make_unique<uint8_t[]>(TileSize * TileSize);
        tileHasInk_[tile] = 1;
        inkedTiles_.push_back(tile);
    }
    return tiles_[tile].get();
}

uint8_t DrawingLayer::paletteIndex(QRgb color)
{
    const qsizetype found = palette_.indexOf(color, 1);
    if (found > 0)
        return uint8_t(found);
    // Index 0 is "nothing drawn"; past 255 colours the newest one takes the last index.
    if (palette_.size() < 256)
        palette_.append(color);
    else
        palette_.last() = color;
    return uint8_t(palette_.size() - 1);
}

void DrawingLayer::markDrawn(const QRect &area)
{
    const QRect visible = area & QRect(QPoint(0, 0), size_);
    inkBounds_ |= visible;
    changed_ |= visible;
}

void DrawingLayer::drawCircle(int centreX, int centreY, int radius, QRgb color)
{
    radius = std::abs(radius);
    const uint8_t index = paletteIndex(color);
    int x = 0;
    int y = radius;
    int decision = 1 - radius;
    while (x <= y) {
        for (auto [dx, dy] : {std::pair{x, y}, std::pair{y, x}}) {
            plot(centreX + dx, centreY + dy, index);
            plot(centreX - dx, centreY + dy, index);
            plot(centreX + dx, centreY - dy, index);
            plot(centreX - dx, centreY - dy, index);
        }
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    markDrawn(QRect(QPoint(centreX - radius, centreY - radius),
                    QPoint(centreX + radius, centreY + radius)));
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
        first = std::max<int64_t>(first, -int64_t(major1));
        last = std::min<int64_t>(last, int64_t(majorExtent) - 1 - major1);
    } else {
        first = std::max<int64_t>(first, int64_t(major1) - (majorExtent - 1));
        last = std::min<int64_t>(last, major1);
    }
    if (first > last)
        return;

    const int64_t twiceMajor = 2 * std::max<int64_t>(majorLength, 1);
    const int64_t numerator = 2 * first * minorLength + majorLength;
    int64_t minorOffset = numerator / twiceMajor;
    int64_t error = numerator % twiceMajor;
    for (int64_t k = first; k <= last; ++k) {
        const int64_t major = major1 + k * majorStep;
        const int64_t minor = minor1 + minorOffset * minorStep;
        if (minor >= 0 && minor < minorExtent) {
            if (xMajor)
                plot(int(major), int(minor), index);
            else
                plot(int(minor), int(major), index);
        }
        error += 2 * minorLength;
        if (error >= twiceMajor) {
            error -= twiceMajor;
            ++minorOffset;
        }
    }
    markDrawn(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                    QPoint(std::max(x1, x2), std::max(y1, y2))));
}

QRgb DrawingLayer::pixel(int x, int y) const
{
    if (unsigned(x) >= unsigned(size_.width()) || unsigned(y) >= unsigned(size_.height()))
        return 0;
    const int tile = (y / TileSize) * tilesWide_ + x / TileSize;
    if (!tileHasInk_[tile])
        return 0;
    return palette_[tiles_[tile][(y % TileSize) * TileSize + x % TileSize]];
}

QRect DrawingLayer::takeChangedArea()
{
    return std::exchange(changed_, QRect());
}

void DrawingLayer::paint(QPainter &painter, const QRect &area) const
{
    const QRect visible = area & inkBounds_;
    if (visible.isEmpty())
        return;
    for (int tileY = visible.top() / TileSize; tileY <= visible.bottom() / TileSize; ++tileY) {
        for (int tileX = visible.left() / TileSize; tileX <= visible.right() / TileSize; ++tileX) {
            const int tile = tileY * tilesWide_ + tileX;
            if (!tileHasInk_[tile])
                continue;
            QImage pixels(tiles_[tile].get(), TileSize, TileSize, TileSize, QImage::Format_Indexed8);
            pixels.setColorTable(palette_);
            const QPoint origin(tileX * TileSize, tileY * TileSize);
            const QRect part = visible & QRect(origin, QSize(TileSize, TileSize));
            painter.drawImage(part.topLeft(), pixels, part.translated(-origin));
        }
    }
}
