// SPDX-License-Identifier: MIT
#include "ui/frmMain.h"

#include "model/PolygonColVar.h"
#include "platform/ScreenFit.h"
#include "platform/WindowStacking.h"
#include "raster/OutlineHits.h"
#include "toolkit/NumberConversion.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "ui/Actions.h"
#include "ui/CanvasZoom.h"
#include "ui/CurrentVertexNote.h"
#include "ui/FileDrops.h"
#include "ui/OutlineLimits.h"
#include "ui/OverlayView.h"
#include "ui/ProblemWalk.h"
#include "ui/frmTools.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

using namespace PolygonColVar;

frmMain::frmMain()
    : Form(Qt::Window), picMain(new PictureBox), CommonDialog1(this),
      canvasView_(new ScrollView(picMain, this)), overlay_(new OverlayView(Outline, *picMain, this)),
      zoom_(new CanvasZoom(*picMain, *canvasView_, *overlay_, this)),
      problems_(new ProblemWalk(Outline, *picMain, *canvasView_))
{
    setWindowTitle(QStringLiteral("Quorvane Program"));
    // The canvas keeps its place and size in the client area; a picture larger than the
    // window scrolls inside it.
    auto *client = new QVBoxLayout(this);
    client->setContentsMargins(QMargins());
    client->addWidget(canvasView_);
    layOutInTwips(60, 345, 4590, 2940, {{picMain, 0, 0, 4575, 2895}});
    picMain->AutoSize = true;
    // Edges as red as the markers: black ones vanish on dark pictures.
    picMain->SetColors(qRgb(255, 0, 0), qRgb(255, 0, 0));
    picMain->setAccessibleName(QStringLiteral("Image"));

    new CurrentVertexNote(Outline, *picMain, *canvasView_);
    connect(picMain, &PictureBox::MouseDown, this, &frmMain::picMain_MouseDown);
    connect(picMain, &PictureBox::MouseMove, this, &frmMain::picMain_MouseMove);
    connect(picMain, &PictureBox::MouseUp, this, &frmMain::picMain_MouseUp);
    connect(picMain, &PictureBox::Click, this, &frmMain::picMain_Click);
}

frmMain::~frmMain()
{
    // Hidden while every part of both windows is still there: hiding may wait for the screen.
    if (toolWindow_)
        toolWindow_->hide();
    hide();
}

void frmMain::Form_Load()
{
    if (!toolWindow_) {
        toolWindow_ = std::make_unique<frmTools>(CommonDialog1, *this);
        keepAbove(toolWindow_.get(), this);
        actions_ = new Actions(Outline, *this, *toolWindow_, *picMain, trace_, *problems_);
        acceptFileDrops(*this, {this, toolWindow_.get()}, toolWindow_->txtVertices);
    }
    // The main window, shown last, takes the keyboard.
    showWithoutTakingFocus(toolWindow_.get());
}

void frmMain::fitToScreen()
{
    // A window that still fits only moves; one the screen became too small for is fitted to
    // the canvas as a load fits it, with the scroll bars it then needs.
    const QSize largest = largestClientSize(this);
    if (width() <= largest.width() && height() <= largest.height()) {
        keepOnScreen(this);
        return;
    }
    setClientSize(clientSizeShowingCanvas());
}

QSize frmMain::clientSizeShowingCanvas() const
{
    return canvasView_->sizeShowingAll(largestClientSize(this));
}

// A right click picks the vertex whose marker is nearest; a left press on the current
// vertex's marker starts dragging it, and one with Shift inserts where it is let go.
void frmMain::picMain_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at)
{
    const ZoomLevel level = picMain->Zoom();
    if (button == Qt::RightButton) {
        const int index = markerAt(Outline.Vertices(), Outline.overlayLast(), level, at);
        if (index >= 0)
            Outline.pick(int16_t(index));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    inserting_ = shift.testFlag(Qt::ShiftModifier);
    const int16_t current = Outline.CurrentVertex();
    dragging_ = !inserting_ && current <= Outline.overlayLast()
                && onMarker(Outline.Vertices()[size_t(current)], level, at);
}

void frmMain::picMain_MouseMove(float x, float y)
{
    MouseX = roundToInt16(x);
    MouseY = roundToInt16(y);
    if (dragging_)
        Outline.drag({MouseX, MouseY});
}

// A drag let go off the canvas places nothing: the vertex goes back.
void frmMain::picMain_MouseUp()
{
    dragging_ = false;
    inserting_ = false;
    Outline.endDrag();
}

void frmMain::picMain_Click()
{
    if (!inserting_) {
        Outline.place(Outline.CurrentVertex(), {MouseX, MouseY});
        return;
    }
    const QPoint at(MouseX, MouseY);
    if (!refusedAsFull(this))
        Outline.insert(int16_t(nearestEdge(Outline.Vertices(), Outline.LastVertex(), at)), {MouseX, MouseY});
}

void frmMain::showPicture(QImage picture, const QString &file)
{
    trace_.keep(picture);
    picMain->SetPicture(std::move(picture));
    pictureFile_ = file;
    // The client area, not the outer size, is fitted: window frames are larger than the
    // 100 x 200 twips an outer size would leave them.
    const QRect frameBefore = frameGeometry();
    setClientSize(clientSizeShowingCanvas());
    if (toolWindow_)
        moveBesideWhenGrownUnder(toolWindow_.get(), this, frameBefore);
    // A main window the user closed comes back as it was, with the new picture.
    if (!isVisible())
        show();
}
