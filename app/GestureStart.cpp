/*
 * Subscribes three listeners to the toolkit's shared event hub when built and removes them by
 * their tokens when destroyed, so the callback never outlives the object. Each listener returns
 * false, so the event still reaches every later listener.
 */
#include "GestureStart.h"

#include <utility>

#include "ofEvents.h"
#include "ofKeys.h"

GestureStart::GestureStart(std::function<void()> started) : started_(std::move(started)) {
    mouseToken_ = ofEvents().mousePressed.add([this](ofMouseEventArgs&) {
        started_();
        return false;
    });
    scrollToken_ = ofEvents().mouseScrolled.add([this](ofMouseEventArgs&) {
        started_();
        return false;
    });
    keyToken_ = ofEvents().keyPressed.add([this](ofKeyEventArgs& e) {
        // A bare Shift, Control or Alt press is skipped; only the key it goes with fires the
        // callback.
        switch (e.key) {
            case OF_KEY_SHIFT:
            case OF_KEY_CONTROL:
            case OF_KEY_ALT:
                break;
            default:
                started_();
        }
        return false;
    });
}

GestureStart::~GestureStart() {
    ofEvents().mousePressed.remove(mouseToken_);
    ofEvents().mouseScrolled.remove(scrollToken_);
    ofEvents().keyPressed.remove(keyToken_);
}
