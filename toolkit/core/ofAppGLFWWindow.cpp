#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
// GLEW must come before GLFW's own GL header.
#include <GLFW/glfw3.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "ofKeys.h"
#include "ofLog.h"
#include "ofMainLoop.h"

namespace {

ofMainLoop* loopOf(GLFWwindow* window) {
    return static_cast<ofMainLoop*>(glfwGetWindowUserPointer(window));
}

bool controlHeld(GLFWwindow* window) {
    return glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS ||
           glfwGetKey(window, GLFW_KEY_RIGHT_CONTROL) == GLFW_PRESS;
}

// The toolkit's code for a key without a character, 0 for keys whose
// character arrives through the character callback.
int specialKeyCode(int key) {
    switch (key) {
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
            return OF_KEY_CONTROL;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            return OF_KEY_SHIFT;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT:
            return OF_KEY_ALT;
        case GLFW_KEY_BACKSPACE:
            return OF_KEY_BACKSPACE;
        case GLFW_KEY_TAB:
            return OF_KEY_TAB;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return OF_KEY_RETURN;
        case GLFW_KEY_ESCAPE:
            return OF_KEY_ESC;
        case GLFW_KEY_DELETE:
            return OF_KEY_DEL;
        case GLFW_KEY_LEFT:
            return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT:
            return OF_KEY_RIGHT;
        case GLFW_KEY_UP:
            return OF_KEY_UP;
        case GLFW_KEY_DOWN:
            return OF_KEY_DOWN;
        case GLFW_KEY_HOME:
            return OF_KEY_HOME;
        case GLFW_KEY_END:
            return OF_KEY_END;
        default:
            if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return OF_KEY_F1 + (key - GLFW_KEY_F1);
            return 0;
    }
}

// The character code a printable key stands for on release, or while Control
// is held (when no character callback comes): letters in the case Shift gives.
int printableKeyCode(GLFWwindow* window, int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        bool shift = glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS ||
                     glfwGetKey(window, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
        return shift ? key : std::tolower(key);
    }
    if (key >= 32 && key < 127) return key;
    return 0;
}

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    ofMainLoop* loop = loopOf(window);
    if (!loop) return;
    int code = specialKeyCode(key);
    bool viaCharCallback = false;
    if (code == 0) {
        code = printableKeyCode(window, key);
        viaCharCallback = !controlHeld(window);
    }
    if (code == 0) return;
    if (action == GLFW_PRESS || action == GLFW_REPEAT) {
        if (!viaCharCallback) loop->notifyKeyPressed(code);
    } else if (action == GLFW_RELEASE) {
        loop->notifyKeyReleased(code);
    }
}

void onChar(GLFWwindow* window, unsigned int codepoint) {
    if (ofMainLoop* loop = loopOf(window)) loop->notifyCharTyped(codepoint);
}

// Where the pointer was at the event being handled: the last motion event's
// position (the window system sends one on entering the window too), or the
// pointer's position now when no motion has come yet.
void eventCursor(GLFWwindow* window, ofMainLoop* loop, double& x, double& y) {
    if (loop->getWindow() && loop->getWindow()->lastCursor(x, y)) return;
    glfwGetCursorPos(window, &x, &y);
}

void onCursor(GLFWwindow* window, double x, double y) {
    ofMainLoop* loop = loopOf(window);
    if (!loop) return;
    if (loop->getWindow()) loop->getWindow()->noteCursor(x, y);
    int button = -1;
    if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
        button = 0;
    else if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS)
        button = 1;
    else if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS)
        button = 2;
    if (button >= 0)
        loop->notifyMouseDragged(int(x), int(y), button);
    else
        loop->notifyMouseMoved(int(x), int(y));
}

void onButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    ofMainLoop* loop = loopOf(window);
    if (!loop) return;
    // Not the pointer's position now: after a quick press and move, the
    // motion events of the same poll have already taken it further.
    double x, y;
    eventCursor(window, loop, x, y);
    // GLFW numbers left, right, middle; the toolkit left, middle, right.
    int ofButton = button == GLFW_MOUSE_BUTTON_RIGHT    ? 2
                   : button == GLFW_MOUSE_BUTTON_MIDDLE ? 1
                                                        : button;
    if (action == GLFW_PRESS)
        loop->notifyMousePressed(int(x), int(y), ofButton);
    else
        loop->notifyMouseReleased(int(x), int(y), ofButton);
}

void onScroll(GLFWwindow* window, double sx, double sy) {
    ofMainLoop* loop = loopOf(window);
    if (!loop) return;
    double x, y;
    eventCursor(window, loop, x, y);
    loop->notifyMouseScrolled(int(x), int(y), float(sx), float(sy));
}

void onResize(GLFWwindow* window, int w, int h) {
    ofMainLoop* loop = loopOf(window);
    if (!loop) return;
    if (loop->getWindow()) loop->getWindow()->noteSize(w, h);
    loop->notifyWindowResized(w, h);
}

void onFramebufferResize(GLFWwindow* window, int w, int h) {
    ofMainLoop* loop = loopOf(window);
    if (loop && loop->getWindow()) loop->getWindow()->noteFramebufferSize(w, h);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: the GL driver that the GL library loaded with the
// context stays loaded until the process ends. Unloaded at exit (when GLFW
// terminates), its allocations would be reported without the name of the
// library they came from, which no suppression can match.
void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD: only the library already loaded, now never unloaded. The
    // handle is kept on purpose.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keepGlDriverLoaded() {}
#endif

void onGlfwError(int code, const char* description) {
    ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << description;
}

}  // namespace

ofAppGLFWWindow::~ofAppGLFWWindow() {
    if (window_) {
        glfwDestroyWindow(window_);
        glfwTerminate();
    }
}

