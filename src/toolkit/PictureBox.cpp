// SPDX-License-Identifier: MIT
#include "toolkit/PictureBox.h"

#include "toolkit/ExactPosition.h"

#include "raster/Composite.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Where Qt paints this widget into a plain 32-bit image one to one (the window's backing store
// on the raster engine), that image, so the picture and the overlay go straight into it.
QImage *directTarget(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image
        || painter.deviceTransform().type() > QTransform::TxTranslate)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    const QImage::Format format = image->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

// Rows composed at a time where the picture cannot be written straight to its target.
constexpr int StripRows = 32;

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetColors(qRgb(0, 0, 0), qRgb(0, 0, 0));
}

void PictureBox::SetColors(QRgb foreColor, QRgb lineColor)
{
    layer_.setColors(foreColor, lineColor);
    repaintChangedSoon();
}

void PictureBox::SetPicture(QImage picture)
{
    SetZoom(ZoomLevels::OneToOne);
    picture_ = opaquePicture(std::move(picture), palette().window().color().rgb());
    if (AutoSize)
        resize(picture_.size());
    layer_.resize(size());
    update();
}

void PictureBox::SetZoom(ZoomLevel level)
{
    if (level == zoom_)
        return;
    const QSize own = CanvasSize();
    if (level.isOneToOne()) {
        zoomedDrawing_.drawInto(layer_);
        layer_.forgetChanges();
    } else if (zoom_.isOneToOne()) {
        // The layer keeps the canvas's size while zoomed.
        layer_.resize(own);
    }
    zoom_ = level;
    // All of it is painted again below.
    zoomedDrawing_.showAll();
    const auto scaled = [level](int length) { return int(std::min<int64_t>(level.onScreen(length), QWIDGETSIZE_MAX)); };
    resize(scaled(own.width()), scaled(own.height()));
    update();
}

void PictureBox::Cls()
{
    if (zoom_.isOneToOne())
        layer_.clear();
    else
        zoomedDrawing_.clear();
    repaintChangedSoon();
}

PictureBox::DrawingBatch::DrawingBatch(PictureBox &canvas) : canvas_(canvas)
{
    canvas_.layer_.beginBatch();
}

PictureBox::DrawingBatch::~DrawingBatch()
{
    canvas_.layer_.endBatch();
}

// Drawing calls come in the tens of thousands per redraw: the changed area is gathered and
// handed to Qt once, when control returns to the event loop.
void PictureBox::postRepaint()
{
    repaintPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPosted_ = false;
            QRegion changed = layer_.takeChangedRegion();
            // Zoomed, nothing is drawn into the layer: what changed there is its colours.
            if (!zoom_.isOneToOne())
                changed = zoomedDrawing_.takeChangedRegion(zoom_, visibleRegion().boundingRect(), !changed.isEmpty());
            update(changed & visibleRegion());
        },
        Qt::QueuedConnection);
}

void PictureBox::paintInto(const QRegion &region, const PaintTarget &target)
{
    const QRgb background = palette().window().color().rgb();
    if (zoom_.isOneToOne())
        layer_.paint(picture_, background, region, target);
    else
        zoomedDrawing_.paint(picture_, background, layer_, zoom_, region, target);
}

// Every pixel of the region is written, also under a translucent picture: the widget is opaque,
// so Qt leaves there whatever the backing store held before.
void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRegion region = event->region() & rect();
    if (QImage *target = directTarget(painter)) {
        const QPoint offset = painter.deviceTransform().map(QPoint(0, 0));
        paintInto(region & target->rect().translated(-offset), {target->bits(), target->bytesPerLine(), -offset});
        return;
    }
    const QRect bounds = region.boundingRect();
    QImage strip(bounds.width(), StripRows, QImage::Format_RGB32);
    for (int top = bounds.top(); top <= bounds.bottom(); top += StripRows) {
        const QRegion band = region & QRect(bounds.left(), top, bounds.width(), StripRows);
        paintInto(band, {strip.bits(), strip.bytesPerLine(), QPoint(bounds.left(), top)});
        for (const QRect &part : band)
            painter.drawImage(part.topLeft(), strip, part.translated(-bounds.left(), -top));
    }
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    if (zoom_.isOneToOne() && layer_.size() != size())
        layer_.resize(size());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = exactPosition(event);
    pointerAt_ = mapToGlobal(at);
    tellPosition(at);
}

void PictureBox::leaveEvent(QEvent *)
{
    pointerAt_.reset();
}

void PictureBox::followPointer()
{
    if (!pointerAt_)
        return;
    const QPointF at = mapFromGlobal(*pointerAt_);
    if (QRectF(rect()).contains(at))
        tellPosition(at);
}

void PictureBox::tellPosition(QPointF at)
{
    if (!zoom_.isOneToOne()) {
        // Zoomed out, the last screen column and row are partly past the picture, and the pixel
        // under their centre may not exist: the nearest one that does is meant.
        const QSize own = CanvasSize();
        const auto within = [](int64_t pixel, int length) { return std::clamp<int64_t>(pixel, 0, std::max(length, 1) - 1); };
        emit MouseMove(float(within(zoom_.pictureAt(at.x()), own.width())),
                       float(within(zoom_.pictureAt(at.y()), own.height())));
        return;
    }
    emit MouseMove(float(at.x()), float(at.y()));
}

// The tool window's label asks for a left click; the other buttons place nothing.
void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    const QPointF at = exactPosition(event);
    emit MouseDown(event->button(), event->modifiers(), QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

// Qt delivers the second press of a quick pair as a double-click: it is still a click.
void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !leftPressed_)
        return;
    leftPressed_ = false;
    // At 1:1 the position is rounded, as the vertex it places is; zoomed, the vertex is the
    // pixel shown under the pointer, also on a screen pixel the canvas's edge cuts through.
    const bool onCanvas = zoom_.isOneToOne() ? rect().contains(event->position().toPoint())
                                             : QRectF(rect()).contains(exactPosition(event));
    if (onCanvas)
        emit Click();
    emit MouseUp();
}
