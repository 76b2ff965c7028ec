// SPDX-License-Identifier: MIT
#pragma once

#include "files/OutlineProblems.h"

#include <QObject>

#include <optional>

class CanvasNote;
class OutlineDocument;
class PictureBox;
class ScrollView;

// F7: the problems that quorvane-outline check finds in the outline, one at a time. Each
// press selects the first vertex of the next problem after the current vertex (wrapping
// round), scrolls the canvas to it and names the problem in check's words, for long enough to
// read them; pressed again on that vertex, it goes on to the vertex's next problem, so that
// F7 after F7 walks through them all.
class ProblemWalk : public QObject
{
public:
    // How long a problem's words show.
    static constexpr int ShownMs = 4000;
    // Of the pairs of edges that meet, the most that the walk lists; check lists 20.
    static constexpr size_t ContactLimit = 1000;

    ProblemWalk(OutlineDocument &document, const PictureBox &canvas, ScrollView &view);

    void showNext();

private:
    // The problem the walk goes on from: the one shown last, while its vertex is current.
    std::vector<OutlineProblem>::const_iterator next(const std::vector<OutlineProblem> &problems) const;

    OutlineDocument &document_;
    const PictureBox &canvas_;
    ScrollView &view_;
    CanvasNote *const note_;
    std::optional<OutlineProblem> shown_;
};
