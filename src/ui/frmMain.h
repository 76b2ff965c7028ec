// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/CommonDialog.h"
#include "toolkit/Form.h"
#include "ui/PictureTrace.h"
#include "ui/PictureWindow.h"

#include <cstdint>
#include <memory>

class Actions;
class CanvasZoom;
class OverlayView;
class PictureBox;
class ProblemWalk;
class ScrollView;
class frmTools;

// The main window: the image canvas with the outline overlay, and the file dialog that the
// tool window's file commands use. It makes the tool window and the commands both share.
class frmMain : public Form, public PictureWindow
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

    // Null until Form_Load has created them.
    frmTools *toolWindow() const { return toolWindow_.get(); }
    Actions *actions() const { return actions_; }

    CanvasZoom &zoom() const { return *zoom_; }

    // The client area that shows the whole canvas, or as much of it as the screen has room
    // for, with scroll bars for the rest.
    QSize clientSizeShowingCanvas() const;
    // The client area's view that scrolls the canvas.
    ScrollView *canvasView() const { return canvasView_; }

    // The picture on the canvas, the client area fitted to it, and a main window the user
    // closed shown again.
    void showPicture(QImage picture, const QString &file) override;
    // The file of the picture on the canvas; empty before the first.
    const QString &pictureFile() const { return pictureFile_; }
    QWidget *pictureWindow() override { return this; }
    CommonDialog &fileDialog() override { return CommonDialog1; }

protected:
    void Form_Load() override;
    void fitToScreen() override;

private:
    void picMain_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    void picMain_MouseMove(float x, float y);
    void picMain_MouseUp();
    void picMain_Click();

    ScrollView *const canvasView_;
    OverlayView *const overlay_;
    CanvasZoom *const zoom_;
    ProblemWalk *const problems_;
    PictureTrace trace_;
    std::unique_ptr<frmTools> toolWindow_;
    Actions *actions_ = nullptr;
    // The left button went down on the current vertex's marker and is still held.
    bool dragging_ = false;
    // The left button went down with Shift: its click inserts.
    bool inserting_ = false;
    QString pictureFile_;
};
