// SPDX-License-Identifier: MIT
#include "raster/DrawingLayer.h"

#include "raster/ChangedRegion.h"
#include "raster/Composite.h"

// Draws ink into one of two frames and works out which part of the screen must be repainted. While
// the screen's frame is also the one drawn into, the bounds of new ink are gathered; after a
// clear, drawing goes to the other frame and takeChangedRegion compares the two. Requests waiting
// in a batch reach the frame only in endBatch, so reading pixels, compositing or taking changes
// belongs after it.
DrawingLayer::DrawingLayer() = default;
DrawingLayer::~DrawingLayer() = default;

void DrawingLayer::setColors(QRgb marker, QRgb line)
{
    if (inks_[1] == marker && inks_[2] == line)
        return;
    inks_[1] = marker;
    inks_[2] = line;
    // Tiles hold ink values, not colours, so comparing frames would never reveal a recolouring.
    wholeChanged_ |= QRect(QPoint(0, 0), size_);
}

void DrawingLayer::resize(QSize size)
{
    if (size == size_)
        return;
    // Covers old and new extents: 100 x 50 becoming 80 x 60 marks 100 x 60.
    wholeChanged_ |= QRect(0, 0, std::max(size_.width(), size.width()), std::max(size_.height(), size.height()));
    for (InkTiles &frame : frames_)
        frame.resize(size);
    size_ = size;
    batch_.clear();
    drawn_ = {};
}

void DrawingLayer::clear()
{
    // What was asked before a clear would be erased unseen.
    batch_.clear();
    // The screen still shows the current frame: keep it to compare against, draw into the other.
    if (shown_ == current_)
        current_ ^= 1;
    current().erase();
}

void DrawingLayer::noteDrawn(int left, int top, int right, int bottom)
{
    // Only while the screen's frame is the one drawn into (the callers look); otherwise the
    // comparison finds it.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, size_.width() - 1);
    bottom = std::min(bottom, size_.height() - 1);
    // Ink wholly outside would stretch the bounds: at width 100, a line from x 120 to 130 gives
    // left 120, right 99.
    if (left <= right && top <= bottom)
        drawn_.add(left, top, right, bottom);
}

void DrawingLayer::beginBatch()
{
    batching_ = true;
}

void DrawingLayer::endBatch()
{
    batching_ = false;
    batch_.drawInto(current(), size_);
}

QRgb DrawingLayer::pixel(int x, int y) const
{
    // As unsigned, a negative coordinate becomes huge, so one comparison checks both ends.
    if (unsigned(x) >= unsigned(size_.width()) || unsigned(y) >= unsigned(size_.height()))
        return 0;
    const uint8_t *tile = current().inkOrNull(current().at(x, y));
    return tile ? inks_[tile[InkTiles::offset(x, y)]] : 0;
}

QRegion DrawingLayer::takeChangedRegion()
{
    QRegion region(wholeChanged_);
    wholeChanged_ = {};
    // Ink drawn before a clear may never have reached the screen, yet the shown frame holds it;
    // the comparison alone could miss it.
    region += drawn_.rect();
    drawn_ = {};
    if (shown_ == current_)
        return region;
    const QRegion differing = inkDifferences(frames_[shown_], current(), size_);
    shown_ = current_;
    return region.isEmpty() ? differing : region + differing;
}

void DrawingLayer::forgetChanges()
{
    wholeChanged_ = {};
    drawn_ = {};
    shown_ = current_;
}

void DrawingLayer::composite(const QImage &picture, QRgb background, const QRect &area, uchar *target,
                             qsizetype stride) const
{
    compositeInk(picture, background, current(), size_, inks_, area, target, stride);
}

void DrawingLayer::paint(const QImage &picture, QRgb background, const QRegion &region, const PaintTarget &target) const
{
    for (const QRect &area : region)
        composite(picture, background, area, target.at(area.topLeft()), target.stride);
}
