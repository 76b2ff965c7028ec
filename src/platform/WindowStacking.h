// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Keeps a tool window, which has no task bar entry, from getting lost behind or under the
// window it serves: whenever that window is activated, clicked, shown, moved or resized, the
// tool window is raised above it, without taking the focus, and brought back if it was
// minimized. Without a window manager the program stacks the two windows itself. Other
// programs' windows still go over both. (Window managers that give tool windows a minimize box, or
// stack a grown window over them, would otherwise leave the commands out of reach.)
void keepAbove(QWidget *toolWindow, QWidget *window);
