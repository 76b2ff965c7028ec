// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DrawingLayer.h"

#include <QImage>
#include <QWidget>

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
    // A circle of the layer's one radius, DrawingLayer::MarkerRadius.
    void Circle(float x, float y);
    void Line(float x1, float y1, float x2, float y2);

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
    void repaintChangedSoon();

    QImage picture_;
    DrawingLayer layer_;
    bool leftPressed_ = false;
    bool repaintPosted_ = false;
};
