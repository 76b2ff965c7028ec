// SPDX-License-Identifier: MIT
#include "support/ScreenCompare.h"

#include "toolkit/PictureBox.h"
#include "ui/frmMain.h"

#include <QPixmap>
#include <QScreen>

// Compares pictures pixel by pixel and words the first difference, top row first, as text for a
// test to show. The window check uses this to hold what is on screen against a fresh painting of
// the canvas, which reveals areas that a partial repaint left stale. Sizes are compared first
// because one picture's bounds serve for both.
QString difference(const QImage &shown, const QImage &expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) | 0xff000000) != (expected.pixel(x, y) | 0xff000000))
                return QStringLiteral("(%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
    return {};
}

QString screenAgainstFullRepaint(frmMain &main)
{
    PictureBox *canvas = main.picMain;
    const QRect visible = canvas->visibleRegion().boundingRect();
    // grabWindow() takes coordinates relative to the window, not to the canvas.
    const QPoint inWindow = canvas->mapTo(&main, visible.topLeft());
    const QImage shown =
        main.screen()->grabWindow(main.winId(), inWindow.x(), inWindow.y(), visible.width(), visible.height()).toImage();
    return difference(shown, canvas->grab(visible).toImage());
}
