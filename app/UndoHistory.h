#pragma once
// The undo history: steps of the user's edits, each the state of one unit
// (the graph's structure, or one module's page data) before and after the
// edit, as JSON text. An undo hands back the step whose "before" is to be
// put back, a redo the step whose "after" is; a new step drops every step
// that could have been redone.
//
// The bound: the kept steps' text (before, after and the unit's name, plus
// kStepOverhead each) stays under kByteLimit, the oldest steps dropped to
// keep it there; the newest step is always kept, however large. 500 steps
// of up to 256 KiB each (before and after together) always fit, and the
// graph's structure and most pages are far smaller than that.
//
// It also knows at which step the set was saved: atSaved() is true when the
// history stands where markSaved() was last called, until a new step
// replaces the steps that led there or the step it stood at is dropped.
//
// Main thread only.

#include <cstddef>
#include <deque>
#include <string>

class UndoHistory {
  public:
    struct Step {
        std::string unit;  // "" for the graph, else the module's node name
        std::string before;
        std::string after;
        // The after is not taken yet: it is the state as the step is first
        // undone (every later step undone by then), handed to takeAfter.
        bool afterPending = false;
    };

    static constexpr std::size_t kByteLimit = std::size_t(256) << 20;
    static constexpr std::size_t kStepOverhead = 64;

    // A new step: the ones that could be redone go, then the oldest while
    // the bound is passed.
    void push(Step step);
    // The step to undo (put its before back), or null when there is none;
    // the history moves back over it.
    const Step* undo();
    // Whether the step undo would hand back still waits for its after, and
    // that after, taken as the state stands before that undo.
    bool undoWantsAfter() const;
    void takeAfter(std::string after);
    // The step to redo (put its after back), or null; the history moves on.
    const Step* redo();

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // The steps that can be undone, and those that can be redone.
    std::size_t undoCount() const { return position_; }
    std::size_t redoCount() const { return steps_.size() - position_; }
    std::size_t bytes() const { return bytes_; }

    void markSaved();
    bool atSaved() const { return saved_ == long(position_); }
    // Forgets every step; the set as it stands is the saved one when saved.
    void clear(bool saved);

  private:
    static std::size_t size(const Step& step);

    std::deque<Step> steps_;
    std::size_t position_ = 0;  // steps_[0, position_) are done
    std::size_t bytes_ = 0;
    long saved_ = 0;  // the position saved at; -1 when no position is
};
