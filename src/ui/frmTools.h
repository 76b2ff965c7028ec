// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class VScrollBar;
class frmMain;

// The tool window: the commands and the vertex selector.
class frmTools : public Form
{
    Q_OBJECT

public:
    explicit frmTools(frmMain &mainForm);

    QLabel *const Label1;
    QPushButton *const cmdAddVertex;
    QLabel *const Label2;
    QLineEdit *const txtVertices;
    VScrollBar *const sclVerticeNum;
    QPushButton *const cmdLoad;
    QPushButton *const cmdExit;
    QPushButton *const cmdSave;

private:
    // The handlers live by what they do: the vertex selector and Add New Vertex in
    // ui/VertexSelector.cpp, Exit in ui/frmTools.cpp, the file commands in
    // files/LoadImageCommand.cpp and files/SaveCollisionCommand.cpp.
    void cmdAddVertex_Click();
    void cmdExit_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void sclVerticeNum_Change();
    void txtVertices_Change();

    frmMain &mainForm;
};
