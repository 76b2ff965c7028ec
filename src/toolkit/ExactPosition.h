// SPDX-License-Identifier: MIT
#pragma once

#include <QMouseEvent>

// Qt hands a widget the pointer's position rounded to whole pixels (QWidgetWindow maps it as
// a QPoint), which at a scale factor of 2 turns 100.5 into 101. The position in the window
// still carries the fraction that the rounding dropped.
inline QPointF exactPosition(const QMouseEvent *event)
{
    const QPointF position = event->position();
    if (position != QPointF(position.toPoint()))
        return position;
    const QPointF inWindow = event->scenePosition();
    return position + (inWindow - QPointF(inWindow.toPoint()));
}
