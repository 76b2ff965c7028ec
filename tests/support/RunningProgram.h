// SPDX-License-Identifier: MIT
#pragma once

#include "ui/frmMain.h"
#include "ui/frmTools.h"

#include <QSignalSpy>

#include <memory>

class VScrollBar;

// The program as main() starts it: the main window shown, its Form_Load having shown the tool
// window, and a fresh vertex state. Destroying it destroys both windows.
class RunningProgram
{
public:
    RunningProgram();
    ~RunningProgram();

    frmMain &main() { return *main_; }
    frmTools &tools() { return *main_->toolWindow(); }

    // Whether the program has been asked to end.
    bool ended() const { return endRequests_.count() > 0; }

    // Pointer to an image pixel of the canvas and click there, as a person would.
    void clickCanvasAt(QPoint pixel);

private:
    std::unique_ptr<frmMain> main_;
    QSignalSpy endRequests_;
};

// Clicks the scroll bar's lower arrow (to the next vertex) or its upper arrow.
void clickScrollBarArrow(VScrollBar *bar, bool lower);

// Back to the state before start-up: no elements, both counters 0.
void resetVertexState();
