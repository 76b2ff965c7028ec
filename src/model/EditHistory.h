// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The edits of the vertex list that can be undone and redone: a click that placed a vertex,
// Add New Vertex, and opening an outline. Undo and Redo write PolygonColVar back as it was on
// that side of the step and say what the windows then show.
//
// A click keeps the one vertex it changed, not the list, so a step is a few bytes whatever the
// outline's size; an opened outline keeps the other list, swapped in and out. The history holds
// the last MaxSteps steps, fewer only where the kept lists would pass ListBudgetBytes.
class EditHistory
{
public:
    // What the windows show beside the list: the selected vertex, and how far the overlay on
    // the canvas reaches, vertices 0..overlayLast (-1 while nothing is drawn).
    struct View {
        int16_t currentVertex = 0;
        int overlayLast = -1;
    };

    static constexpr std::size_t MaxSteps = 1000;
    static constexpr std::size_t ListBudgetBytes = std::size_t(32) << 20;

    // Each is told after its edit, with the view before it and the view it left.
    void placed(int16_t index, Vertex before, const View &viewBefore, const View &viewAfter);
    void appended(const View &viewBefore, const View &viewAfter);
    // The list has been replaced by another; before is the one it held.
    void replaced(std::vector<Vertex> before, const View &viewBefore, const View &viewAfter);

    // Empty when there is nothing to undo or redo.
    std::optional<View> Undo();
    std::optional<View> Redo();

    std::size_t steps() const { return steps_.size(); }

private:
    enum class Kind : uint8_t { Place, Append, Replace };
    struct Step {
        Kind kind;
        int16_t index = 0;
        Vertex other;             // Place: the vertex on the other side of the step
        View before, after;
        std::vector<Vertex> list; // Replace: the list on the other side of the step
    };

    void add(Step step);
    void swapSides(Step &step);

    std::deque<Step> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are done, the rest undone
    std::size_t listBytes_ = 0;
};
