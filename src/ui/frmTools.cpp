// SPDX-License-Identifier: MIT
#include "ui/frmTools.h"

#include "model/PolygonColVar.h"
#include "toolkit/VScrollBar.h"
#include "ui/CaptionFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Builds the tool window's controls and wires them to their handlers. Two helpers make the
// captioned buttons and labels; the constructor lays the controls out, freezes the window's size,
// chains the Tab order and picks one font for the captions. The signals are connected last, so
// none of this setup runs a handler.
QPushButton *commandButton(const char *caption, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    // Enter then does not press the focused button; Space still does.
    button->setAutoDefault(false);
    button->setAccessibleName(button->text());
    return button;
}

QLabel *label(const char *caption, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setAccessibleName(label->text());
    return label;
}

} // namespace

// The dialog and the picture window are kept by reference, so both must outlive this window. Qt's
// parent ownership deletes the controls.
frmTools::frmTools(CommonDialog &dialog, PictureWindow &pictures)
    : Form(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Label1(label("Left-Click on the Image to set current vertex", this)),
      cmdAddVertex(commandButton("Add New Vertex", this)),
      Label2(label("Current Vertex:", this)),
      txtVertices(new QLineEdit(QStringLiteral("0"), this)),
      sclVerticeNum(new VScrollBar(this)),
      cmdLoad(commandButton("Load Image", this)),
      cmdExit(commandButton("Exit", this)),
      cmdSave(commandButton("Save Collision Info", this)),
      dialog_(dialog), pictures_(pictures)
{
    setWindowTitle(QStringLiteral("ToolBar"));
    // Label1 is wider than the window by design: the window edge cuts off its end.
    layOutInTwips(7125, 285, 3405, 1410,
                  {
                      {Label1, 0, 0, 3495, 255},
                      {cmdAddVertex, 2280, 360, 1095, 495},
                      {Label2, 120, 480, 1095, 255},
                      {txtVertices, 1200, 480, 735, 285},
                      {sclVerticeNum, 1920, 480, 255, 255},
                      {cmdLoad, 0, 960, 1095, 375},
                      {cmdExit, 1200, 960, 615, 375},
                      {cmdSave, 1920, 960, 1455, 375},
                  });
    setFixedSize(size());
    // Labels take no focus, so Tab runs Load, Save, scroll bar, text box, Exit, Add, Load...
    setTabOrder(cmdLoad, cmdSave);
    // Each call moves its second widget right behind its first, so the pairs must run in chain
    // order.
    setTabOrder(cmdSave, sclVerticeNum);
    setTabOrder(sclVerticeNum, txtVertices);
    setTabOrder(txtVertices, cmdExit);
    setTabOrder(cmdExit, cmdAddVertex);
    txtVertices->setAccessibleName(QStringLiteral("Current Vertex"));
    sclVerticeNum->setAccessibleName(QStringLiteral("Current Vertex"));
    // Label1 is left out, as its end is cut off anyway.
    setFont(fontFittingCaptions(font(), {cmdAddVertex, Label2, cmdLoad, cmdExit, cmdSave}));

    connect(cmdAddVertex, &QPushButton::clicked, this, &frmTools::cmdAddVertex_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmTools::cmdExit_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmTools::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmTools::cmdSave_Click);
    connect(sclVerticeNum, &VScrollBar::Change, this, &frmTools::sclVerticeNum_Change);
    // Typing 7 while the last vertex is 4 selects 4, moves the scroll bar there and rewrites the
    // text as 4; the chain ends because setting equal text emits nothing.
    connect(txtVertices, &QLineEdit::textChanged, this, &frmTools::txtVertices_Change);
    connect(&PolygonColVar::Outline, &OutlineDocument::changed, this, &frmTools::showSelection);
}

// Asks nothing about unsaved edits: UnsavedOutline writes those still waiting as the program ends.
void frmTools::cmdExit_Click()
{
    EndProgram();
}
