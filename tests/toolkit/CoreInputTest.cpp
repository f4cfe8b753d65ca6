// Pointer input from the X server through the window layer: a quick press
// and move, as one poll of events brings it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakePointer.h"
#include "ofAppRunner.h"

namespace {

class PointerApp : public ofBaseApp {
  public:
    std::vector<std::string> calls;
    void mouseMoved(int x, int y) override { calls.push_back(at("moved", x, y)); }
    void mouseDragged(int x, int y, int) override { calls.push_back(at("dragged", x, y)); }
    void mousePressed(int x, int y, int) override { calls.push_back(at("pressed", x, y)); }
    void mouseReleased(int x, int y, int) override { calls.push_back(at("released", x, y)); }

  private:
    static std::string at(const char* what, int x, int y) {
        return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
    }
};

// Polls the window's events until the last call is the expected one.
bool pollUntil(PointerApp& app, const std::string& last) {
    for (int i = 0; i < 500; ++i) {
        ofGetMainLoop()->getWindow()->pollEvents();
        if (!app.calls.empty() && app.calls.back() == last) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(WindowInput, AButtonEventHasThePositionOfTheLastMotionBeforeIt) {
    FakePointer pointer;
    ASSERT_TRUE(pointer.ok()) << "no X server with the XTest extension: run under Xvfb";
    ofGLWindowSettings settings;
    settings.setSize(400, 300);
    settings.visible = true;  // only a mapped window gets pointer events
    ASSERT_NE(ofCreateWindow(settings), nullptr);
    auto app = std::make_shared<PointerApp>();
    ofGetMainLoop()->setupApp(app);

    // Where the window's corner lies on the screen: one motion tells.
    pointer.moveTo(200, 150);
    pointer.sync();
    bool seen = false;
    int ox = 0, oy = 0;
    for (int i = 0; i < 500 && !seen; ++i) {
        ofGetMainLoop()->getWindow()->pollEvents();
        for (const std::string& call : app->calls) {
            int x, y;
            if (std::sscanf(call.c_str(), "moved %d %d", &x, &y) == 2) {
                ox = 200 - x;
                oy = 150 - y;
                seen = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(seen) << "no motion reached the window";
    app->calls.clear();

    // A press and six steps of (10, 8) px, a release and a move on, all
    // queued before the window looks at its events.
    pointer.moveTo(ox + 100, oy + 100);
    pointer.left(true);
    for (int i = 1; i <= 6; ++i)
        pointer.moveTo(ox + 100 + 10 * i, oy + 100 + 8 * i);
    pointer.left(false);
    pointer.moveTo(ox + 200, oy + 200);
    pointer.sync();
    ASSERT_TRUE(pollUntil(*app, "moved 200 200"));
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"moved 100 100", "pressed 100 100", "dragged 110 108",
                                        "dragged 120 116", "dragged 130 124", "dragged 140 132",
                                        "dragged 150 140", "dragged 160 148", "released 160 148",
                                        "moved 200 200"}));
    ofDestroyMainLoop();
}
