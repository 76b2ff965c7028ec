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
    Shown now{0, readerVertices(document_.Vertices()), canvas_.CanvasSize()};
    const OutlineReport report =
        checkOutline(now.vertices, PictureSize{now.picture.width(), now.picture.height()}, ContactLimit);
    const std::vector<OutlineProblem> problems = outlineProblems(report, now.vertices);
    // Where the zoom level shows.
    const QPoint corner(8, 8);
    if (problems.empty()) {
        shown_.reset();
        note_->showNote(QStringLiteral("No problems found"), corner, ShownMs);
        return;
    }
    now.index = next(problems, now);
    const OutlineProblem &problem = problems[now.index];
    // Scrolled first, so that the current vertex's number shows beside it where it now is.
    const ZoomLevel level = canvas_.Zoom();
    const Vertex &at = document_.Vertices()[size_t(problem.vertex)];
    // Room for the marker, and for the number below and to the right of it.
    const int margin = MarkerReach + 40;
    view_.ensureVisible(int(level.centreOnScreen(at.X)), int(level.centreOnScreen(at.Y)), margin, margin);
    document_.pick(int16_t(problem.vertex));
    shown_ = std::move(now);
    note_->showNote(problem.text, corner, ShownMs);
}

// After the problem shown last while the outline, the picture's size and the current vertex
// are as they were then; otherwise the first after the current vertex.
size_t ProblemWalk::next(const std::vector<OutlineProblem> &problems, const Shown &now) const
{
    const int current = document_.CurrentVertex();
    if (shown_ && shown_->picture == now.picture && shown_->vertices == now.vertices
        && shown_->index < problems.size() && problems[shown_->index].vertex == current)
        return (shown_->index + 1) % problems.size();
    const auto after = std::upper_bound(problems.begin(), problems.end(), current,
                                        [](int vertex, const OutlineProblem &p) { return vertex < p.vertex; });
    return after != problems.end() ? size_t(after - problems.begin()) : 0;
}
