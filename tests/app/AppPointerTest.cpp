// The graph view under pointer input made by the X server, reaching the
// program's window the way a quick hand makes it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AppHarness.h"
#include "FakePointer.h"

namespace {

// Steps frames until the application has seen the pointer at (x, y) in its
// window; whether it did.
bool framesUntilMouseAt(AppHarness& h, int x, int y) {
    for (int i = 0; i < 500; ++i) {
        h.frame();
        if (ofGetMouseX() == x && ofGetMouseY() == y) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(GraphPointer, AQuickClickOnAPortFollowedByMovementStillHitsThePort) {
    FakePointer pointer;
    ASSERT_TRUE(pointer.ok()) << "no X server with the XTest extension: run under Xvfb";
    AppHarness h(1.0f, true, true);
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.3f, 0.3f);
    h.frame();

    // Where the window's corner lies on the screen: one motion tells.
    pointer.moveTo(300, 400);
    pointer.sync();
    for (int i = 0; i < 500 && ofGetMouseX() == 0 && ofGetMouseY() == 0; ++i) {
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(ofGetMouseX() == 0 && ofGetMouseY() == 0) << "no motion reached the window";
    int ox = 300 - ofGetMouseX(), oy = 400 - ofGetMouseY();

    // A click on the middle of the 10 px port, then six steps of (10, 8) px
    // away from it, all queued before the program looks at its events.
    ofRectangle port = h.app->graph.modules()[0]->node().getOutputRect(0);
    ASSERT_EQ(port.width, 10);
    int x = int(port.x + port.width / 2), y = int(port.y + port.height / 2);
    pointer.moveTo(ox + x, oy + y);
    pointer.left(true);
    pointer.left(false);
    for (int i = 1; i <= 6; ++i)
        pointer.moveTo(ox + x + 10 * i, oy + y + 8 * i);
    pointer.sync();
    ASSERT_TRUE(framesUntilMouseAt(h, x + 60, y + 48));
    EXPECT_TRUE(h.app->connecting) << "the press missed the port";
    EXPECT_EQ(h.app->pendingPort.nodeName, "noise/1");
}
