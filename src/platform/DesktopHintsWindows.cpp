// SPDX-License-Identifier: MIT
// On Windows a Qt::Tool window is a tool window of the system's own (WS_EX_TOOLWINDOW), which
// the task bar leaves out by itself; these make sure of it, and cut an owner that the window
// may have been given, since an owned window is minimized and stacked with its owner.
#include "platform/DesktopHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace {

// Creates the window if need be, as Qt would when showing it.
HWND handleOf(QWidget *window)
{
    // Under another platform plugin (the tests' offscreen one) there is no window of the system's.
    if (QGuiApplication::platformName() != u"windows")
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}

} // namespace

void keepOffTaskBar(QWidget *window)
{
    HWND handle = handleOf(window);
    if (!handle)
        return;
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    const LONG_PTR wanted = (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
    if (wanted != style)
        SetWindowLongPtrW(handle, GWL_EXSTYLE, wanted);
}

void detachFromOtherWindows(QWidget *window)
{
    HWND handle = handleOf(window);
    if (handle && GetWindow(handle, GW_OWNER))
        SetWindowLongPtrW(handle, GWLP_HWNDPARENT, 0);
}

void raiseAbove(QWidget *window, QWidget *sibling)
{
    HWND upper = handleOf(window);
    HWND lower = handleOf(sibling);
    if (!upper || !lower)
        return;
    // A window goes below the one it is inserted after: after the one directly above the
    // sibling, or on top when nothing is.
    HWND above = GetWindow(lower, GW_HWNDPREV);
    if (above == upper)
        return;
    SetWindowPos(upper, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Windows has no size steps for a window.
void sizeInDevicePixels(QWidget *)
{
}
