// A Noise module through the real program: a set loaded with Control+L and
// the file chooser, the point printed by oscdump as it wanders, and the
// module switched off by oscsend.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace {

using namespace std::chrono_literals;
using program::loadSet;
using program::untitledWindow;
using program::valuesOf;

// The box the point wanders in.
constexpr float kCenterX = 0.4f, kCenterY = 0.6f, kRadiusX = 0.2f, kRadiusY = 0.1f;

// OSC In to an active Noise module, the module to OSC Out.
ofJson setDocument(int in, int out) {
    const ofJson data = {{"active", true},       {"center x", kCenterX}, {"center y", kCenterY},
                         {"radius x", kRadiusX}, {"radius y", kRadiusY}, {"xSpeed", 1},
                         {"ySpeed", 1}};
    return setdoc::throughOneModule("noise", data, in, out);
}

// Everything oscdump has printed, read until it has been quiet for a while.
const std::string& drain(osctest::Subprocess& dump) {
    std::size_t size = 0;
    do {
        size = dump.readOutput(0ms).size();
        dump.readOutput(20ms);
    } while (dump.readOutput(0ms).size() != size);
    return dump.readOutput(0ms);
}

}  // namespace

TEST(ProgramNoise, ALoadedActiveNoiseModuleSendsItsWanderingPointUntilOscsendSwitchesItOff) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "noise.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(loadSet(window, dir / "noise.vrk")) << "the set did not load";

    // Three seconds of output once the first values came.
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i)
        seen = dump.readOutput(100ms).find("/global/control/y f") != std::string::npos;
    ASSERT_TRUE(seen) << dump.readOutput(10ms);
    const std::size_t before = valuesOf(drain(dump), "/global/control/x").size();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 3s)
        dump.readOutput(20ms);
    const std::string& printed = drain(dump);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<float> xs = valuesOf(printed, "/global/control/x");
    const std::vector<float> ys = valuesOf(printed, "/global/control/y");

    // About the frame rate (60 a second, fewer on a loaded machine), x and y
    // in pairs.
    const double rate = double(xs.size() - before) / seconds;
    EXPECT_GT(rate, 10) << xs.size() << " values in " << seconds << " s";
    EXPECT_LT(rate, 70);
    EXPECT_LE(std::abs(int(xs.size()) - int(ys.size())), 1);
    // Within the box, and smooth: at speed 1 a phase moves by 1.2 a second,
    // 0.02 a frame at 60 frames a second and more in each of fewer frames.
    const float step = 0.05f * float(std::max(1.0, 60 / rate));
    // The point moves by the clock, so a frame that came late (a loaded
    // machine, the sanitizers) moves it further: a few steps of up to three
    // times the bound are such frames; a jump across the box is not.
    struct Jumps {
        float step;
        int late = 0;
        void check(float moved, std::size_t i) {
            EXPECT_LT(moved, 3 * step) << i;
            if (moved >= step) ++late;
        }
    } jumps{step};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_GE(xs[i], kCenterX - kRadiusX - 1e-5f) << i;
        EXPECT_LE(xs[i], kCenterX + kRadiusX + 1e-5f) << i;
        if (i > 0) jumps.check(std::fabs(xs[i] - xs[i - 1]), i);
    }
    for (std::size_t i = 0; i < ys.size(); ++i) {
        EXPECT_GE(ys[i], kCenterY - kRadiusY - 1e-5f) << i;
        EXPECT_LE(ys[i], kCenterY + kRadiusY + 1e-5f) << i;
        if (i > 0) jumps.check(std::fabs(ys[i] - ys[i - 1]), i);
    }
    EXPECT_LE(jumps.late, 6) << "steps beyond " << step;
    float lowX = 1, highX = 0;
    for (float x : xs)
        lowX = std::min(lowX, x), highX = std::max(highX, x);
    EXPECT_GT(highX - lowX, 0.001f) << "the point wanders";

    // Switched off through the module's own control address: once the frame
    // that took the message has sent its values, nothing more comes.
    ASSERT_EQ(
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/noise/1/active", "f", "0"}), 0);
    std::size_t count = 0;
    const auto sent = std::chrono::steady_clock::now();
    do {
        count = drain(dump).size();
        std::this_thread::sleep_for(300ms);
    } while (drain(dump).size() != count && std::chrono::steady_clock::now() - sent < 10s);
    ASSERT_EQ(drain(dump).size(), count) << "values still came 10 s after \"active\" 0";
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(drain(dump).size(), count) << "nothing after \"active\" 0";
}
