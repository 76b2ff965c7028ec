// SPDX-License-Identifier: MIT
#include "ui/CurrentVertexNote.h"

#include "model/OutlineDocument.h"
#include "raster/OutlineHits.h"
#include "toolkit/CanvasNote.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"

// Shows the current vertex's number beside its marker whenever the document reports a change of
// selection or choice. The view owns this object and its viewport is handed to the note, while
// document and canvas are only referenced and must outlive it.
CurrentVertexNote::CurrentVertexNote(const OutlineDocument &document, const PictureBox &canvas, ScrollView &view)
    : QObject(&view), document_(document), canvas_(canvas),
      note_(new CanvasNote(QStringLiteral("currentVertexNote"), view.viewport()))
{
    connect(&document, &OutlineDocument::changed, this, &CurrentVertexNote::follow);
}

void CurrentVertexNote::follow(const OutlineChange &change)
{
    if (!change.selection && !change.chosen)
        return;
    const int16_t current = document_.CurrentVertex();
    // The index must not be negative: the cast would turn -1 into a huge one.
    const Vertex &vertex = document_.Vertices()[size_t(current)];
    const ZoomLevel level = canvas_.Zoom();
    // Below and to the right of the marker, clear of it.
    const QPoint beside(int(level.centreOnScreen(vertex.X)) + MarkerReach + 1,
                        int(level.centreOnScreen(vertex.Y)) + MarkerReach + 1);
    // The position is in canvas coordinates, so it is mapped to the widget the note lies in.
    note_->showNote(QString::number(current), canvas_.mapTo(note_->parentWidget(), beside));
}
