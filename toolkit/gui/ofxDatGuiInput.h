#pragma once
// How panels and scroll views hear the window: a hook registers a target's
// handlers with the event hub (ofEvents()) for as long as the hook lives.
// Nothing is consumed: the application still sees every mouse event and
// decides for itself what a click over a panel means to it; key presses are
// consumed only when the target used them (a text field being edited).
// A target destroyed while an event is being handed round (a handler that
// removes a page with its panels) is simply skipped. Main thread.

#include <memory>

#include "ofEvents.h"

class ofxDatGuiInputTarget {
  public:
    virtual ~ofxDatGuiInputTarget() = default;
    virtual void guiMouse(const ofMouseEventArgs& args) = 0;
    // True when the key was used.
    virtual bool guiKeyPressed(int key) = 0;
    virtual bool guiCharTyped(unsigned int codepoint) = 0;
    // Automatic update and drawing, around the application's own.
    virtual void guiUpdate() = 0;
    virtual void guiDraw() = 0;
};

class ofxDatGuiInputHook {
  public:
    explicit ofxDatGuiInputHook(ofxDatGuiInputTarget& target);
    ~ofxDatGuiInputHook();
    ofxDatGuiInputHook(const ofxDatGuiInputHook&) = delete;
    ofxDatGuiInputHook& operator=(const ofxDatGuiInputHook&) = delete;

  private:
    std::shared_ptr<ofxDatGuiInputTarget*> target_;
    int tokens_[9] = {};
};
