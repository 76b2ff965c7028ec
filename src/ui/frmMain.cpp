// SPDX-License-Identifier: MIT
#include "ui/frmMain.h"

#include "model/PolygonColVar.h"
#include "toolkit/NumberConversion.h"
#include "toolkit/PictureBox.h"
#include "platform/ScreenFit.h"
#include "toolkit/ScrollView.h"
#include "platform/WindowStacking.h"
#include "ui/CanvasZoom.h"
#include "ui/KeyboardReach.h"
#include "ui/EditShortcuts.h"
#include "raster/OutlineOverlay.h"
#include "ui/frmTools.h"

#include <QVBoxLayout>

using namespace PolygonColVar;

frmMain::frmMain()
    : Form(Qt::Window), picMain(new PictureBox), CommonDialog1(this),
      canvasView_(new ScrollView(picMain, this))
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

    connect(picMain, &PictureBox::MouseMove, this, &frmMain::picMain_MouseMove);
    connect(picMain, &PictureBox::Click, this, &frmMain::picMain_Click);
    installCanvasZoom(*this);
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
        toolWindow_ = std::make_unique<frmTools>(*this);
        keepAbove(toolWindow_.get(), this);
        wireShortcuts(*this, *toolWindow_);
        installEditShortcuts(*this, *toolWindow_);
    }
    // The main window, shown last, takes the keyboard.
    showWithoutTakingFocus(toolWindow_.get());
    Vertices.assign(size_t(LastVertex) + 1, Vertex{});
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
    const QSize client = clientSizeShowingCanvas();
    setClientWidth(client.width());
    setClientHeight(client.height());
}

QSize frmMain::clientSizeShowingCanvas() const
{
    return canvasView_->sizeShowingAll(largestClientSize(this));
}

void frmMain::picMain_MouseMove(float x, float y)
{
    MouseX = roundToInt16(x);
    MouseY = roundToInt16(y);
}

void frmMain::picMain_Click()
{
    picMain->Cls();
    // Guards the store only: the selector keeps CurrentVertex within the list.
    if (CurrentVertex >= 0 && CurrentVertex <= LastVertex) {
        const Vertex before = Vertices[CurrentVertex];
        Vertices[CurrentVertex].X = MouseX;
        Vertices[CurrentVertex].Y = MouseY;
        // A click that leaves the vertex where it was is no edit to undo.
        if (Vertices[CurrentVertex].X != before.X || Vertices[CurrentVertex].Y != before.Y)
            History.placed(CurrentVertex, before, {CurrentVertex, OverlayLast}, {CurrentVertex, LastVertex});
    }
    OverlayLast = LastVertex;
    const PictureBox::DrawingBatch batch(*picMain);
    drawOutlineOverlay(*picMain, Vertices, LastVertex);
}
