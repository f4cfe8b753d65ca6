#pragma once
// A GLFW window with an OpenGL 3.2 core context. Input callbacks are handed to
// the main loop, which turns them into events.

#include <memory>
#include <string>

struct GLFWwindow;
class ofMainLoop;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

struct ofGLWindowSettings {
    int glVersionMajor = 3;
    int glVersionMinor = 2;
    int width = 1024;
    int height = 768;
    ofWindowMode windowMode = OF_WINDOW;
    bool visible = true;  // tests open hidden windows
    void setGLVersion(int major, int minor) {
        glVersionMajor = major;
        glVersionMinor = minor;
    }
    void setSize(int w, int h) {
        width = w;
        height = h;
    }
};

class ofAppGLFWWindow {
  public:
    ofAppGLFWWindow() = default;
    ~ofAppGLFWWindow();
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // False (and logged) when no window or context could be made.
    bool setup(const ofGLWindowSettings& settings, ofMainLoop* loop);

    int getWidth() const;
    int getHeight() const;
    void setWindowShape(int w, int h);
    void setWindowTitle(const std::string& title);
    const std::string& getWindowTitle() const { return title_; }
    // Horizontal content scale of the monitor the window is on; 1 when unknown.
    float getContentScale() const;
    // rgba: w * h * 4 bytes.
    void setWindowIcon(int w, int h, const unsigned char* rgba);

    // The drawable's size in pixels (differs from the window size on scaled
    // displays).
    void getFramebufferSize(int& w, int& h) const;
    void makeCurrent();
    void pollEvents();
    void swapBuffers();
    bool shouldClose() const;
    void setShouldClose(bool close);
    // Maps or unmaps the window; the main loop runs on either way.
    void setVisible(bool visible);
    bool isVisible() const;
    GLFWwindow* handle() const { return window_; }

    // From the window system's size events (main loop).
    void noteSize(int w, int h);
    void noteFramebufferSize(int w, int h);
    // From the window system's pointer motion events (main loop). Button and
    // scroll events take the position of the last motion before them: the
    // events of one poll arrive in order, while asking for the pointer's
    // position gives where it is after all of them.
    void noteCursor(double x, double y);
    // The position of the last motion event; false before the first.
    bool lastCursor(double& x, double& y) const;

  private:
    GLFWwindow* window_ = nullptr;
    std::string title_;
    int width_ = 0;
    int height_ = 0;
    int framebufferWidth_ = 0;
    int framebufferHeight_ = 0;
    bool cursorKnown_ = false;
    double cursorX_ = 0;
    double cursorY_ = 0;
};
