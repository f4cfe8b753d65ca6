/*
 * Owns the window, shares ownership of the application and runs its frames. Each step polls window
 * events, which come back through the notify methods, and measures the frame rate. It then updates
 * listeners and then the application, resets the default framebuffer and viewport, draws the
 * application and then the draw listeners, and swaps buffers. Every notify method offers the event
 * to ofEvents() listeners first and calls the application only if none consumed it. exitApp clears
 * app_, so an application's exit runs once whether loop, the destructor or a caller reaches it
 * first.
 */
#include "ofMainLoop.h"

#include <GL/glew.h>

#include <chrono>
#include <thread>

#include "ofKeys.h"
#include "ofTime.h"

ofMainLoop::~ofMainLoop() {
    exitApp();
}

ofAppGLFWWindow* ofMainLoop::createWindow(const ofGLWindowSettings& settings) {
    auto window = std::make_unique<ofAppGLFWWindow>();
    // On failure the new window is destroyed here and any window already held is kept.
    if (!window->setup(settings, this)) return nullptr;
    window_ = std::move(window);
    return window_.get();
}

void ofMainLoop::setupApp(std::shared_ptr<ofBaseApp> app) {
    app_ = std::move(app);
    if (!app_) return;
    if (window_) window_->makeCurrent();
    app_->setup();
    // The frame clock starts after setup, so setup's time does not count in the first frame's
    // rate.
    lastFrameMicros_ = ofGetSystemTimeMicros();
}

int ofMainLoop::loop() {
    while (app_ && window_ && !window_->shouldClose()) {
        step();
        if (targetFrameRate_ > 0) {
            // E.g. 60 fps gives 16666 µs. lastFrameMicros_ is stamped at the start of the step, so
            // the sleep fills only what polling, update and draw left of the frame. A frame that
            // ran long sleeps not at all, and a target of 0 or less is not throttled.
            auto frameMicros = uint64_t(1e6 / targetFrameRate_);
            uint64_t spent = ofGetSystemTimeMicros() - lastFrameMicros_;
            if (spent < frameMicros)
                std::this_thread::sleep_for(std::chrono::microseconds(frameMicros - spent));
        }
    }
    // Also reached when the loop never ran because app_ or window_ was null.
    exitApp();
    return 0;
}

void ofMainLoop::step() {
    if (window_) {
        window_->makeCurrent();
        window_->pollEvents();
    }
    if (!app_) return;

    uint64_t now = ofGetSystemTimeMicros();
    // A clock that has not advanced would divide by zero, so the rate is left as it was.
    if (now > lastFrameMicros_) {
        float instant = 1e6f / float(now - lastFrameMicros_);
        // Exponential average: the first frame sets it outright, then each frame weighs 10%. E.g.
        // 60 followed by a 20 ms frame (50 fps) gives 0.9 × 60 + 0.1 × 50 = 59.
        measuredFrameRate_ =
            measuredFrameRate_ == 0 ? instant : 0.9f * measuredFrameRate_ + 0.1f * instant;
    }
    lastFrameMicros_ = now;

    ofEventArgs args;
    ofEvents().update.notify(args);
    app_->update();

    if (window_) {
        int fbw = 0, fbh = 0;
        window_->getFramebufferSize(fbw, fbh);
        // Set every frame, so drawing reaches the window at its framebuffer size even if the
        // application left its own framebuffer or viewport in place.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fbw, fbh);
    }
    app_->draw();
    ofEvents().draw.notify(args);
    if (window_) window_->swapBuffers();
    ++frameNum_;
}

void ofMainLoop::exitApp() {
    if (!app_) return;
    // Cleared before exit runs, so a second call, or exit itself calling exitApp, does nothing.
    auto app = std::move(app_);
    if (window_) window_->makeCurrent();
    app->exit();
}

void ofMainLoop::setMouse(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    if (app_) {
        app_->mouseX = x;
        app_->mouseY = y;
    }
}

bool ofMainLoop::isMousePressed(int button) const {
    // A negative button asks about any of the eight tracked buttons; buttons 8 and above always
    // read as up.
    if (button < 0) {
        for (bool down : buttonsDown_)
            if (down) return true;
        return false;
    }
    return button < int(buttonsDown_.size()) && buttonsDown_[button];
}

void ofMainLoop::notifyKeyPressed(int key) {
    ofKeyEventArgs args{key};
    if (ofEvents().keyPressed.notify(args)) return;
    if (app_) app_->keyPressed(key);
}

void ofMainLoop::notifyKeyReleased(int key) {
    ofKeyEventArgs args{key};
    bool consumed = ofEvents().keyReleased.notify(args);
    if (!consumed && app_) app_->keyReleased(key);
    // Checked whether or not a listener consumed the release: Escape still closes the window, and
    // loop ends at its next check.
    if (key == OF_KEY_ESC && escapeQuits_ && window_) window_->setShouldClose(true);
}

void ofMainLoop::notifyCharTyped(unsigned int codepoint) {
    ofKeyEventArgs args{int(codepoint)};
    if (ofEvents().charTyped.notify(args)) return;
    // A typed character is also a key press, as the application sees it.
    if (ofEvents().keyPressed.notify(args)) return;
    if (app_) app_->keyPressed(int(codepoint));
}

void ofMainLoop::notifyMouseMoved(int x, int y) {
    setMouse(x, y);
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Moved;
    args.x = float(x);
    args.y = float(y);
    if (ofEvents().mouseMoved.notify(args)) return;
    if (app_) app_->mouseMoved(x, y);
}

void ofMainLoop::notifyMouseDragged(int x, int y, int button) {
    setMouse(x, y);
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Dragged;
    args.x = float(x);
    args.y = float(y);
    args.button = button;
    if (ofEvents().mouseDragged.notify(args)) return;
    if (app_) app_->mouseDragged(x, y, button);
}

void ofMainLoop::notifyMousePressed(int x, int y, int button) {
    setMouse(x, y);
    // Buttons outside 0..7 are still passed on but are not tracked for isMousePressed.
    if (button >= 0 && button < int(buttonsDown_.size())) buttonsDown_[button] = true;
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Pressed;
    args.x = float(x);
    args.y = float(y);
    args.button = button;
    if (ofEvents().mousePressed.notify(args)) return;
    if (app_) app_->mousePressed(x, y, button);
}

void ofMainLoop::notifyMouseReleased(int x, int y, int button) {
    setMouse(x, y);
    if (button >= 0 && button < int(buttonsDown_.size())) buttonsDown_[button] = false;
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Released;
    args.x = float(x);
    args.y = float(y);
    args.button = button;
    if (ofEvents().mouseReleased.notify(args)) return;
    if (app_) app_->mouseReleased(x, y, button);
}

void ofMainLoop::notifyMouseScrolled(int x, int y, float scrollX, float scrollY) {
    setMouse(x, y);
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Scrolled;
    args.x = float(x);
    args.y = float(y);
    args.scrollX = scrollX;
    args.scrollY = scrollY;
    if (ofEvents().mouseScrolled.notify(args)) return;
    if (app_) app_->mouseScrolled(args);
}

void ofMainLoop::notifyWindowResized(int w, int h) {
    ofResizeEventArgs args{w, h};
    if (ofEvents().windowResized.notify(args)) return;
    if (app_) app_->windowResized(w, h);
}
