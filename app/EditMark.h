#pragma once
// Whether the set may differ from the file it was last opened from or saved
// to, for the title's modified mark and a session manager's: set when the
// graph changed (its revision moved on) or when the user edited by hand
// since (a mouse button released, the wheel turned, a key released other
// than the modifiers, Tab and Escape, which only move between views). It may
// call a set changed that is the same (a click that moved nothing), never
// the other way for an edit made with the mouse or keys; values arriving by
// MIDI or OSC do not set it. Main thread: it listens to the toolkit's event
// hub before the panels do.

#include <cstdint>

class EditMark {
  public:
    EditMark();
    ~EditMark();
    EditMark(const EditMark&) = delete;
    EditMark& operator=(const EditMark&) = delete;

    // The set is as its file: the graph at revision, nothing edited. Called
    // after a save, a load and "New"; an undo history is to call it too
    // (through ofApp::markSaved) when an undo or redo lands on the step the
    // set was saved at. Leaving that step again moves the graph's revision or
    // is an edit by hand, either of which sets the mark as ever.
    void clear(uint64_t revision);
    bool isSet(uint64_t revision) const { return edited_ || revision != cleanRevision_; }
    // The set is modified whatever its revision, until cleared: a set
    // recovered from an autosave is not its file.
    void setEdited() {
        edited_ = true;
        ++edits_;
    }
    // Edits by hand so far, never reset: with the graph's revision, whether
    // anything may have changed since a given moment (an autosave's).
    uint64_t edits() const { return edits_; }

  private:
    bool edited_ = false;
    uint64_t edits_ = 0;
    uint64_t cleanRevision_ = 0;
    int mouseToken_ = 0;
    int scrollToken_ = 0;
    int keyToken_ = 0;
};
