// SPDX-License-Identifier: MIT
#include "platform/WaylandTeardown.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

void endNowOnWayland(int status)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so flush first.
    std::fflush(nullptr);
    std::_Exit(status);
}
