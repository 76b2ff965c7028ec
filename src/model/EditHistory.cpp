// SPDX-License-Identifier: MIT
#include "model/EditHistory.h"

#include "model/PolygonColVar.h"

#include <utility>

using namespace PolygonColVar;

// Records edits of the shared vertex list as steps in a deque, the first done_ of them in effect
// and the rest waiting to be redone. The three recording methods are called once the edit is made,
// and each hands its step to add, which discards undone steps and trims the oldest. Undo and Redo
// move done_ by one, let swapSides exchange the data, and set CurrentVertex from the view they
// return.
void EditHistory::placed(int16_t index, Vertex before, const View &viewBefore, const View &viewAfter)
{
    add(Step{Kind::Place, index, before, viewBefore, viewAfter, {}});
}

void EditHistory::appended(const View &viewBefore, const View &viewAfter)
{
    add(Step{Kind::Append, 0, {}, viewBefore, viewAfter, {}});
}

void EditHistory::replaced(std::vector<Vertex> before, const View &viewBefore, const View &viewAfter)
{
    add(Step{Kind::Replace, 0, {}, viewBefore, viewAfter, std::move(before)});
}

void EditHistory::add(Step step)
{
    // A new edit ends the steps that were undone: they can no longer be redone.
    while (steps_.size() > done_) {
        listBytes_ -= steps_.back().list.capacity() * sizeof(Vertex);
        steps_.pop_back();
    }
    listBytes_ += step.list.capacity() * sizeof(Vertex);
    steps_.push_back(std::move(step));
    ++done_;
    // The newest step stays even when its list alone passes the budget. At 1001 steps the front
    // one goes and done_ falls from 1001 to 1000 with it.
    while (steps_.size() > 1 && (steps_.size() > MaxSteps || listBytes_ > ListBudgetBytes)) {
        listBytes_ -= steps_.front().list.capacity() * sizeof(Vertex);
        steps_.pop_front();
        --done_;
    }
}

// Undoing and redoing a step are the same exchange: what the list holds for what the step
// keeps.
void EditHistory::swapSides(Step &step)
{
    // The swap may bring in a vector of another capacity, so the old one is taken off the total
    // first and the new one added after.
    listBytes_ -= step.list.capacity() * sizeof(Vertex);
    switch (step.kind) {
    case Kind::Place:
        std::swap(Vertices[step.index], step.other);
        break;
    case Kind::Append:
        break;
    case Kind::Replace:
        std::swap(Vertices, step.list);
        LastVertex = int16_t(Vertices.size() - 1);
        break;
    }
    listBytes_ += step.list.capacity() * sizeof(Vertex);
}

std::optional<EditHistory::View> EditHistory::Undo()
{
    if (done_ == 0)
        return std::nullopt;
    Step &step = steps_[--done_];
    // The popped vertex need not be kept: placing it was a later step, undone already, so Redo can
    // append a fresh one at 0,0.
    if (step.kind == Kind::Append) {
        Vertices.pop_back();
        LastVertex = int16_t(LastVertex - 1);
    }
    swapSides(step);
    CurrentVertex = step.before.currentVertex;
    return step.before;
}

std::optional<EditHistory::View> EditHistory::Redo()
{
    if (done_ == steps_.size())
        return std::nullopt;
    Step &step = steps_[done_++];
    if (step.kind == Kind::Append) {
        Vertices.emplace_back();
        LastVertex = int16_t(LastVertex + 1);
    }
    swapSides(step);
    CurrentVertex = step.after.currentVertex;
    return step.after;
}
