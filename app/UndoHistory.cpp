#include "UndoHistory.h"

#include <utility>

std::size_t UndoHistory::size(const Step& step) {
    return step.unit.size() + step.before.size() + step.after.size() + kStepOverhead;
}

void UndoHistory::push(Step step) {
    while (steps_.size() > position_) {
        bytes_ -= size(steps_.back());
        steps_.pop_back();
    }
    // The saved position was among the steps just dropped: no position of
    // this history reaches it any more.
    if (saved_ > long(position_)) saved_ = -1;
    bytes_ += size(step);
    steps_.push_back(std::move(step));
    ++position_;
    while (bytes_ > kByteLimit && steps_.size() > 1) {
        bytes_ -= size(steps_.front());
        steps_.pop_front();
        --position_;
        // Saved before the dropped step: that state is gone with it.
        saved_ = saved_ > 0 ? saved_ - 1 : -1;
    }
}

const UndoHistory::Step* UndoHistory::undo() {
    if (!canUndo()) return nullptr;
    return &steps_[--position_];
}

bool UndoHistory::undoWantsAfter() const {
    return canUndo() && steps_[position_ - 1].afterPending;
}

void UndoHistory::takeAfter(std::string after) {
    if (!undoWantsAfter()) return;
    Step& step = steps_[position_ - 1];
    bytes_ -= size(step);
    step.after = std::move(after);
    step.afterPending = false;
    bytes_ += size(step);
    // The bound is kept again by the next push.
}

const UndoHistory::Step* UndoHistory::redo() {
    if (!canRedo()) return nullptr;
    return &steps_[position_++];
}

void UndoHistory::markSaved() {
    saved_ = long(position_);
}

void UndoHistory::clear(bool saved) {
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
    saved_ = saved ? 0 : -1;
}
