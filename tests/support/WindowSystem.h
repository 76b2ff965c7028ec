// SPDX-License-Identifier: MIT
#pragma once

#include <QGuiApplication>

// What the window system under a test lets a program do. Wayland leaves where windows appear
// and which one is active to the compositor (and the headless compositor of the tests has no
// keyboard to give a window the focus); X11 and Qt's offscreen platform do as they are asked.
inline bool programPlacesWindows()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

inline bool programActivatesWindows()
{
    return programPlacesWindows();
}
