// SPDX-License-Identifier: MIT
#include "model/OutlineDocument.h"

#include <algorithm>
#include <utility>

void OutlineDocument::place(int16_t index, Vertex at)
{
    settle();
    const OutlineView shown = drawnWhole();
    // A click that leaves the vertex where it was is no edit to undo, but it draws all the same.
    const Vertex &before = state_.vertices[size_t(index)];
    if (at.X != before.X || at.Y != before.Y) {
        perform(std::make_unique<PlaceVertex>(index, at, state_.view, shown));
        return;
    }
    state_.view = shown;
    emit changed({.overlay = true});
}

void OutlineDocument::append()
{
    settle();
    const auto n = int16_t(LastVertex() + 1);
    perform(std::make_unique<AppendVertex>(state_.view, OutlineView{n, state_.view.overlayLast}));
}

void OutlineDocument::select(int16_t index)
{
    // The selection never names a vertex beyond the list, whoever asks: the nearest end is
    // meant, as the selector's text box means it.
    index = std::clamp<int16_t>(index, 0, LastVertex());
    if (index == state_.view.currentVertex)
        return;
    endDrag();
    state_.view.currentVertex = index;
    emit changed({.chosen = true});
}

void OutlineDocument::pick(int16_t index)
{
    endDrag();
    state_.view.currentVertex = index;
    emit changed({.selection = true});
}

void OutlineDocument::remove()
{
    settle();
    const int16_t index = CurrentVertex();
    if (LastVertex() == 0) {
        if (!isUnset(state_.vertices[0]) || state_.view.overlayLast >= 0)
            perform(std::make_unique<PlaceVertex>(int16_t(0), Vertex{}, state_.view, OutlineView{0, -1}));
        return;
    }
    const auto last = int16_t(LastVertex() - 1);
    // The overlay loses the vertex if it showed it, and shows no more than it did.
    const int reach = state_.view.overlayLast >= index ? state_.view.overlayLast - 1 : state_.view.overlayLast;
    perform(std::make_unique<InsertOrRemoveVertex>(InsertOrRemoveVertex::Remove, index, state_.vertices[size_t(index)],
                                                   state_.view, OutlineView{std::min(index, last), reach}));
}

void OutlineDocument::insert(int16_t after, Vertex at)
{
    settle();
    const auto index = int16_t(after + 1);
    perform(std::make_unique<InsertOrRemoveVertex>(InsertOrRemoveVertex::Insert, index, at, state_.view,
                                                   OutlineView{index, LastVertex() + 1}));
}

namespace {

// One step of a nudge along one axis: no further out than the picture, but a vertex outside it
// is not pulled in at once.
int16_t nudged(int16_t from, int by, int length)
{
    const int to = from + by;
    if (by > 0)
        return int16_t(std::max<int>(from, std::min(to, length - 1)));
    return int16_t(std::min<int>(from, std::max(to, 0)));
}

} // namespace

void OutlineDocument::nudge(int dx, int dy, int width, int height)
{
    endDrag();
    const int16_t index = CurrentVertex();
    const Vertex from = state_.vertices[size_t(index)];
    const Vertex to{nudged(from.X, dx, width), nudged(from.Y, dy, height)};
    if (to.X == from.X && to.Y == from.Y)
        return;
    const bool extends = nudged_ == index;
    settle();
    // The run's step is taken back and made again from where the run began.
    if (extends)
        history_.undo(state_);
    const Vertex start = state_.vertices[size_t(index)];
    if (to.X == start.X && to.Y == start.Y) {
        // Back where the run began: no edit is left, and the next nudge starts a new one.
        history_.dropUndone();
        emit changed({.first = index, .last = index, .overlay = true});
        return;
    }
    perform(std::make_unique<PlaceVertex>(index, to, state_.view, drawnWhole()));
    nudged_ = index;
}

void OutlineDocument::drag(Vertex at)
{
    const int16_t index = CurrentVertex();
    if (!dragFrom_) {
        settle();
        dragFrom_ = state_.vertices[size_t(index)];
    }
    state_.vertices[size_t(index)] = at;
    emit changed({.first = index, .last = index, .overlay = true});
}

void OutlineDocument::endDrag()
{
    if (!dragFrom_)
        return;
    state_.vertices[size_t(CurrentVertex())] = *std::exchange(dragFrom_, std::nullopt);
    emit changed({.first = CurrentVertex(), .last = CurrentVertex(), .overlay = true});
}

void OutlineDocument::settle()
{
    nudged_ = -1;
    if (dragFrom_)
        state_.vertices[size_t(CurrentVertex())] = *std::exchange(dragFrom_, std::nullopt);
}

void OutlineDocument::open(std::vector<Vertex> outline)
{
    emit opening();
    settle();
    saved_ = outline;
    const auto last = int16_t(outline.size() - 1);
    auto command = std::make_unique<ReplaceOutline>(std::move(outline), state_.view, OutlineView{last, last});
    OutlineChange change = command->apply(state_);
    change.opened = true;
    history_.add(std::move(command));
    emit changed(change);
}

void OutlineDocument::replace(std::vector<Vertex> outline)
{
    settle();
    const auto last = int16_t(outline.size() - 1);
    perform(std::make_unique<ReplaceOutline>(std::move(outline), state_.view, OutlineView{last, last}));
}

void OutlineDocument::perform(std::unique_ptr<OutlineCommand> command)
{
    const OutlineChange change = command->apply(state_);
    history_.add(std::move(command));
    emit changed(change);
}

void OutlineDocument::markSaved()
{
    saved_ = state_.vertices;
    emit changed({.saved = true});
}

std::vector<Vertex> OutlineDocument::edited() const
{
    std::vector<Vertex> outline = state_.vertices;
    if (dragFrom_)
        outline[size_t(CurrentVertex())] = *dragFrom_;
    return outline;
}

bool OutlineDocument::unsaved() const
{
    const std::vector<Vertex> outline = edited();
    return outline != saved_ && !std::all_of(outline.begin(), outline.end(), isUnset);
}

bool OutlineDocument::undo()
{
    settle();
    return shownAfterStep(history_.undo(state_));
}

bool OutlineDocument::redo()
{
    settle();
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
    dragFrom_.reset();
    nudged_ = -1;
    state_.vertices = std::move(outline);
    saved_ = state_.vertices;
    state_.view = {currentVertex, -1};
    history_ = EditHistory();
    emit changed({.first = 0, .last = LastVertex(), .wholeList = true, .selection = true});
}
