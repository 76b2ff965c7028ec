#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

// The persistent drawing above a canvas's picture: 1-pixel lines and circles, kept until
// cleared. Pixels live in 64 x 64 tiles of palette indices that are allocated where something
// is drawn, so a layer the size of a large image costs memory and clearing time in proportion
// to what is drawn on it, not to its size. (Qt's painter takes several times as long for the
// outline; bench/RedrawBench.cpp measures both.)
class DrawingLayer
{
public:
    static constexpr int TileShift = 6;
    static constexpr int TileSize = 1 << TileShift;

    // Keeps what is drawn within the new size.
    void resize(QSize size);
    QSize size() const { return size_; }

    void clear();
    // A whole circle: the midpoint rasterisation of the given integer radius.
    void drawCircle(int centreX, int centreY, int radius, QRgb color);
    // Every pixel from one end to the other, both ends included, one per step along the
    // longer axis.
    void drawLine(int x1, int y1, int x2, int y2, QRgb color);

    // Transparent (0) where nothing is drawn.
    QRgb pixel(int x, int y) const;
    // The area whose look has changed since the last call.
    QRect takeChangedArea();
    void paint(QPainter &painter, const QRect &area) const;

private:
    // Bounds of drawn pixels, kept as plain integers because every drawing call extends them.
    struct Bounds {
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        void add(int l, int t, int r, int b)
        {
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
        void add(const Bounds &other) { add(other.left, other.top, other.right, other.bottom); }
        QRect rect() const { return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)); }
    };

    uint8_t paletteIndex(QRgb color)
    {
        return color == lastColor_ && lastIndex_ != 0 ? lastIndex_ : newPaletteIndex(color);
    }
    uint8_t newPaletteIndex(QRgb color);
    uint8_t *newInkedTile(int tile);
    uint8_t *inkedTile(int tile)
    {
        return tileHasInk_[tile] ? tiles_[tile].get() : newInkedTile(tile);
    }
    void plot(int x, int y, uint8_t index)
    {
        if (unsigned(x) >= unsigned(size_.width()) || unsigned(y) >= unsigned(size_.height()))
            return;
        inkedTile((y >> TileShift) * tilesWide_ + (x >> TileShift))[offsetInTile(x, y)] = index;
    }
    static int offsetInTile(int x, int y) { return (y & (TileSize - 1)) << TileShift | (x & (TileSize - 1)); }
    void markDrawn(int left, int top, int right, int bottom)
    {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, size_.width() - 1);
        bottom = std::min(bottom, size_.height() - 1);
        if (left > right || top > bottom)
            return;
        ink_.add(left, top, right, bottom);
        changed_.add(left, top, right, bottom);
    }
    const std::vector<QPoint> &ring(int radius);

    QSize size_;
    int tilesWide_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> tiles_;
    std::vector<char> tileHasInk_;
    std::vector<int> inkedTiles_;
    QList<QRgb> palette_{0};
    QRgb lastColor_ = 0;
    uint8_t lastIndex_ = 0;
    int ringRadius_ = -1;
    std::vector<QPoint> ring_;
    std::vector<int> ringOffsets_; // the same, as offsets in a tile's bytes
    Bounds ink_;
    Bounds changed_;
};
