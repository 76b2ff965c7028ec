// SPDX-License-Identifier: MIT
#include "ui/OverlayView.h"

#include "model/OutlineDocument.h"
#include "toolkit/PictureBox.h"
#include "raster/OutlineOverlay.h"

// Keeps the canvas's overlay in step with the document: each change that concerns the overlay
// clears the canvas and draws it anew.
OverlayView::OverlayView(const OutlineDocument &document, PictureBox &canvas, QObject *parent)
    : QObject(parent), document_(document), canvas_(canvas)
{
    connect(&document, &OutlineDocument::changed, this, &OverlayView::follow);
}

void OverlayView::follow(const OutlineChange &change)
{
    if (change.overlay)
        redraw();
}

void OverlayView::redraw()
{
    canvas_.Cls();
    // Tested after the clearing, so that an overlay without vertices leaves an empty canvas.
    if (document_.overlayLast() < 0)
        return;
    // Lasts to the end of the function and so spans the whole drawing.
    const PictureBox::DrawingBatch batch(canvas_);
    canvas_.draw([this](auto &surface) {
        drawOutlineOverlay(surface, document_.Vertices(), int16_t(document_.overlayLast()));
    });
}
