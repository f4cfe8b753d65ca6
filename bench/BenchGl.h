#pragma once
// What the drawing benchmarks share: one hidden window for the program, and
// a wait for the drawing issued so far to complete.

#include "ofAppRunner.h"
#include "ofFbo.h"

// Opens the window on first use; false when there is no display.
inline bool openWindow() {
    static bool open = [] {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(320, 240);
        settings.visible = false;
        return ofCreateWindow(settings) != nullptr;
    }();
    return open;
}

// Reading one pixel waits for the drawing to complete.
inline void finish() {
    static ofFbo probe;
    if (!probe.isAllocated()) probe.allocate(1, 1);
    ofPixels px;
    probe.readToPixels(px);
}
