// SPDX-License-Identifier: MIT
#pragma once

#include "raster/BandedBatch.h"
#include "raster/InkTiles.h"
#include "raster/PaintTarget.h"
#include "raster/Rasteriser.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The persistent drawing above a canvas's picture: markers (circles of one radius) in one
// colour and 1-pixel lines in another, kept until cleared, in tiles of ink bytes
// (raster/InkTiles.h) drawn by raster/Rasteriser.
//
// The layer remembers what the screen last showed of it (the frame before the last clear) so
// that takeChangedRegion() gives where the look differs (raster/ChangedRegion), not where ink
// was drawn again.
class DrawingLayer
{
public:
    static constexpr int TileShift = InkTiles::Shift;
    static constexpr int TileSize = InkTiles::Size;
    static constexpr int MarkerRadius = ::MarkerRadius;

    DrawingLayer();
    ~DrawingLayer();

    void setColors(QRgb marker, QRgb line);
    // The colour of each ink value: none (0), marker (1) and line (2).
    const QRgb *inks() const { return inks_; }

    // Keeps what is drawn within the new size.
    void resize(QSize size);
    QSize size() const { return size_; }

    void clear();
    // A whole circle of MarkerRadius: the midpoint rasterisation.
    void drawMarker(int centreX, int centreY)
    {
        if (shown_ == current_)
            noteDrawn(centreX - MarkerRadius, centreY - MarkerRadius, centreX + MarkerRadius, centreY + MarkerRadius);
        // Once one request of a batch waits, every later one does, so that they keep their order.
        if (batching_ && !batch_.empty())
            batch_.addMarker(centreX, centreY);
        else
            rasteriseMarker(current(), wholeClip(), centreX, centreY);
    }
    // Every pixel from one end to the other, both ends included, one per step along the
    // longer axis.
    void drawLine(int x1, int y1, int x2, int y2)
    {
        if (shown_ == current_)
            noteDrawn(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        if (batching_
            && (!batch_.empty() || std::abs(int64_t(x2) - x1) >= DirectSteps || std::abs(int64_t(y2) - y1) >= DirectSteps))
            batch_.addLine(x1, y1, x2, y2);
        else
            rasteriseLine(current(), wholeClip(), x1, y1, x2, y2);
    }

    // Between these, drawing requests are gathered; endBatch draws them all, on several
    // threads when they are many (raster/BandedBatch), with the same pixels as drawing them
    // one by one. Short ones (markers, an outline's edges) are drawn as they come until a
    // longer one waits: recording them would cost more than drawing them.
    void beginBatch();
    void endBatch();

    // Transparent (0) where nothing is drawn.
    QRgb pixel(int x, int y) const;
    // Where the look has changed since the last call: a clear and a redraw count only where
    // the new drawing differs from the old one.
    QRegion takeChangedRegion();
    // The screen shows the current frame now, where the caller has worked out for itself what
    // changed (a canvas zoomed, whose screen the layer's frames do not match).
    void forgetChanges();

    // Writes area (in canvas pixels) of the picture (Format_RGB32, as the canvas holds every
    // picture, or null), with background beyond it, and this layer over it, as opaque 32-bit
    // pixels: the one for canvas pixel (x, y) at target + (y - area.top()) * stride bytes,
    // x - area.left() pixels (raster/Composite).
    void composite(const QImage &picture, QRgb background, const QRect &area, uchar *target,
                   qsizetype stride) const;
    // The same for each rectangle of region.
    void paint(const QImage &picture, QRgb background, const QRegion &region, const PaintTarget &target) const;

private:
    struct Bounds {
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        void add(int l, int t, int r, int b)
        {
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
        QRect rect() const { return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)); }
    };

    // Edges shorter than this on both axes are drawn at once in a batch, until one waits.
    static constexpr int DirectSteps = 64;

    InkTiles &current() { return frames_[current_]; }
    const InkTiles &current() const { return frames_[current_]; }
    InkClip wholeClip() { return {0, 0, size_.width() - 1, size_.height() - 1, &current().inked}; }
    void noteDrawn(int left, int top, int right, int bottom);

    QSize size_;
    InkTiles frames_[2];
    int current_ = 0;
    // The frame the screen last showed; current_ too while nothing has been cleared since.
    int shown_ = 0;
    QRgb inks_[3] = {0, 0xff000000, 0xff000000};
    bool batching_ = false;
    BandedBatch batch_;
    // Drawn since the last takeChangedRegion; also what a resize or new colours touched.
    Bounds drawn_;
    QRect wholeChanged_;
};
