#pragma once
// Pointer input made by the X server itself (the XTest extension), as a hand
// makes it: motions and button presses queued together reach a window in one
// poll of its events. Coordinates are the screen's.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class FakePointer {
  public:
    FakePointer() : display_(XOpenDisplay(nullptr)) {}
    ~FakePointer() {
        if (display_) XCloseDisplay(display_);
    }
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    bool ok() const {
        int event, error, major, minor;
        return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    void moveTo(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime); }
    void left(bool down) { XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime); }
    // Waits until the server has handled everything sent so far, so that its
    // events are on their way to the window.
    void sync() { XSync(display_, False); }

  private:
    Display* display_;
};
