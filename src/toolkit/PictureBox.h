// SPDX-License-Identifier: MIT
#pragma once

#include "raster/DrawingLayer.h"
#include "raster/InkTiles.h"
#include "toolkit/ZoomLevels.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

class QPainter;

// A picture canvas in pixel coordinates with a persistent drawing layer above the picture.
// It tells of every pointer movement, button held or not, and of each click.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The drawing layer's two colours, for circles (ForeColor) and for lines; part of the
    // window's design, set before anything is drawn.
    void SetColors(QRgb foreColor, QRgb lineColor);
    // The canvas takes the size of each picture it is given.
    bool AutoSize = false;

    // Shows a new picture under the drawing layer, which keeps what lies within the new size. The canvas holds it as Format_RGB32,
    // converted in place where Qt can; a picture with alpha is shown over the background.
    void SetPicture(QImage picture);
    const QImage &Picture() const { return picture_; }

    // Shows the canvas scaled: picture pixels as crisp squares zoomed in, smoothed zoomed
    // out, and the drawing at the screen's size over them (markers of the one radius in screen
    // pixels centred on their pixel's square, lines one screen pixel wide). Pointer positions
    // are still told in canvas pixels: the one under the pointer. The widget takes the scaled
    // size; the canvas keeps its own. A new picture shows at 1:1.
    // What was drawn at 1:1 shows zoomed once it is drawn again: the canvas keeps its drawing
    // requests only while zoomed, so that drawing at 1:1 costs no more than it ever did. While
    // zoomed it only keeps them, and draws them into the layer at 1:1 again.
    void SetZoom(ZoomLevel level);
    ZoomLevel Zoom() const { return zoom_; }
    // The canvas's size in its own pixels, whatever the zoom.
    QSize CanvasSize() const { return zoom_.isOneToOne() ? size() : unzoomedSize_; }

    // Clears the drawing layer, leaving the picture.
    void Cls();
    // A circle of the layer's one radius, DrawingLayer::MarkerRadius. Both come tens of
    // thousands of times a click: inline, so that the redraw's loop pays no call for them.
    void Circle(float x, float y)
    {
        if (zoomed_) [[unlikely]] {
            keep({toPixel(x), toPixel(y), toPixel(x), toPixel(y), 1});
            return;
        }
        layer_.drawMarker(toPixel(x), toPixel(y));
        repaintChangedSoon();
    }
    void Line(float x1, float y1, float x2, float y2)
    {
        if (zoomed_) [[unlikely]] {
            keep({toPixel(x1), toPixel(y1), toPixel(x2), toPixel(y2), 0});
            return;
        }
        layer_.drawLine(toPixel(x1), toPixel(y1), toPixel(x2), toPixel(y2));
        repaintChangedSoon();
    }

    // The drawing asked for while one lives is done together when it ends, on several cores
    // when there is much of it; it is all on the layer before the destructor returns.
    class DrawingBatch
    {
    public:
        explicit DrawingBatch(PictureBox &canvas);
        ~DrawingBatch();
        DrawingBatch(const DrawingBatch &) = delete;
        DrawingBatch &operator=(const DrawingBatch &) = delete;

    private:
        PictureBox &canvas_;
    };

    // At 1:1; zoomed, the drawing since zooming is held back from it until 1:1 again.
    const DrawingLayer &layer() const { return layer_; }

signals:
    void MouseMove(float x, float y);
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Drawing coordinates are whole numbers in practice: they skip the call to lrint.
    static int toPixel(float coordinate)
    {
        const float clamped = std::clamp(coordinate, -1e9f, 1e9f);
        const int whole = static_cast<int>(clamped);
        return float(whole) == clamped ? whole : static_cast<int>(std::lrint(clamped));
    }
    void repaintChangedSoon()
    {
        if (!repaintPosted_)
            postRepaint();
    }
    void postRepaint();

    // What was drawn while zoomed since the last clear, in order: the layer's ink is at the
    // canvas's own size, where a marker scaled would grow, so a zoomed canvas draws these again
    // at the screen's size.
    // Five ints, no padding: runs of them compare as bytes.
    struct Drawn {
        int x1, y1, x2, y2;
        int marker;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };
    // Out of line, so that the 1:1 path inlined into the redraw's loop stays as small as it was.
    void keep(const Drawn &drawn);
    // Zoomed: a band of the screen's rows at a time, only the drawing that reaches it.
    void paintZoomed(const QRegion &region);
    void composeZoomed(const QRect &area, QRgb background);
    void enlargeInto(const QRect &area, QRgb background);
    void reduceInto(const QRect &area, QRgb background);
    // The window's backing store where Qt paints this widget one to one into a plain 32-bit
    // image, so that the canvas writes straight into it; otherwise null.
    static QImage *backingImage(QPainter &painter);
    // Where the zoomed screen changed since it was last painted: worked out from the drawing
    // requests, as the layer's own changes at the canvas's size are too coarse for 32x and miss
    // what its ink hides.
    QRegion zoomedChanges();
    void addOnScreen(const Drawn &d, const QRect &shown, std::vector<QRect> &rects) const;

    QImage picture_;
    std::vector<Drawn> drawn_;
    // Cleared while zoomed: the layer is cleared before drawn_ goes into it at 1:1 again.
    bool clearedZoomed_ = false;
    // What the zoomed screen was last painted from; all of it is to be painted again while
    // wholeZoomed_ (new colours).
    std::vector<Drawn> shownDrawn_;
    bool wholeZoomed_ = false;
    QRgb inks_[3] = {0, 0xff000000, 0xff000000};
    ZoomLevel zoom_;
    // Not zoom_.isOneToOne(), as one flag for the drawing calls to look at.
    bool zoomed_ = false;
    QSize unzoomedSize_;
    // The drawing that reaches the area being painted, at its screen positions; with the strip
    // and its ink, kept between paints so that a paint need not allocate them again.
    struct ScreenDrawn {
        int x1, y1, x2, y2;
        int top, bottom;
        bool marker;
    };
    std::vector<ScreenDrawn> onScreen_;
    QImage zoomStrip_;
    InkTiles zoomInk_;
    DrawingLayer layer_;
    bool leftPressed_ = false;
    bool repaintPosted_ = false;
};
