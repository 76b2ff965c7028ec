// SPDX-License-Identifier: MIT
#include "support/ScreenCompare.h"

#include "raster/OutlineOverlay.h"
#include "toolkit/PictureBox.h"
#include "ui/frmMain.h"

#include <QPixmap>
#include <QScreen>

// Checks what the window shows against a second rendering of the same canvas. Both screen checks
// take the bounding box of the canvas's visible region, grab it once from the window and once from
// a widget, and pass both images to the comparison, which stops at the first mismatch, row by row
// from the top.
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

namespace {

// The visible part of the canvas as the window's backing store holds it.
QImage shownOnScreen(frmMain &main, const QRect &visible)
{
    // grabWindow counts from the window's corner, so the canvas's own coordinates have to be
    // mapped first.
    const QPoint inWindow = main.picMain->mapTo(&main, visible.topLeft());
    return main.screen()->grabWindow(main.winId(), inWindow.x(), inWindow.y(), visible.width(), visible.height()).toImage();
}

} // namespace

QString screenAgainstFullRepaint(frmMain &main)
{
    PictureBox *canvas = main.picMain;
    const QRect visible = canvas->visibleRegion().boundingRect();
    return difference(shownOnScreen(main, visible), canvas->grab(visible).toImage());
}

QString screenAgainstFreshCanvas(frmMain &main, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    const PictureBox &canvas = *main.picMain;
    PictureBox fresh;
    fresh.AutoSize = true;
    fresh.SetColors(canvas.layer().inks()[1], canvas.layer().inks()[2]);
    fresh.SetPicture(canvas.Picture());
    fresh.SetZoom(canvas.Zoom());
    {
        // The batch ends with this block, before the size is read and the canvas grabbed.
        const PictureBox::DrawingBatch batch(fresh);
        drawOutlineOverlay(fresh, vertices, lastVertex);
    }
    // On canvases of different sizes the same rectangle could cover different parts of the
    // picture, so a size mismatch is reported by itself.
    if (fresh.size() != canvas.size())
        return QStringLiteral("the fresh canvas is %1x%2, the canvas %3x%4")
            .arg(fresh.width()).arg(fresh.height()).arg(canvas.width()).arg(canvas.height());
    const QRect visible = canvas.visibleRegion().boundingRect();
    return difference(shownOnScreen(main, visible), fresh.grab(visible).toImage());
}
