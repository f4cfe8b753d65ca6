// A whole set through the real program: loaded with Control+L and the file
// chooser, its Interpolate page opened, its cursor moved by oscsend, its
// interpolated values printed by oscdump.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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
using program::xdo;

// OSC In, an Interpolate module with three points and two parameters, OSC Out.
ofJson setDocument(int in, int out) {
    ofJson data = {{"active", true}, {"parameters", {"1/7", "2/8"}}, {"points", ofJson::array()}};
    for (int i = 0; i < 3; ++i)
        data["points"].push_back(
            {{"id", i},
             {"pos", {{"x", 0.2 + 0.3 * i}, {"y", 0.5}}},
             {"parameters", {{"1/7", 0.1 + 0.4 * i}, {"2/8", 0.9 - 0.4 * i}}}});
    return setdoc::throughOneModule("interpolate", data, in, out);
}

}  // namespace

TEST(ProgramSet, ALoadedInterpolateSetSendsItsValuesWhenOscMovesTheCursor) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "live.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    const bool loaded = loadSet(window, dir / "live.vrk");
    ASSERT_TRUE(loaded) << "the set did not load";

    // Open the module's page: two presses on its box at (0.4, 0.3).
    xdo({"mousemove", "--window", window, "370", "190"});
    xdo({"click", "--repeat", "2", "--delay", "100", "1"});
    std::this_thread::sleep_for(300ms);

    bool seen = false;
    for (int i = 0; i < 40 && !seen; ++i) {
        float x = i % 2 ? 0.5f : 0.8f;
        for (const char* axis : {"y", "x"})
            osctest::run({"oscsend", "127.0.0.1", std::to_string(in),
                          std::string("/interpolate/1/control/") + axis, "f",
                          axis[0] == 'x' ? std::to_string(x) : "0.5"});
        std::this_thread::sleep_for(100ms);
        const std::string& printed = dump.readOutput(50ms);
        seen = printed.find("channel1/control1 f") != std::string::npos &&
               printed.find("channel1/control2 f") != std::string::npos;
    }
    ASSERT_TRUE(seen) << dump.readOutput(10ms);
    // The values are the points' own blended: within the span of 0.1 to 0.9
    // that both parameters cover.
    std::istringstream lines(dump.readOutput(10ms));
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find("/control");
        if (at == std::string::npos || line.find(" f ", at) == std::string::npos) continue;
        float value = std::stof(line.substr(line.find(" f ", at) + 3));
        EXPECT_GE(value, 0.1f - 1e-4f) << line;
        EXPECT_LE(value, 0.9f + 1e-4f) << line;
    }
}
