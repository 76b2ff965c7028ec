// SPDX-License-Identifier: MIT
#pragma once

#include "model/OutlineChange.h"
#include "model/OutlineState.h"

#include <cstddef>
#include <utility>
#include <vector>

// One edit of the outline, undoable: it applies itself and reverts itself, leaving the view
// as it was on that side of the edit, and says what it keeps, in bytes, for the history's
// budget.
class OutlineCommand
{
public:
    OutlineCommand(const OutlineView &before, const OutlineView &after) : before_(before), after_(after) {}
    virtual ~OutlineCommand() = default;

    OutlineChange apply(OutlineState &state);
    OutlineChange revert(OutlineState &state);
    virtual std::size_t sizeBytes() const = 0;

protected:
    virtual OutlineChange applyList(std::vector<Vertex> &vertices) = 0;
    virtual OutlineChange revertList(std::vector<Vertex> &vertices) = 0;

private:
    OutlineView before_, after_;
};

// A click that moved a vertex. It keeps the one vertex, not the list, so it is a few bytes
// whatever the outline's size.
class PlaceVertex final : public OutlineCommand
{
public:
    PlaceVertex(int16_t index, Vertex at, const OutlineView &before, const OutlineView &after)
        : OutlineCommand(before, after), index_(index), other_(at) {}
    std::size_t sizeBytes() const override { return sizeof(*this); }

private:
    OutlineChange applyList(std::vector<Vertex> &vertices) override;
    OutlineChange revertList(std::vector<Vertex> &vertices) override { return applyList(vertices); }

    int16_t index_;
    Vertex other_; // the vertex on the other side of the edit
};

// Add New Vertex: an unset vertex after the last.
class AppendVertex final : public OutlineCommand
{
public:
    using OutlineCommand::OutlineCommand;
    std::size_t sizeBytes() const override { return sizeof(*this); }

private:
    OutlineChange applyList(std::vector<Vertex> &vertices) override;
    OutlineChange revertList(std::vector<Vertex> &vertices) override;
};

// Insert and Delete: a vertex put into the list at index, the ones from there on moving up by
// one, or taken out of it; each is the other undone, so one keeps the vertex for both.
class InsertOrRemoveVertex final : public OutlineCommand
{
public:
    enum Kind { Insert, Remove };
    InsertOrRemoveVertex(Kind kind, int16_t index, Vertex vertex, const OutlineView &before, const OutlineView &after)
        : OutlineCommand(before, after), inserts_(kind == Insert), index_(index), vertex_(vertex) {}
    std::size_t sizeBytes() const override { return sizeof(*this); }

private:
    OutlineChange applyList(std::vector<Vertex> &vertices) override { return change(vertices, inserts_); }
    OutlineChange revertList(std::vector<Vertex> &vertices) override { return change(vertices, !inserts_); }
    OutlineChange change(std::vector<Vertex> &vertices, bool insert) const;

    bool inserts_;
    int16_t index_;
    Vertex vertex_;
};

// An opened outline: it keeps the other list, swapped in and out.
class ReplaceOutline final : public OutlineCommand
{
public:
    ReplaceOutline(std::vector<Vertex> outline, const OutlineView &before, const OutlineView &after)
        : OutlineCommand(before, after), other_(std::move(outline)) {}
    std::size_t sizeBytes() const override { return sizeof(*this) + other_.capacity() * sizeof(Vertex); }

private:
    OutlineChange applyList(std::vector<Vertex> &vertices) override;
    OutlineChange revertList(std::vector<Vertex> &vertices) override { return applyList(vertices); }

    std::vector<Vertex> other_;
};
