// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/ZoomLevels.h"

#include <QPointF>

class frmMain;

// Zoom on the main window's canvas, with the keys of image viewers and web browsers:
//  - Ctrl with the wheel over the canvas zooms about the pointer (the picture point under it
//    stays under it);
//  - Ctrl+Plus (or Ctrl+=) and Ctrl+Minus zoom about the middle of what the canvas shows;
//  - Ctrl+0 goes back to 1:1, and Ctrl+9 fits the whole picture in the window.
// Zooming out stops where the whole picture fits (never below 1/16). The level shows briefly
// over the canvas after each change. Neither window changes its size: the canvas scrolls.
void installCanvasZoom(frmMain &mainForm);

// Zooms the canvas to level, keeping the canvas point under inView (a point of the canvas's
// view) where it is, and shows the level.
void ZoomCanvas(frmMain &mainForm, ZoomLevel level, QPointF inView);
// The lowest level for the canvas: the one at which the whole picture fits in the window.
ZoomLevel LowestZoom(const frmMain &mainForm);
