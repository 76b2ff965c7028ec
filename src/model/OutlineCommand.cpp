// SPDX-License-Identifier: MIT
#include "model/OutlineCommand.h"

#include <utility>

OutlineChange OutlineCommand::apply(OutlineState &state)
{
    OutlineChange change = applyList(state.vertices);
    change.selection = state.view.currentVertex != after_.currentVertex || change.wholeList;
    state.view = after_;
    return change;
}

OutlineChange OutlineCommand::revert(OutlineState &state)
{
    OutlineChange change = revertList(state.vertices);
    change.selection = state.view.currentVertex != before_.currentVertex || change.wholeList;
    state.view = before_;
    return change;
}

// Applying and reverting are the same exchange: what the list holds for what the edit keeps.
OutlineChange PlaceVertex::applyList(std::vector<Vertex> &vertices)
{
    std::swap(vertices[size_t(index_)], other_);
    return {.first = index_, .last = index_, .overlay = true};
}

OutlineChange AppendVertex::applyList(std::vector<Vertex> &vertices)
{
    vertices.emplace_back();
    return {.wholeList = true};
}

OutlineChange AppendVertex::revertList(std::vector<Vertex> &vertices)
{
    vertices.pop_back();
    return {.wholeList = true};
}

// Removing and inserting move every vertex after index: the list is told as a whole.
OutlineChange RemoveVertex::applyList(std::vector<Vertex> &vertices)
{
    vertices.erase(vertices.begin() + index_);
    return {.wholeList = true, .overlay = true};
}

OutlineChange RemoveVertex::revertList(std::vector<Vertex> &vertices)
{
    vertices.insert(vertices.begin() + index_, removed_);
    return {.wholeList = true, .overlay = true};
}

OutlineChange InsertVertex::applyList(std::vector<Vertex> &vertices)
{
    vertices.insert(vertices.begin() + index_, at_);
    return {.wholeList = true, .overlay = true};
}

OutlineChange InsertVertex::revertList(std::vector<Vertex> &vertices)
{
    vertices.erase(vertices.begin() + index_);
    return {.wholeList = true, .overlay = true};
}

OutlineChange ReplaceOutline::applyList(std::vector<Vertex> &vertices)
{
    std::swap(vertices, other_);
    return {.first = 0, .last = int(vertices.size()) - 1, .wholeList = true, .overlay = true};
}
