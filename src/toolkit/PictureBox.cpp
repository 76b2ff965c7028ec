// SPDX-License-Identifier: MIT
#include "toolkit/PictureBox.h"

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

// Qt hands a widget the pointer's position rounded to whole pixels (QWidgetWindow maps it as
// a QPoint), which at a scale factor of 2 turns 100.5 into 101. The position in the window
// still carries the fraction that the rounding dropped.
QPointF exactPosition(const QMouseEvent *event)
{
    const QPointF position = event->position();
    if (position != QPointF(position.toPoint()))
        return position;
    const QPointF inWindow = event->scenePosition();
    return position + (inWindow - QPointF(inWindow.toPoint()));
}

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
    inks_[1] = foreColor;
    inks_[2] = lineColor;
    wholeZoomed_ = true;
    repaintChangedSoon();
}

void PictureBox::SetPicture(QImage picture)
{
    SetZoom(ZoomLevels::OneToOne);
    // One image pixel is one canvas pixel, whatever the file says about its resolution.
    picture.setDevicePixelRatio(1.0);
    // Held once, opaque and 32-bit, which Qt paints fastest: what is transparent shows the
    // canvas's own background, laid under it in place.
    if (picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        QPainter under(&picture);
        under.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        under.fillRect(picture.rect(), palette().window());
        under.end();
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    } else {
        picture.convertTo(QImage::Format_RGB32);
    }
    picture_ = std::move(picture);
    if (AutoSize)
        resize(picture_.size());
    layer_.resize(size());
    update();
}

void PictureBox::Cls()
{
    drawn_.clear();
    if (zoom_.isOneToOne())
        layer_.clear();
    else
        clearedZoomed_ = true;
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
            if (!zoom_.isOneToOne()) {
                layer_.forgetChanges();
                update(zoomedChanges() & visibleRegion());
                return;
            }
            update(layer_.takeChangedRegion() & visibleRegion());
        },
        Qt::QueuedConnection);
}

// Every pixel of the region is written, also under a translucent picture: the widget is opaque,
// so Qt leaves there whatever the backing store held before.
void PictureBox::paintEvent(QPaintEvent *event)
{
    if (!zoom_.isOneToOne()) {
        paintZoomed(event->region());
        return;
    }
    QPainter painter(this);
    const QRgb background = palette().window().color().rgb();
    if (QImage *target = directTarget(painter)) {
        const QPoint offset = painter.deviceTransform().map(QPoint(0, 0));
        const QRect reachable = target->rect().translated(-offset) & rect();
        uchar *bits = target->bits();
        for (const QRect &dirty : event->region()) {
            const QRect area = dirty & reachable;
            if (!area.isEmpty())
                layer_.composite(picture_, background, area,
                                 bits + (area.top() + offset.y()) * target->bytesPerLine()
                                     + (area.left() + offset.x()) * 4,
                                 target->bytesPerLine());
        }
        return;
    }
    QImage strip;
    for (const QRect &dirty : event->region()) {
        const QRect area = dirty & rect();
        for (int top = area.top(); top <= area.bottom(); top += StripRows) {
            const QRect part(area.left(), top, area.width(), std::min(StripRows, area.bottom() + 1 - top));
            if (strip.width() < part.width())
                strip = QImage(part.width(), StripRows, QImage::Format_RGB32);
            layer_.composite(picture_, background, part, strip.bits(), strip.bytesPerLine());
            painter.drawImage(part.topLeft(), strip, QRect(QPoint(0, 0), part.size()));
        }
    }
}

QImage *PictureBox::backingImage(QPainter &painter)
{
    return directTarget(painter);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    if (zoom_.isOneToOne() && layer_.size() != size())
        layer_.resize(size());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = exactPosition(event);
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
    if (rect().contains(event->position().toPoint()))
        emit Click();
}
