// SPDX-License-Identifier: MIT
#include "model/EditHistory.h"

#include <utility>

// Done and undone edits share one deque split at done_: undo steps the split back, redo forward,
// and a new edit cuts off what lies past it. bytes_ is kept in step throughout.
void EditHistory::dropUndone()
{
    while (steps_.size() > done_) {
        bytes_ -= steps_.back()->sizeBytes();
        steps_.pop_back();
    }
}

void EditHistory::add(std::unique_ptr<OutlineCommand> command)
{
    dropUndone();
    // Read before the move, which leaves command null.
    bytes_ += command->sizeBytes();
    steps_.push_back(std::move(command));
    ++done_;
    // The newest edit stays even if it alone passes the budget.
    while (steps_.size() > 1 && (steps_.size() > MaxSteps || bytes_ > ListBudgetBytes)) {
        bytes_ -= steps_.front()->sizeBytes();
        steps_.pop_front();
        --done_;
    }
}

template <typename Run>
OutlineChange EditHistory::resized(OutlineCommand &command, Run run)
{
    bytes_ -= command.sizeBytes();
    const OutlineChange change = run(command);
    bytes_ += command.sizeBytes();
    return change;
}

std::optional<OutlineChange> EditHistory::undo(OutlineState &state)
{
    if (!canUndo())
        return std::nullopt;
    // With done_ at 3, this reverts steps_[2] and leaves 2, so redo starts at that same step.
    return resized(*steps_[--done_], [&state](OutlineCommand &c) { return c.revert(state); });
}

std::optional<OutlineChange> EditHistory::redo(OutlineState &state)
{
    if (!canRedo())
        return std::nullopt;
    return resized(*steps_[done_++], [&state](OutlineCommand &c) { return c.apply(state); });
}
