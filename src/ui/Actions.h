// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <array>

class OutlineDocument;
class PictureBox;
class PictureTrace;
class ProblemWalk;
class QAction;
class QWidget;
class frmTools;

// The commands the user can give from the keyboard, each one action: its name, its keys and
// whether it can be given now. Each is added to both windows, so that its keys work in
// either, with or without a window manager:
//  - Load Image (Ctrl+O), Save Collision Info (Ctrl+S) and Exit (Ctrl+Q) press their button,
//    so that they run the button's own handler, as a click does; the first two bring a closed
//    ToolBar back first;
//  - Trace Outline (Ctrl+T) replaces the outline by one traced from the picture, and Next
//    Problem (F7) shows the next problem that a check finds in the outline;
//  - Undo and Redo (the desktop's own keys: Ctrl+Z, and Ctrl+Shift+Z, with Ctrl+Y too on
//    Windows) step through the document's history, and can be given while it has a step;
//  - Alt+F6 moves to the other window, as on Windows; F6 in the main window brings the ToolBar
//    back, closed or not, and gives it the focus;
//  - in the main window only, where no text box takes these keys: Delete removes the current
//    vertex, Insert adds one after it at the middle of its edge to the next (refused, as Add
//    New Vertex is, at 32768 vertices), and the arrows nudge it by one picture pixel, ten
//    with Shift, within the canvas's picture.
class Actions : public QObject
{
public:
    Actions(OutlineDocument &document, QWidget &mainWindow, frmTools &tools, const PictureBox &canvas,
            const PictureTrace &picture, ProblemWalk &problems);

    QAction *const loadImage;
    QAction *const save;
    QAction *const exit;
    QAction *const undo;
    QAction *const redo;
    QAction *const traceOutline;
    QAction *const nextProblem;
    QAction *const toToolBar;
    QAction *const toMainWindow;
    QAction *const deleteVertex;
    QAction *const insertVertex;
    // Left, right, up, down; then the same with Shift.
    std::array<QAction *, 8> nudge;

private:
    void followHistory();
    void insertAfterCurrent(QWidget *window);

    OutlineDocument &document_;
};
