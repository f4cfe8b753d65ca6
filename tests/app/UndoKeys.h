/*
 * Drives the harness's loop with the key events of the undo and redo shortcuts, then runs one
 * frame so the program acts on them before the next call.
 */
#pragma once
// Control+Z, Control+Shift+Z and Control+Y as the window delivers them, a
// frame after each.

#include "AppHarness.h"
#include "ofKeys.h"

enum class RedoKey { shiftZ, y };

inline void controlKey(AppHarness& h, int key, bool shift) {
    h.loop().notifyKeyPressed(OF_KEY_CONTROL);
    if (shift) h.loop().notifyKeyPressed(OF_KEY_SHIFT);
    h.loop().notifyKeyPressed(key);
    h.loop().notifyKeyReleased(key);
    if (shift) h.loop().notifyKeyReleased(OF_KEY_SHIFT);
    h.loop().notifyKeyReleased(OF_KEY_CONTROL);
    h.frame();
}

inline void undoKey(AppHarness& h) {
    controlKey(h, 'z', false);
}

// Shift+Z is sent as capital 'Z' with Shift held.
inline void redoKey(AppHarness& h, RedoKey key) {
    if (key == RedoKey::shiftZ)
        controlKey(h, 'Z', true);
    else
        controlKey(h, 'y', false);
}
