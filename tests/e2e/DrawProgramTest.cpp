// A set with a Draw module through the real program: loaded with Control+L
// and the file chooser, its control moved by oscsend over the white, grey
// and black parts of two images, the scaled values printed by oscdump.

#include <gtest/gtest.h>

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

// OSC In, a Draw module and OSC Out. Both images cover the map from its
// corner: the bands (white, grey 128, black, each 320 map pixels wide) in
// continuous mode, the halves (white, black at 512) in trigger mode.
ofJson setDocument(int in, int out) {
    const std::string images = (std::filesystem::path(ORVANE_TEST_DATA) / "images").string();
    ofJson data = {{"active", true},
                   {"radius", 0.01},
                   {"points",
                    {{{"pos", {{"x", 0}, {"y", 0}}},
                      {"width", 960},
                      {"height", 1024},
                      {"trigger", false},
                      {"image_path", images + "/draw-bands.png"},
                      {"parameters", {{"1/10", 1.0}, {"3/30", 0.5}}}},
                     {{"pos", {{"x", 0}, {"y", 0}}},
                      {"width", 1024},
                      {"height", 1024},
                      {"trigger", true},
                      {"image_path", images + "/draw-halves.png"},
                      {"parameters", {{"2/20", 0.75}}}}}}};
    return setdoc::throughOneModule("draw", data, in, out);
}

bool endsNear(const std::vector<float>& values, float expected) {
    return !values.empty() && std::fabs(values.back() - expected) <= 0.01f;
}

}  // namespace

TEST(ProgramDraw, ALoadedDrawSetScalesItsValuesByTheDarknessUnderTheControl) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "draw.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(loadSet(window, dir / "draw.vrk")) << "the set did not load";

    // Module keys "draw/1/<parameter>" leave as "channel1/control" and the
    // parameter's channel: 1/10 as control1, 2/20 as control2, 3/30 as
    // control3.
    const float grey = 1 - 128 / 255.0f;
    struct Step {
        float x;
        float bands;  // darkness of the continuous image at x
    };
    for (Step step : {Step{0.15f, 0}, Step{0.45f, grey}, Step{0.8f, 1}, Step{0.15f, 0}}) {
        SCOPED_TRACE("control x " + std::to_string(step.x));
        bool seen = false;
        for (int i = 0; i < 50 && !seen; ++i) {
            osctest::run(
                {"oscsend", "127.0.0.1", std::to_string(in), "/draw/1/control/y", "f", "0.5"});
            osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/draw/1/control/x", "f",
                          std::to_string(step.x)});
            std::this_thread::sleep_for(100ms);
            const std::string& printed = dump.readOutput(50ms);
            seen = endsNear(valuesOf(printed, "channel1/control1"), step.bands) &&
                   endsNear(valuesOf(printed, "channel1/control3"), 0.5f * step.bands);
        }
        EXPECT_TRUE(seen) << dump.readOutput(10ms);
    }
    // Let the last frames' messages arrive.
    std::this_thread::sleep_for(500ms);
    dump.readOutput(100ms);
    // The trigger image: its value once on the rise over black, zero once on
    // the fall over white.
    const std::vector<float> trigger = valuesOf(dump.readOutput(10ms), "channel1/control2");
    ASSERT_EQ(trigger.size(), 2u) << dump.readOutput(10ms);
    EXPECT_NEAR(trigger[0], 0.75f, 0.01f);
    EXPECT_NEAR(trigger[1], 0, 0.01f);
}
