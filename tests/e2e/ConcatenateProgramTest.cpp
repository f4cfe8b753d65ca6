// A set with a Concatenate module through the real program: loaded with
// Control+L and the file chooser, the search cursor moved by oscsend, the
// selected units printed by oscdump as the single-file positions and the
// "rank;name;position" strings, nearest first.

#include <gtest/gtest.h>

#include <chrono>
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

ofJson unit(const std::string& name, double x, double position, double singleFile) {
    return {{"name", name},
            {"x", x},
            {"y", 0.5},
            {"position", position},
            {"single-file-position", singleFile}};
}

// OSC In, a Concatenate module of four units, OSC Out. Around (0.5, 0.5)
// within 0.1: near, mid and far in that order; around (0.57, 0.5): far, mid
// and near.
ofJson setDocument(int in, int out) {
    ofJson data = {{"active", true},
                   {"radius", 0.2},
                   {"selected", {"", ""}},
                   {"points",
                    {unit("near.wav", 0.5, 100, 11), unit("mid.wav", 0.52, 200, 22),
                     unit("far.wav", 0.56, 300, 33), unit("out.wav", 0.9, 400, 44)}}};
    return setdoc::throughOneModule("concatenate", data, in, out);
}

}  // namespace

TEST(ProgramConcatenate, ALoadedCorpusSendsTheUnitsAroundTheCursorNearestFirst) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "corpus.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(loadSet(window, dir / "corpus.vrk")) << "the set did not load";

    // The cursor goes back and forth between the two places, so that the
    // selection changes and is sent again until both have been seen.
    const std::string nearFirst = "/cbcs/single-file-position fff 11.000000 22.000000 33.000000";
    const std::string farFirst = "/cbcs/single-file-position fff 33.000000 22.000000 11.000000";
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        const char* x = i % 2 ? "0.57" : "0.5";
        osctest::run(
            {"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/control/y", "f", "0.5"});
        osctest::run(
            {"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/control/x", "f", x});
        std::this_thread::sleep_for(150ms);
        const std::string& printed = dump.readOutput(50ms);
        seen = printed.find(nearFirst) != std::string::npos &&
               printed.find(farFirst) != std::string::npos;
    }
    const std::string printed = dump.readOutput(10ms);
    ASSERT_TRUE(seen) << printed;
    EXPECT_NE(printed.find("/cbcs sss \"0;near.wav;100\" \"1;mid.wav;200\" \"2;far.wav;300\""),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("/cbcs sss \"0;far.wav;300\" \"1;mid.wav;200\" \"2;near.wav;100\""),
              std::string::npos)
        << printed;
    // The unit outside the circle is never sent.
    EXPECT_EQ(printed.find("out.wav"), std::string::npos);
}
