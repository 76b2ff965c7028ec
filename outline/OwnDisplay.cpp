// SPDX-License-Identifier: MIT
#include "OwnDisplay.h"

#include <QByteArray>

void useOwnDisplay()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // The offscreen platform reaches for the X server named by DISPLAY for OpenGL, which the
    // tool never uses.
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", QByteArrayLiteral("1"));
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
                             "QT_FONT_DPI", "QT_DEVICE_PIXEL_RATIO", "QT_QPA_PLATFORMTHEME", "QT_QPA_GENERIC_PLUGINS",
                             "QT_STYLE_OVERRIDE"})
        qunsetenv(name);
}
