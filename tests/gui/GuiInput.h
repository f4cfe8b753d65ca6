#pragma once
// Synthetic input through the main loop, as the window would deliver it.

#include <string>

#include "ofAppRunner.h"
#include "ofKeys.h"
#include "ofxDatGuiComponent.h"

inline void pressAt(int x, int y, int button = 0) {
    ofGetMainLoop()->notifyMousePressed(x, y, button);
}
inline void releaseAt(int x, int y, int button = 0) {
    ofGetMainLoop()->notifyMouseReleased(x, y, button);
}
inline void clickAt(int x, int y, int button = 0) {
    pressAt(x, y, button);
    releaseAt(x, y, button);
}
// A click in the middle of the component's first row.
inline void click(const ofxDatGuiComponent* c, int button = 0) {
    clickAt(c->getX() + c->getWidth() / 2, c->getY() + c->getTheme().layout.height / 2, button);
}
inline void typeText(const std::string& text) {
    for (unsigned char ch : text)
        ofGetMainLoop()->notifyCharTyped(ch);
}
inline void pressKey(int key) {
    ofGetMainLoop()->notifyKeyPressed(key);
}
