// SPDX-License-Identifier: MIT
// Window systems without hints to give (macOS, Wayland-only builds): Qt's Qt::Tool window
// stays off the task bar or dock there by itself, and has no owner to cut.
#include "platform/DesktopHints.h"

void keepOffTaskBar(QWidget *)
{
}

void detachFromOtherWindows(QWidget *)
{
}

// The compositor or the window server stacks the windows there.
void raiseAbove(QWidget *, QWidget *)
{
}

void sizeInDevicePixels(QWidget *)
{
}
