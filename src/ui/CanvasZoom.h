// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/ZoomLevels.h"

#include <QObject>
#include <QPointF>

class OverlayView;
class PictureBox;
class QAction;
class QWidget;
class ScrollView;

class ZoomAnchor;
class ZoomIndicator;

// Zoom on the main window's canvas, with the keys of image viewers and web browsers:
//  - Ctrl with the wheel over the canvas zooms about the pointer (the picture point under it
//    stays under it);
//  - Ctrl+Plus (or Ctrl+=) and Ctrl+Minus zoom about the middle of what the canvas shows;
//  - Ctrl+0 goes back to 1:1, and Ctrl+9 fits the whole picture in the window.
// Zooming out stops where the whole picture fits (never below 1/16). The level shows briefly
// over the canvas after each change. Neither window changes its size: the canvas scrolls.
class CanvasZoom : public QObject
{
public:
    // The zoom keys are those of window, the main window.
    CanvasZoom(PictureBox &canvas, ScrollView &view, OverlayView &overlay, QWidget *window);

    // Zooms the canvas to level, keeping the canvas point under inView (a point of the
    // canvas's view) where it is, and shows the level.
    void zoomTo(ZoomLevel level, QPointF inView);
    // The lowest level for the canvas: the one at which the whole picture fits in the window.
    ZoomLevel lowest() const;

    QAction *const zoomIn;
    QAction *const zoomOut;
    QAction *const zoomOneToOne;
    QAction *const zoomToFit;

private:
    // The middle of what the view shows of the canvas.
    QPointF shownMiddle() const;

    PictureBox &canvas_;
    ScrollView &view_;
    OverlayView &overlay_;
    ZoomIndicator *const indicator_;
    ZoomAnchor *const anchor_;
};
