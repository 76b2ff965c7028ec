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

// Every vertex after index moves: the list is told as a whole.
OutlineChange InsertOrRemoveVertex::change(std::vector<Vertex> &vertices, bool insert) const
{
    if (insert)
        vertices.insert(vertices.begin() + index_, vertex_);
    else
        vertices.erase(vertices.begin() + index_);
    return {.wholeList = true, .overlay = true};
}

OutlineChange ReplaceOutline::applyList(std::vector<Vertex> &vertices)
{
    std::swap(vertices, other_);
    return {.first = 0, .last = int(vertices.size()) - 1, .wholeList = true, .overlay = true};
}
