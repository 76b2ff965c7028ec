// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class OutlineDocument;
class PictureBox;
struct OutlineChange;

// The outline overlay on the main window's canvas, drawn from the document: vertices
// 0..overlayLast(), anew after each change that asks for it, 1:1 or zoomed.
class OverlayView : public QObject
{
public:
    OverlayView(const OutlineDocument &document, PictureBox &canvas, QObject *parent);

    // The canvas cleared and the overlay drawn again as the document has it.
    void redraw();

private:
    void follow(const OutlineChange &change);

    const OutlineDocument &document_;
    PictureBox &canvas_;
};
