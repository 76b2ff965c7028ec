// SPDX-License-Identifier: MIT
#include "toolkit/ScrollView.h"

#include "toolkit/ExactPosition.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

ScrollView::ScrollView(QWidget *control, QWidget *parent) : QScrollArea(parent)
{
    // No frame: the control's top-left pixel is the client area's.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As small as its control: a tiny picture gets a tiny window.
    setMinimumSize(1, 1);
    setWidget(control);
    // Moves without a button, for those that go on to the control (viewportEvent).
    viewport()->setMouseTracking(true);
}

QSize ScrollView::sizeShowingAll(QSize limit) const
{
    const QSize content = widget()->size();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int barHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, horizontalScrollBar());
    bool across = content.width() > limit.width();
    bool down = content.height() > limit.height();
    // Each bar takes room from the other direction, which may then need its own bar too.
    across = across || (down && content.width() + barWidth > limit.width());
    down = down || (across && content.height() + barHeight > limit.height());
    return {std::min(content.width() + (down ? barWidth : 0), limit.width()),
            std::min(content.height() + (across ? barHeight : 0), limit.height())};
}

void ScrollView::scrollToShow(QPointF inControl, QPointF inView)
{
    const QPointF controlAt = widget()->pos();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(inControl.x() + controlAt.x() - inView.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(inControl.y() + controlAt.y() - inView.y()));
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One step for each notch of 120, as Qt counts a wheel's turn.
        constexpr int Notch = QWheelEvent::DefaultDeltasPerStep;
        const QPoint delta = event->angleDelta();
        zoomDelta_ += delta.y() != 0 ? delta.y() : delta.x();
        const int steps = zoomDelta_ / Notch;
        zoomDelta_ -= steps * Notch;
        event->accept();
        if (steps != 0)
            emit zoomWheel(steps, viewport()->mapFromGlobal(event->globalPosition()));
        return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Shift turns the vertical wheel sideways, by the same steps (Qt would page instead).
    // Down, a negative delta, goes to the right, as a horizontal wheel's negative delta does.
    const auto sideways = [](QPoint delta) { return QPoint(delta.x() != 0 ? delta.x() : delta.y(), 0); };
    QWheelEvent turned(event->position(), event->globalPosition(), sideways(event->pixelDelta()),
                       sideways(event->angleDelta()), event->buttons(),
                       event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                       event->source(), event->pointingDevice());
    QScrollArea::wheelEvent(&turned);
    event->setAccepted(turned.isAccepted());
}

// A control whose edge cuts through a screen pixel (an odd size at a scale of 1.5) shows on
// that pixel, but Qt, finding the widget under the pointer from its rounded position, gives
// the viewport the events there: they go to the control, at their exact position.
bool ScrollView::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove)
        return QScrollArea::viewportEvent(event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    QWidget *control = widget();
    const QPointF at = control->mapFrom(viewport(), exactPosition(mouse));
    const bool pressed = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool onControl = QRectF(control->rect()).contains(at);
    if (!forwarding_ && !(onControl && (pressed || mouse->buttons() == Qt::NoButton)))
        return QScrollArea::viewportEvent(event);
    if (pressed)
        forwarding_ = true;
    else if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
        forwarding_ = false;
    QMouseEvent forwarded(type, at, mouse->scenePosition(), mouse->globalPosition(), mouse->button(), mouse->buttons(),
                          mouse->modifiers(), mouse->pointingDevice());
    QCoreApplication::sendEvent(control, &forwarded);
    return true;
}
