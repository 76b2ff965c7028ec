// SPDX-License-Identifier: MIT
#pragma once

#include "files/OutlineProblems.h"

#include <QObject>
#include <QSize>

#include <optional>

class CanvasNote;
class OutlineDocument;
class PictureBox;
class ScrollView;

// F7: the problems that quorvane-outline check finds in the outline, one at a time. Each
// press selects the first vertex of the next problem after the current vertex (wrapping
// round), scrolls the canvas to it and names the problem in check's words, for long enough to
// read them; pressed again with nothing changed in between, it goes on to the next problem, the
// same vertex's next one included, so that F7 after F7 walks through them all.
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
    // The problem shown last, and what it was found in.
    struct Shown {
        size_t index;
        std::vector<quorvane::Vertex> vertices;
        QSize picture;
    };

    size_t next(const std::vector<OutlineProblem> &problems, const Shown &now) const;

    OutlineDocument &document_;
    const PictureBox &canvas_;
    ScrollView &view_;
    CanvasNote *const note_;
    std::optional<Shown> shown_;
};
