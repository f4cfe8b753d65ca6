#pragma once
// An application in a hidden 900 x 600 window of its own, set up as the
// program sets it up, with the clock held by the test and helpers that step
// frames and inject input through the main loop.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofFileUtils.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

class AppHarness {
  public:
    // scale: the content scale the display reports to the application;
    // visible: a mapped window, which the X server's pointer reaches;
    // before: called with the application before its set-up, as the program
    // entry sets it.
    explicit AppHarness(float scale = 1.0f, bool skipIntro = true, bool visible = false,
                        const std::function<void(ofApp&)>& before = nullptr) {
        // The GL driver stays loaded so that the leak checker can place its
        // allocations (see scripts/lsan.supp).
        dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
        // No real dialog may open in a test: unanswered ones are cancelled.
        previousHook_ =
            ofSetFileDialogHook([](const ofFileDialogRequest&) { return ofFileDialogResult{}; });
        // Nor does one open where an earlier test chose.
        ofSetFileDialogFolders({});
        ofSetContentScaleOverride(scale);
        ofSetElapsedTimeMillis(10000);
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = visible;
        window = ofCreateWindow(settings);
        app = std::make_shared<ofApp>();
        if (!window) return;
        if (before) before(*app);
        ofGetMainLoop()->setupApp(app);
        if (!skipIntro) return;
        app->keyReleased('x');
        // The menu's MIDI folders would fill in a frame or so later: most
        // tests want them from the start.
        app->takeMidiPorts();
    }
    ~AppHarness() {
        ofDestroyMainLoop();
        ofSetFileDialogHook(previousHook_);
        ofSetContentScaleOverride(0);
        ofClearElapsedTimeOverride();
    }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    bool ok() const { return window != nullptr; }
    ofMainLoop& loop() { return *ofGetMainLoop(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            loop().step();
    }
    void advance(uint64_t ms) { ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + ms); }
    void press(int x, int y, int button = 0) { loop().notifyMousePressed(x, y, button); }
    void release(int x, int y, int button = 0) { loop().notifyMouseReleased(x, y, button); }
    void click(int x, int y, int button = 0) {
        press(x, y, button);
        release(x, y, button);
    }
    void key(int code) {
        loop().notifyKeyPressed(code);
        loop().notifyKeyReleased(code);
    }
    // Window-pixel centre of a module's box and of its output port.
    glm::vec2 boxCentre(int module) {
        ofRectangle r = app->graph.modules().at(std::size_t(module))->node().pixelBox();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    glm::vec2 portCentre(VRKNode& node) {
        ofRectangle r = node.getOutputRect(0);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    std::vector<std::string> moduleNames() {
        std::vector<std::string> names;
        for (auto& m : app->graph.modules())
            names.push_back(m->node().getName());
        return names;
    }
    // An endpoint node as the menu makes it, without opening a device.
    VRKNode& addEndpoint(const std::string& name, bool input, float x, float y) {
        VRKNode node;
        node.setup(x, y, 30, input ? 0 : 1, input ? 1 : 0, app->font, app->endpointColor);
        node.setName(name, false);
        if (input)
            node.setInputEndpoint(true);
        else
            node.setOutputEndpoint(true);
        return input ? app->graph.addInputNode(node) : app->graph.addOutputNode(node);
    }

    // What the application's draw gives, drawn into a buffer of the
    // window's default size (900 x 600).
    ofPixels drawnFrame() {
        ofFbo fbo;
        fbo.allocate(900, 600);
        fbo.begin();
        app->draw();
        fbo.end();
        ofPixels pixels;
        fbo.readToPixels(pixels);
        return pixels;
    }

    ofAppGLFWWindow* window = nullptr;
    std::shared_ptr<ofApp> app;

  private:
    ofFileDialogHook previousHook_;
};

#define REQUIRE_APP(h) ASSERT_TRUE((h).ok()) << "no display: run the tests under Xvfb"
