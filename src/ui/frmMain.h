// SPDX-License-Identifier: MIT
#pragma once

#include "model/EditHistory.h"
#include "toolkit/CommonDialog.h"
#include "toolkit/Form.h"

#include <cstdint>
#include <memory>

class PictureBox;
class ScrollView;
class frmTools;

// The main window: the image canvas with the outline overlay, and the file dialog that the
// tool window's file commands use.
class frmMain : public Form
{
    Q_OBJECT

public:
    frmMain();
    ~frmMain() override;

    PictureBox *const picMain;
    CommonDialog CommonDialog1;

    // The last pointer position over the canvas, in image pixels.
    int16_t MouseX = 0;
    int16_t MouseY = 0;

    // The edits of the vertex list, for undo and redo (ui/OutlineEdits.h).
    EditHistory History;
    // The overlay on the canvas was drawn from vertices 0..OverlayLast; -1 before the first
    // drawing.
    int OverlayLast = -1;

    // Null until Form_Load has created it.
    frmTools *toolWindow() const { return toolWindow_.get(); }

    // The client area that shows the whole canvas, or as much of it as the screen has room
    // for, with scroll bars for the rest.
    QSize clientSizeShowingCanvas() const;
    // The client area's view that scrolls the canvas.
    ScrollView *canvasView() const { return canvasView_; }

protected:
    void Form_Load() override;
    void fitToScreen() override;

private:
    void picMain_MouseMove(float x, float y);
    void picMain_Click();

    ScrollView *const canvasView_;
    std::unique_ptr<frmTools> toolWindow_;
};
