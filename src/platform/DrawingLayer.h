#pragma once

#include <QList>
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
// to what is drawn on it, not to its size.
class DrawingLayer
{
public:
    static constexpr int TileSize = 64;

    void resize(QSize size); // and clear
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
    uint8_t paletteIndex(QRgb color);
    uint8_t *tileAt(int x, int y);
    void plot(int x, int y, uint8_t index)
    {
        if (unsigned(x) < unsigned(size_.width()) && unsigned(y) < unsigned(size_.height()))
            tileAt(x, y)[(y % TileSize) * TileSize + x % TileSize] = index;
    }
    void markDrawn(const QRect &area);

    QSize size_;
    int tilesWide_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> tiles_;
    std::vector<char> tileHasInk_;
    std::vector<int> inkedTiles_;
    QList<QRgb> palette_{0};
    QRect inkBounds_;
    QRect changed_;
};
