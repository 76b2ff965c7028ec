// SPDX-License-Identifier: MIT
#include "ui/ProblemWalk.h"

#include "files/OutlineCheck.h"
#include "files/ReaderVertices.h"
#include "model/OutlineDocument.h"
#include "raster/OutlineHits.h"
#include "toolkit/CanvasNote.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"

#include <algorithm>

ProblemWalk::ProblemWalk(OutlineDocument &document, const PictureBox &canvas, ScrollView &view)
    : QObject(&view), document_(document), canvas_(canvas), view_(view),
      note_(new CanvasNote(QStringLiteral("problemNote"), view.viewport()))
{
}

void ProblemWalk::showNext()
{
    const std::vector<quorvane::Vertex> vertices = readerVertices(document_.Vertices());
    const QSize picture = canvas_.CanvasSize();
    const OutlineReport report = checkOutline(vertices, PictureSize{picture.width(), picture.height()}, ContactLimit);
    const std::vector<OutlineProblem> problems = outlineProblems(report, vertices);
    // Where the zoom level shows.
    const QPoint corner(8, 8);
    if (problems.empty()) {
        shown_.reset();
        note_->showNote(QStringLiteral("No problems found"), corner, ShownMs);
        return;
    }
    shown_ = *next(problems);
    const auto index = int16_t(shown_->vertex);
    // Scrolled first, so that the current vertex's number shows beside it where it now is.
    const ZoomLevel level = canvas_.Zoom();
    const Vertex &at = document_.Vertices()[size_t(index)];
    // Room for the marker, and for the number below and to the right of it.
    const int margin = MarkerReach + 40;
    view_.ensureVisible(int(level.centreOnScreen(at.X)), int(level.centreOnScreen(at.Y)), margin, margin);
    document_.pick(index);
    note_->showNote(shown_->text, corner, ShownMs);
}

std::vector<OutlineProblem>::const_iterator ProblemWalk::next(const std::vector<OutlineProblem> &problems) const
{
    const int current = document_.CurrentVertex();
    if (shown_ && shown_->vertex == current) {
        const auto last = std::find(problems.begin(), problems.end(), *shown_);
        if (last != problems.end() && std::next(last) != problems.end())
            return std::next(last);
    }
    const auto after = std::upper_bound(problems.begin(), problems.end(), current,
                                        [](int vertex, const OutlineProblem &p) { return vertex < p.vertex; });
    return after != problems.end() ? after : problems.begin();
}
