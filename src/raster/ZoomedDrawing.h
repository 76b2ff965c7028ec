// SPDX-License-Identifier: MIT
#pragma once

#include "raster/BandedBatch.h"
#include "raster/InkTiles.h"
#include "raster/PaintTarget.h"
#include "raster/ZoomLevel.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include <vector>

class DrawingLayer;

// The drawing of a zoomed canvas: the picture sampled for the area painted only, and the
// drawing again at the screen's size (markers of the one radius in screen pixels centred on
// their pixel's square, lines one screen pixel wide), so that no copy of the whole picture is
// made at any level. The layer's ink is at the canvas's own size, where a marker scaled would
// grow: this keeps the drawing requests instead, and hands them to the layer at 1:1 again.
class ZoomedDrawing
{
public:
    // Kept in order, out of line: the 1:1 path inlined into the canvas's redraw loop stays
    // as small as it was.
    void drawMarker(int x, int y);
    void drawLine(int x1, int y1, int x2, int y2);
    // Clears what was drawn while zoomed, and the layer too once it takes the drawing back.
    void clear();
    // The screen shows all of the drawing now: the canvas painted it whole, at a new level.
    void showAll() { shown_ = drawn_; shown_.shrink_to_fit(); }
    // Where the screen at level changed since it was last painted, within shown: worked out
    // from the drawing requests, as the layer's own changes at the canvas's size are too
    // coarse for 32x and miss what its ink hides. All of shown when all is set.
    QRegion takeChangedRegion(ZoomLevel level, const QRect &shown, bool all);
    // Writes region (in screen pixels at level) of the picture (Format_RGB32, as the canvas
    // holds every picture), with background beyond it, and the drawing over it in the
    // layer's colours.
    void paint(const QImage &picture, QRgb background, const DrawingLayer &colours, ZoomLevel level,
               const QRegion &region, const PaintTarget &target);
    // The drawing since zooming into the layer at 1:1, after the clear asked meanwhile;
    // nothing of it is kept here.
    void drawInto(DrawingLayer &layer);

private:
    // Five ints, no padding: runs of them compare as bytes.
    struct Drawn {
        int x1, y1, x2, y2;
        int marker;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };
    // The drawing that reaches the area being painted, at its screen positions.
    struct ScreenDrawn {
        int x1, y1, x2, y2;
        int top, bottom;
        bool marker;
    };

    void addOnScreen(const Drawn &d, ZoomLevel level, const QRect &shown, std::vector<QRect> &rects) const;
    void sortOutOnScreen(ZoomLevel level, const QRect &bounds);
    void drawOnScreen(const QRect &area, bool inBatch);
    // Writes area of the picture into strip_ with ink_ over it, ink_'s origin at inkOrigin on
    // the screen.
    void compose(const QImage &picture, QRgb background, const QRgb inks[3], ZoomLevel level, const QRect &area,
                 QPoint inkOrigin);
    void enlargeInto(const QImage &picture, int in, const QRect &area, QRgb background);
    void reduceInto(const QImage &picture, int out, const QRect &area, QRgb background);

    // What was drawn since zooming or the last clear, in order.
    std::vector<Drawn> drawn_;
    // Cleared since zooming: the layer is cleared before drawn_ goes into it.
    bool cleared_ = false;
    // What the screen was last painted from.
    std::vector<Drawn> shown_;
    // Kept between paints so that a paint need not allocate them again: the drawing that
    // reaches the area painted, the batch and the ink it is drawn with, one band composed.
    std::vector<ScreenDrawn> onScreen_;
    BandedBatch batch_;
    InkTiles ink_;
    QImage strip_;
};
