#include "platform/PictureBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Drawing coordinates are whole numbers in practice: they skip the call to lrint.
int toPixel(float coordinate)
{
    const float clamped = std::clamp(coordinate, -1e9f, 1e9f);
    const int whole = static_cast<int>(clamped);
    return float(whole) == clamped ? whole : static_cast<int>(std::lrint(clamped));
}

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
}

void PictureBox::SetPicture(QImage picture)
{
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
    layer_.clear();
    repaintChangedSoon();
}

void PictureBox::Circle(float x, float y, float radius)
{
    layer_.drawCircle(toPixel(x), toPixel(y), toPixel(radius), ForeColor);
    repaintChangedSoon();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, QRgb color)
{
    layer_.drawLine(toPixel(x1), toPixel(y1), toPixel(x2), toPixel(y2), color);
    repaintChangedSoon();
}

// Drawing calls come in the tens of thousands per redraw: the changed area is gathered and
// handed to Qt once, when control returns to the event loop.
void PictureBox::repaintChangedSoon()
{
    if (repaintPosted_)
        return;
    repaintPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPosted_ = false;
            update(layer_.takeChangedArea());
        },
        Qt::QueuedConnection);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const QRect pictureArea = area & picture_.rect();
    if (!pictureArea.isEmpty())
        painter.drawImage(pictureArea.topLeft(), picture_, pictureArea);
    const QRegion background = QRegion(area) - QRegion(pictureArea);
    for (const QRect &rect : background)
        painter.fillRect(rect, palette().window());
    layer_.paint(painter, area);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    if (layer_.size() != size())
        layer_.resize(size());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = exactPosition(event);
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
