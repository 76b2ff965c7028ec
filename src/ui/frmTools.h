// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/Form.h"

class CommonDialog;
class PictureWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class VScrollBar;
struct OutlineChange;

// The tool window: the commands and the vertex selector, which follows the outline document.
// Its file commands use the main window's file dialog and show pictures on it.
class frmTools : public Form
{
    Q_OBJECT

public:
    frmTools(CommonDialog &dialog, PictureWindow &pictures);

    QLabel *const Label1;
    QPushButton *const cmdAddVertex;
    QLabel *const Label2;
    QLineEdit *const txtVertices;
    VScrollBar *const sclVerticeNum;
    QPushButton *const cmdLoad;
    QPushButton *const cmdExit;
    QPushButton *const cmdSave;

private:
    // One file per concern: Exit here in frmTools.cpp, the vertex selector and Add New
    // Vertex in frmTools_Selector.cpp, Load Image and Save Collision Info in frmTools_File.cpp.
    void cmdAddVertex_Click();
    void cmdExit_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void sclVerticeNum_Change();
    void txtVertices_Change();
    void showSelection(const OutlineChange &change);

    CommonDialog &dialog_;
    PictureWindow &pictures_;
};
