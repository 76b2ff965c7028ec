// SPDX-License-Identifier: MIT
#pragma once

class QRect;
class QWidget;

// Keeps a tool window, which has no task bar entry, from getting lost behind or under the
// window it serves: whenever that window is activated, clicked, shown, moved or resized, the
// tool window is raised above it, without taking the focus, and brought back if it was
// minimized. Without a window manager the program stacks the two windows itself. Other
// programs' windows still go over both. (Window managers that give tool windows a minimize box, or
// stack a grown window over them, would otherwise leave the commands out of reach.)
void keepAbove(QWidget *toolWindow, QWidget *window);

// Moves the tool window beside the window's frame, where the screen has room for it, when the
// window has grown under it from the frame it had (a load fits the window to a larger
// picture): kept above the window, it would cover the window's title buttons. A tool window
// that the growth does not reach (one the user put over the picture) stays where it is, and so
// does one with no room beside the window. (Wayland leaves the places to the compositor.)
void moveBesideWhenGrownUnder(QWidget *toolWindow, QWidget *window, const QRect &frameBefore);

// Shows a window that leaves the keyboard to the window shown after it: window managers that
// give the focus to each new window (fluxbox) would give it to this one too, and with the
// program busy the keys would reach it for a moment after the other window is up. It takes the
// focus again, from a click or a key, once it is on the screen: window managers decide whether
// to focus a new window as they map it.
void showWithoutTakingFocus(QWidget *window);
