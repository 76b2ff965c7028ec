// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Keeps a tool window off the task bar. Qt has no setting for it, and on X11 Qt::Tool alone
// leaves the entry to each task bar's judgement. Call before the window is first shown.
void keepOffTaskBar(QWidget *window);

// Makes a tool window independent of the program's other windows. On X11 Qt marks every
// Qt::Tool window as transient for the whole program, which window managers may take as
// leave to minimize or stack it with the main window. Call after each show.
void detachFromOtherWindows(QWidget *window);

// Stacks a window directly above another one without giving it the focus. (X11 window
// managers may refuse a program's own request to raise a window that has no focus; without a
// window manager the window is restacked directly. Wayland leaves the stacking to the
// compositor: there this does nothing.)
void raiseAbove(QWidget *window, QWidget *sibling);

// Lets the window manager give a window any size in device pixels. At a fractional scale
// factor Qt asks for sizes in steps of one scaled pixel (2 device pixels at 1.5), and window
// managers that keep to the steps (openbox) cut a fitted client area short by a device pixel.
// Call after each show, move and resize that the program asks for: Qt asks for the steps again
// with each.
void sizeInDevicePixels(QWidget *window);
