// SPDX-License-Identifier: MIT
#include "ui/OutlineEdits.h"

#include "files/LoadFailure.h"
#include "files/OutlineFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/ErrorTrap.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"
#include "raster/OutlineOverlay.h"
#include "ui/frmMain.h"
#include "ui/frmTools.h"

#include <QLineEdit>

#include <utility>

using namespace PolygonColVar;

namespace {

// Through the selector's own chain, as Add New Vertex does it: Max first while it grows, so
// that the text's chain can pass the index on to the scroll bar; last while it shrinks, so
// that Value never lies beyond it.
void showSelection(frmTools &tools)
{
    const bool grows = LastVertex >= tools.sclVerticeNum->Max();
    if (grows)
        tools.sclVerticeNum->SetMax(LastVertex);
    tools.txtVertices->setText(QString::number(CurrentVertex));
    if (!grows)
        tools.sclVerticeNum->SetMax(LastVertex);
}

void drawOverlay(frmMain &mainForm, int overlayLast)
{
    PictureBox &canvas = *mainForm.picMain;
    canvas.Cls();
    if (overlayLast >= 0) {
        const PictureBox::DrawingBatch batch(canvas);
        drawOutlineOverlay(canvas, Vertices, int16_t(overlayLast));
    }
    mainForm.OverlayLast = overlayLast;
}

} // namespace

void showEditedOutline(frmMain &mainForm, const EditHistory::View &view)
{
    if (frmTools *tools = mainForm.toolWindow())
        showSelection(*tools);
    drawOverlay(mainForm, view.overlayLast);
}

void UndoEdit(frmMain &mainForm)
{
    if (const auto view = mainForm.History.Undo())
        showEditedOutline(mainForm, *view);
}

void RedoEdit(frmMain &mainForm)
{
    if (const auto view = mainForm.History.Redo())
        showEditedOutline(mainForm, *view);
}

void OpenOutline(frmMain &mainForm, const QString &path, QWidget *parent)
{
    trapErrors(parent, QStringLiteral("Error opening File"), [&] {
        std::vector<Vertex> outline = loadingFile(path, [&path] { return readOutlineFile(path); });
        // Nothing below fails: the list, the selector and the overlay change together or not at all.
        const EditHistory::View before{CurrentVertex, mainForm.OverlayLast};
        std::swap(Vertices, outline);
        LastVertex = int16_t(Vertices.size() - 1);
        CurrentVertex = LastVertex;
        const EditHistory::View after{CurrentVertex, LastVertex};
        mainForm.History.replaced(std::move(outline), before, after);
        showEditedOutline(mainForm, after);
    });
}
