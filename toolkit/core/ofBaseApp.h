#pragma once
// The application base class that the main loop drives. Every handler is
// called on the main thread.

#include "ofEvents.h"

class ofBaseApp {
  public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}
    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseScrolled(ofMouseEventArgs& /*mouse*/) {}

    // The latest mouse position in window pixels, kept by the main loop.
    int mouseX = 0;
    int mouseY = 0;
};
