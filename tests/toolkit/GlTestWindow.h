#pragma once
// One hidden 3.2 core window for a whole test program, made before the first
// test: every GL test draws into frame buffers and reads them back.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofPixels.h"

class GlTestWindow : public testing::Environment {
  public:
    void SetUp() override {
        // The software GL driver is kept loaded until the process ends: once
        // unloaded, the leak checker can no longer tell the driver's own
        // allocations (which scripts/lsan.supp names) from ours.
        dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(320, 240);
        settings.visible = false;
        ASSERT_NE(ofCreateWindow(settings), nullptr) << "no display: run the tests under Xvfb";
    }
    void TearDown() override { ofDestroyMainLoop(); }
};

// Draws into a new frame buffer of the given size, cleared to white, and
// returns what it holds.
template <class Draw>
ofPixels renderToPixels(int w, int h, Draw&& draw) {
    ofFbo fbo;
    fbo.allocate(w, h);
    fbo.begin();
    ofClear(255, 255, 255, 255);
    ofPushStyle();
    draw();
    ofPopStyle();
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    return pixels;
}

// Colours compared within a small tolerance per channel (the software
// renderer rounds blends differently from exact arithmetic).
inline testing::AssertionResult colorNear(const ofColor& actual, const ofColor& expected,
                                          int tolerance = 2) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ", " << int(expected.a) << ")";
}

// True when a pixel within one pixel of (x, y) is darker than the threshold:
// where a thin line falls between two rows is the rasteriser's choice.
inline bool darkNear(const ofPixels& px, int x, int y, int threshold = 128) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (px.getColor(x + dx, y + dy).r < threshold && px.getColor(x + dx, y + dy).a > 0)
                return true;
    return false;
}
