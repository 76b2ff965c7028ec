// SPDX-License-Identifier: MIT
#include "model/OutlineDocument.h"

#include <utility>

void OutlineDocument::place(int16_t index, Vertex at)
{
    const OutlineView shown{state_.view.currentVertex, LastVertex()};
    // A click that leaves the vertex where it was (or names none) is no edit to undo, but it
    // draws all the same.
    const bool inList = index >= 0 && index <= LastVertex();
    if (inList && (at.X != state_.vertices[size_t(index)].X || at.Y != state_.vertices[size_t(index)].Y)) {
        perform(std::make_unique<PlaceVertex>(index, at, state_.view, shown));
        return;
    }
    state_.view = shown;
    emit changed({.overlay = true});
}

void OutlineDocument::append()
{
    const auto n = int16_t(LastVertex() + 1);
    perform(std::make_unique<AppendVertex>(state_.view, OutlineView{n, state_.view.overlayLast}));
}

void OutlineDocument::open(std::vector<Vertex> outline)
{
    const auto last = int16_t(outline.size() - 1);
    perform(std::make_unique<ReplaceOutline>(std::move(outline), state_.view, OutlineView{last, last}));
}

void OutlineDocument::perform(std::unique_ptr<OutlineCommand> command)
{
    const OutlineChange change = command->apply(state_);
    history_.add(std::move(command));
    emit changed(change);
}

bool OutlineDocument::undo()
{
    return shownAfterStep(history_.undo(state_));
}

bool OutlineDocument::redo()
{
    return shownAfterStep(history_.redo(state_));
}

// A step back or forth shows the overlay and the selection anew, whatever it changed: a
// picture loaded since may have covered the overlay, and the text box may spell the selection
// its own way ("007").
bool OutlineDocument::shownAfterStep(std::optional<OutlineChange> change)
{
    if (!change)
        return false;
    change->overlay = true;
    change->selection = true;
    emit changed(*change);
    return true;
}

void OutlineDocument::reset(std::vector<Vertex> outline, int16_t currentVertex)
{
    state_.vertices = std::move(outline);
    state_.view = {currentVertex, -1};
    history_ = EditHistory();
    emit changed({.first = 0, .last = LastVertex(), .wholeList = true, .selection = true});
}
