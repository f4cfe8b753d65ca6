/*
 * Holds one process-wide main loop in a function-local static: ofCreateWindow makes it, and
 * ofRunApp (after its loop ends) or ofDestroyMainLoop drops it. Every other call goes through
 * ofGetMainLoop to the loop or its window. With no loop, the getters return 0, an empty title,
 * false or a scale of 1, and the setters do nothing, so they may be called before a window exists
 * or after it is gone.
 */
#include "ofAppRunner.h"

namespace {

std::unique_ptr<ofMainLoop>& mainLoop() {
    // The events are made before the loop so that they are destroyed after
    // it: a program may return from main with its application still held
    // by the loop, and the application's panels take their handlers out of
    // the events as they go.
    static ofCoreEvents& events = ofEvents();
    (void)events;
    static std::unique_ptr<ofMainLoop> loop;
    return loop;
}

// Zero means no override: only values above 0 take the place of the window's scale.
float& contentScaleOverride() {
    static float scale = 0;
    return scale;
}

ofAppGLFWWindow* window() {
    ofMainLoop* loop = ofGetMainLoop();
    return loop ? loop->getWindow() : nullptr;
}

}  // namespace

ofCoreEvents& ofEvents() {
    static ofCoreEvents events;
    return events;
}

ofAppGLFWWindow* ofCreateWindow(const ofGLWindowSettings& settings) {
    mainLoop() = std::make_unique<ofMainLoop>();
    ofAppGLFWWindow* w = mainLoop()->createWindow(settings);
    // When the window fails, the new loop is dropped, so ofGetMainLoop stays null and the getters
    // fall back to their defaults.
    if (!w) mainLoop().reset();
    return w;
}

int ofRunApp(std::shared_ptr<ofBaseApp> app) {
    ofMainLoop* loop = ofGetMainLoop();
    // Returns 1 when ofCreateWindow was not called or failed.
    if (!loop) return 1;
    loop->setupApp(std::move(app));
    int status = loop->loop();
    mainLoop().reset();
    return status;
}

ofMainLoop* ofGetMainLoop() {
    return mainLoop().get();
}

void ofDestroyMainLoop() {
    mainLoop().reset();
}

int ofGetWidth() {
    return window() ? window()->getWidth() : 0;
}
int ofGetHeight() {
    return window() ? window()->getHeight() : 0;
}

void ofSetWindowShape(int w, int h) {
    if (window()) window()->setWindowShape(w, h);
}

void ofSetWindowTitle(const std::string& title) {
    if (window()) window()->setWindowTitle(title);
}

std::string ofGetWindowTitle() {
    return window() ? window()->getWindowTitle() : std::string();
}

float ofGetWindowContentScale() {
    // An override of 2 returns 2 even without a window. An override of 0 falls through to the
    // window's scale, or to 1 when there is no window.
    if (contentScaleOverride() > 0) return contentScaleOverride();
    return window() ? window()->getContentScale() : 1.0f;
}

void ofSetContentScaleOverride(float scale) {
    contentScaleOverride() = scale;
}

void ofSetFrameRate(int fps) {
    if (ofGetMainLoop()) ofGetMainLoop()->setFrameRate(float(fps));
}

float ofGetFrameRate() {
    return ofGetMainLoop() ? ofGetMainLoop()->getFrameRate() : 0.0f;
}
float ofGetTargetFrameRate() {
    return ofGetMainLoop() ? ofGetMainLoop()->getTargetFrameRate() : 0.0f;
}
uint64_t ofGetFrameNum() {
    return ofGetMainLoop() ? ofGetMainLoop()->getFrameNum() : 0;
}

void ofSetEscapeQuitsApp(bool quits) {
    if (ofGetMainLoop()) ofGetMainLoop()->setEscapeQuitsApp(quits);
}

int ofGetMouseX() {
    return ofGetMainLoop() ? ofGetMainLoop()->getMouseX() : 0;
}
int ofGetMouseY() {
    return ofGetMainLoop() ? ofGetMainLoop()->getMouseY() : 0;
}
bool ofGetMousePressed(int button) {
    return ofGetMainLoop() && ofGetMainLoop()->isMousePressed(button);
}