bool ofAppGLFWWindow::setup(const ofGLWindowSettings& settings, ofMainLoop* loop) {
    glfwSetErrorCallback(onGlfwError);
    // A busy X server may turn a connection away for a moment (many programs
    // starting at once): a few more tries before giving up.
    bool ready = glfwInit();
    for (int attempt = 0; !ready && attempt < 10; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ready = glfwInit();
    }
    if (!ready) {
        ofLogError("ofAppGLFWWindow") << "couldn't initialise GLFW";
        return false;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, settings.glVersionMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, settings.glVersionMinor);
    if (settings.glVersionMajor * 10 + settings.glVersionMinor >= 32) {
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWmonitor* monitor = settings.windowMode == OF_FULLSCREEN ? glfwGetPrimaryMonitor() : nullptr;
    window_ = glfwCreateWindow(settings.width, settings.height, "", monitor, nullptr);
    if (!window_) {
        ofLogError("ofAppGLFWWindow") << "couldn't create a window with OpenGL "
                                      << settings.glVersionMajor << "." << settings.glVersionMinor;
        glfwTerminate();
        return false;
    }
    glfwGetWindowSize(window_, &width_, &height_);
    glfwGetFramebufferSize(window_, &framebufferWidth_, &framebufferHeight_);
    glfwMakeContextCurrent(window_);
    keepGlDriverLoaded();
    glewExperimental = GL_TRUE;
    GLenum glewStatus = glewInit();
    // GLEW on a core context may leave a harmless GL error behind.
    glGetError();
    if (glewStatus != GLEW_OK && glewStatus != GLEW_ERROR_NO_GLX_DISPLAY) {
        ofLogError("ofAppGLFWWindow")
            << "couldn't load OpenGL: "
            << reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
    }
    glfwSwapInterval(0);
    glfwSetWindowUserPointer(window_, loop);
    glfwSetKeyCallback(window_, onKey);
    glfwSetCharCallback(window_, onChar);
    glfwSetCursorPosCallback(window_, onCursor);
    glfwSetMouseButtonCallback(window_, onButton);
    glfwSetScrollCallback(window_, onScroll);
    glfwSetWindowSizeCallback(window_, onResize);
    glfwSetFramebufferSizeCallback(window_, onFramebufferResize);
    return true;
}

// Sizes are kept from the window system's size events: asking it each time
// costs a round trip to the X server, and drawing asks many times a frame.
int ofAppGLFWWindow::getWidth() const {
    return width_;
}

int ofAppGLFWWindow::getHeight() const {
    return height_;
}

void ofAppGLFWWindow::noteSize(int w, int h) {
    width_ = w;
    height_ = h;
}

void ofAppGLFWWindow::noteFramebufferSize(int w, int h) {
    framebufferWidth_ = w;
    framebufferHeight_ = h;
}

void ofAppGLFWWindow::noteCursor(double x, double y) {
    cursorKnown_ = true;
    cursorX_ = x;
    cursorY_ = y;
}

bool ofAppGLFWWindow::lastCursor(double& x, double& y) const {
    if (!cursorKnown_) return false;
    x = cursorX_;
    y = cursorY_;
    return true;
}

void ofAppGLFWWindow::setWindowShape(int w, int h) {
    if (!window_) {
        noteSize(w, h);
        noteFramebufferSize(w, h);
        return;
    }
    glfwSetWindowSize(window_, w, h);
    // Window managers apply the size later; a hidden window or a bare X server
    // may apply it only on the next event round. Wait briefly for it so that
    // the size reads back at once.
    int cw = 0, ch = 0;
    for (int i = 0; i < 50; ++i) {
        glfwGetWindowSize(window_, &cw, &ch);
        if (cw == w) break;
        glfwWaitEventsTimeout(0.002);
    }
    int fw = 0, fh = 0;
    glfwGetWindowSize(window_, &cw, &ch);
    glfwGetFramebufferSize(window_, &fw, &fh);
    noteSize(cw, ch);
    noteFramebufferSize(fw, fh);
}

void ofAppGLFWWindow::setWindowTitle(const std::string& title) {
    title_ = title;
    if (window_) glfwSetWindowTitle(window_, title.c_str());
}

float ofAppGLFWWindow::getContentScale() const {
    if (!window_) return 1.0f;
    float xs = 1, ys = 1;
    glfwGetWindowContentScale(window_, &xs, &ys);
    return xs > 0 ? xs : 1.0f;
}

void ofAppGLFWWindow::setWindowIcon(int w, int h, const unsigned char* rgba) {
    if (!window_ || !rgba || w <= 0 || h <= 0) return;
    GLFWimage image{w, h, const_cast<unsigned char*>(rgba)};
    glfwSetWindowIcon(window_, 1, &image);
}

void ofAppGLFWWindow::getFramebufferSize(int& w, int& h) const {
    w = framebufferWidth_;
    h = framebufferHeight_;
}

void ofAppGLFWWindow::makeCurrent() {
    if (window_) glfwMakeContextCurrent(window_);
}

void ofAppGLFWWindow::pollEvents() {
    if (window_) glfwPollEvents();
}

void ofAppGLFWWindow::swapBuffers() {
    if (window_) glfwSwapBuffers(window_);
}

bool ofAppGLFWWindow::shouldClose() const {
    return !window_ || glfwWindowShouldClose(window_);
}

void ofAppGLFWWindow::setShouldClose(bool close) {
    if (window_) glfwSetWindowShouldClose(window_, close ? GLFW_TRUE : GLFW_FALSE);
}

void ofAppGLFWWindow::setVisible(bool visible) {
    if (!window_) return;
    if (visible)
        glfwShowWindow(window_);
    else
        glfwHideWindow(window_);
}

bool ofAppGLFWWindow::isVisible() const {
    return window_ && glfwGetWindowAttrib(window_, GLFW_VISIBLE) == GLFW_TRUE;
}
