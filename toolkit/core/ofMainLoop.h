#pragma once
// Drives one application in one window: set-up once, then per frame the
// events gathered since the last frame, update and draw. Tests call step()
// themselves and inject input through the notify calls.

#include <array>
#include <cstdint>
#include <memory>

#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"

class ofMainLoop {
  public:
    ofMainLoop() = default;
    ~ofMainLoop();
    ofMainLoop(const ofMainLoop&) = delete;
    ofMainLoop& operator=(const ofMainLoop&) = delete;

    // Opens the window; null when it could not be opened.
    ofAppGLFWWindow* createWindow(const ofGLWindowSettings& settings);
    ofAppGLFWWindow* getWindow() const { return window_.get(); }

    // Hands the application over and runs its set-up.
    void setupApp(std::shared_ptr<ofBaseApp> app);
    ofBaseApp* getApp() const { return app_.get(); }

    // Runs frames at the set frame rate until the window closes, then exits
    // the application. Returns the process's exit code.
    int loop();
    // One frame: window events, update, draw, buffer swap.
    void step();
    // Calls the application's exit once and drops it.
    void exitApp();

    void setFrameRate(float fps) { targetFrameRate_ = fps; }
    float getTargetFrameRate() const { return targetFrameRate_; }
    float getFrameRate() const { return measuredFrameRate_; }
    uint64_t getFrameNum() const { return frameNum_; }
    void setEscapeQuitsApp(bool quits) { escapeQuits_ = quits; }

    // Input, from the window's callbacks or from tests. Listeners of
    // ofEvents() see each event first; one that consumes it hides it from the
    // application.
    void notifyKeyPressed(int key);
    void notifyKeyReleased(int key);
    void notifyCharTyped(unsigned int codepoint);
    void notifyMouseMoved(int x, int y);
    void notifyMouseDragged(int x, int y, int button);
    void notifyMousePressed(int x, int y, int button);
    void notifyMouseReleased(int x, int y, int button);
    void notifyMouseScrolled(int x, int y, float scrollX, float scrollY);
    void notifyWindowResized(int w, int h);

    int getMouseX() const { return mouseX_; }
    int getMouseY() const { return mouseY_; }
    bool isMousePressed(int button) const;  // button -1: any

  private:
    void setMouse(int x, int y);

    std::unique_ptr<ofAppGLFWWindow> window_;
    std::shared_ptr<ofBaseApp> app_;
    float targetFrameRate_ = 60;
    float measuredFrameRate_ = 0;
    uint64_t frameNum_ = 0;
    uint64_t lastFrameMicros_ = 0;
    bool escapeQuits_ = true;
    int mouseX_ = 0;
    int mouseY_ = 0;
    std::array<bool, 8> buttonsDown_{};
};
