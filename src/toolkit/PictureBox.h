// SPDX-License-Identifier: MIT
#pragma once

#include "raster/DrawingLayer.h"
#include "raster/ZoomedDrawing.h"
#include "toolkit/ZoomLevels.h"

#include <QImage>
#include <QWidget>

#include <optional>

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
    // out, and the drawing at the screen's size over them (raster/ZoomedDrawing). Pointer
    // positions are still told in canvas pixels: the one under the pointer. The widget takes
    // the scaled size; the canvas keeps its own. A new picture shows at 1:1.
    // What was drawn at 1:1 shows zoomed once it is drawn again: the canvas keeps its drawing
    // requests only while zoomed, so that drawing at 1:1 costs no more than it ever did; they
    // go into the layer at 1:1 again.
    void SetZoom(ZoomLevel level);
    ZoomLevel Zoom() const { return zoom_; }
    // After a zoom, which scales and scrolls the canvas under a pointer that stays still: tells
    // the position the pointer is at now, as a move there would, where it is on the canvas.
    void followPointer();
    // The canvas's size in its own pixels, whatever the zoom: the layer keeps it while zoomed.
    QSize CanvasSize() const { return zoom_.isOneToOne() ? size() : layer_.size(); }

    // Clears the drawing layer, leaving the picture.
    void Cls();
    // A marker of the layer's one radius, DrawingLayer::MarkerRadius, and a line.
    void drawMarker(int x, int y)
    {
        draw([=](auto &surface) { surface.drawMarker(x, y); });
    }
    void drawLine(int x1, int y1, int x2, int y2)
    {
        draw([=](auto &surface) { surface.drawLine(x1, y1, x2, y2); });
    }
    // Hands drawing the surface that takes the canvas's drawing at its zoom, with drawMarker
    // and drawLine as above: the layer at 1:1, the zoomed drawing otherwise. A redraw's tens
    // of thousands of markers and lines go through one call, so that the zoom is looked at
    // once for them all and the layer's short drawing is inline in their loop; a look at each
    // request cost the click at 1:1 two per cent.
    template <typename Drawing>
    void draw(Drawing &&drawing)
    {
        if (zoom_.isOneToOne()) [[likely]]
            drawing(layer_);
        else
            drawing(zoomedDrawing_);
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
    // A button pressed, with the keys held, at the screen pixel of the canvas under the
    // pointer (where its markers are drawn at every zoom); and the left button let go, after
    // its Click if the pointer was still on the canvas.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    void MouseUp();
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void repaintChangedSoon()
    {
        if (!repaintPosted_)
            postRepaint();
    }
    void postRepaint();
    void tellPosition(QPointF at);
    // Writes region (in the widget's pixels) as the canvas shows it at its zoom.
    void paintInto(const QRegion &region, const PaintTarget &target);

    QImage picture_;
    ZoomLevel zoom_;
    // The drawing and its colours; while zoomed, the drawing since zooming is in
    // zoomedDrawing_ instead, and the layer is at 1:1 as it was.
    DrawingLayer layer_;
    ZoomedDrawing zoomedDrawing_;
    bool leftPressed_ = false;
    // Where the pointer last moved, on the screen, while it is over the canvas.
    std::optional<QPointF> pointerAt_;
    bool repaintPosted_ = false;
};
