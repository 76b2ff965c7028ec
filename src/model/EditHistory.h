// SPDX-License-Identifier: MIT
#pragma once

#include "model/OutlineCommand.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

// The edits of the outline that can be undone and redone, each a command already applied.
// The history holds the last MaxSteps of them, fewer only where what they keep would pass
// ListBudgetBytes.
class EditHistory
{
public:
    static constexpr std::size_t MaxSteps = 1000;
    static constexpr std::size_t ListBudgetBytes = std::size_t(32) << 20;

    // A new edit ends the edits that were undone: they can no longer be redone.
    void add(std::unique_ptr<OutlineCommand> command);

    // The undone edits dropped, as a new edit drops them.
    void dropUndone();

    // Empty when there is nothing to undo or redo.
    std::optional<OutlineChange> undo(OutlineState &state);
    std::optional<OutlineChange> redo(OutlineState &state);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    std::size_t steps() const { return steps_.size(); }
    // What the commands keep, together.
    std::size_t sizeBytes() const { return bytes_; }

private:
    // A command's size may change as it runs: a replaced list swaps for one of another size.
    template <typename Run>
    OutlineChange resized(OutlineCommand &command, Run run);

    std::deque<std::unique_ptr<OutlineCommand>> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are done, the rest undone
    std::size_t bytes_ = 0;
};
