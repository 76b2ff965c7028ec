// SPDX-License-Identifier: MIT
#pragma once

#include "raster/DrawingLayer.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

    // Clears the drawing layer, leaving the picture.
    void Cls();
    // A circle of the layer's one radius, DrawingLayer::MarkerRadius. Both come tens of
    // thousands of times a click: inline, so that the redraw's loop pays no call for them.
    void Circle(float x, float y)
    {
        layer_.drawMarker(toPixel(x), toPixel(y));
        repaintChangedSoon();
    }
    void Line(float x1, float y1, float x2, float y2)
    {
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

    QImage picture_;
    DrawingLayer layer_;
    bool leftPressed_ = false;
    bool repaintPosted_ = false;
};
