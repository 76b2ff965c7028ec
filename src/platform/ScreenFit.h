// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// The area of a window's screen that windows may take (the screen less its panels), in the
// window's pixels.
QRect availableArea(const QWidget *window);

// The window's frame as the window system draws it; before the window is first shown,
// another shown window's frame, the best guess there is.
QMargins frameOf(const QWidget *window);

// The largest client area a window can have with its frame inside the available area.
QSize largestClientSize(const QWidget *window);

// Where a client area goes so that, with its frame, it lies inside the available area: made
// smaller where it is larger, then moved no further than it takes.
QRect clientPlacedWithin(QRect client, QMargins frame, QRect available);

// Where a window's frame goes beside another one's, directly right of it or else directly
// left of it, at its own height as far as the available area allows; none where neither side
// leaves room for it.
std::optional<QRect> frameBeside(QRect frame, QRect other, QRect available);

// Keeps a top-level window, frame included, inside the available area of its screen: makes
// it smaller where it is larger, then moves it no further than it takes. It does so now and,
// since a window's frame is known only once the window system has framed it, again when it
// next appears. (Where the window system places windows itself, as on Wayland, only the
// size is kept.)
void keepOnScreen(QWidget *window);
// The same for a client area of a new size, resized and moved in one request: a window moved
// after it grew has all of its grown area copied to the new place by the window system.
void resizeOnScreen(QWidget *window, QSize clientSize);

// Calls fit whenever a screen's available area changes or a screen goes away or comes, once
// for a burst of such changes, for as long as the window exists.
void whenScreensChange(QWidget *window, std::function<void()> fit);
