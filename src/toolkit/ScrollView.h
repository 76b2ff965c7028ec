// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollArea>

// A window's client area that holds one control, such as a canvas, at its top-left corner
// and scrolls it when the window is smaller than the control: scroll bars only while they are
// needed, the vertical wheel, the horizontal wheel, and Shift with the vertical wheel for
// sideways. The control keeps its own size whatever the window's.
class ScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollView(QWidget *control, QWidget *parent);

    // The size this view needs to show all of its control, or, where that is larger than
    // limit, as much as fits in limit with the scroll bars that the rest then needs.
    QSize sizeShowingAll(QSize limit) const;

    // Scrolls so that the control's point `inControl` shows at `inView` (a point of the
    // viewport), as far as the scroll bars reach.
    void scrollToShow(QPointF inControl, QPointF inView);

signals:
    // Ctrl with the wheel over the view: whole steps, up (away from the user) positive, at a
    // point of the viewport. It scrolls nothing.
    void zoomWheel(int steps, QPointF inView);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // What Ctrl with a fine wheel (a touchpad) has turned towards the next whole step.
    int zoomDelta_ = 0;
    // A press on the control that Qt gave the viewport, whose moves and release follow it.
    bool forwarding_ = false;
};
