/*
 * Adds three listeners to the toolkit's events, each of which sets the mark, and removes them by
 * their tokens when destroyed. clear resets only the flag and the clean revision; the count of
 * edits keeps growing.
 */
#include "EditMark.h"

#include "ofEvents.h"
#include "ofKeys.h"

EditMark::EditMark() {
    // Listeners that never consume: the panels and the application see
    // every event as before.
    mouseToken_ = ofEvents().mouseReleased.add([this](ofMouseEventArgs&) {
        // Any button release counts, wherever it lands.
        setEdited();
        return false;
    });
    scrollToken_ = ofEvents().mouseScrolled.add([this](ofMouseEventArgs&) {
        setEdited();
        return false;
    });
    keyToken_ = ofEvents().keyReleased.add([this](ofKeyEventArgs& e) {
        switch (e.key) {
            case OF_KEY_SHIFT:
            case OF_KEY_CONTROL:
            case OF_KEY_ALT:
            case OF_KEY_TAB:
            case OF_KEY_ESC:
                break;
            default:
                setEdited();
        }
        return false;
    });
}

EditMark::~EditMark() {
    ofEvents().mouseReleased.remove(mouseToken_);
    ofEvents().mouseScrolled.remove(scrollToken_);
    ofEvents().keyReleased.remove(keyToken_);
}

void EditMark::clear(uint64_t revision) {
    edited_ = false;
    cleanRevision_ = revision;
}
