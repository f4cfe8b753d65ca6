// A Trigger set through the real program: loaded with Control+L and the file
// chooser, its control moved by oscsend into, across and out of two zones,
// and every entry and exit read back from oscdump in the order it was sent.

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

// OSC In, an active Trigger module and OSC Out. Trigger 0 at x 0.25 (exit
// radius 0.125, entry 0.09375) sends "1/7" and "2/7"; trigger 1 at x 0.75
// (exit 0.125, entry 0.0625) is in switch mode and sends "3/1" and "4/1".
// Out of the module, a value named "c/n" leaves as "channel1/control" c (the
// module id, then the name's first part).
ofJson setDocument(int in, int out) {
    ofJson data = {{"active", true}, {"points", ofJson::array()}};
    data["points"].push_back({{"pos", {{"x", 0.25}, {"y", 0.5}}},
                              {"radius", 0.125},
                              {"threshold", 0.75},
                              {"switch", false},
                              {"parameters", {{"1/7", 0.25}, {"2/7", 0.5}}}});
    data["points"].push_back({{"pos", {{"x", 0.75}, {"y", 0.5}}},
                              {"radius", 0.125},
                              {"threshold", 0.5},
                              {"switch", true},
                              {"parameters", {{"3/1", 1}, {"4/1", 0.875}}}});
    return setdoc::throughOneModule("trigger", data, in, out);
}

// The "channel1/control..." messages oscdump printed, as "address value".
std::vector<std::string> printedValues(const std::string& printed) {
    std::vector<std::string> values;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find("channel1/control");
        std::size_t f = line.find(" f ", at);
        if (at == std::string::npos || f == std::string::npos) continue;
        std::ostringstream entry;
        entry << line.substr(at, f - at) << " " << std::stof(line.substr(f + 3));
        values.push_back(entry.str());
    }
    return values;
}

}  // namespace

TEST(ProgramTrigger, TheControlMovedByOscSendsEachEntryOnceAndZerosOnExitExceptInSwitchMode) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "zones.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(loadSet(window, dir / "zones.vrk")) << "the set did not load";

    auto send = [&](const char* axis, float v) {
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in),
                      std::string("/trigger/1/control/") + axis, "f", std::to_string(v)});
    };
    // Each step waits until oscdump has printed what it should add (or, for
    // a step that sends nothing, a while), so each lands in a frame of its own.
    std::size_t expected = 0;
    auto moveTo = [&](float x, std::size_t adds) {
        send("x", x);
        expected += adds;
        for (int i = 0; i < 100; ++i) {
            if (adds > 0 && printedValues(dump.readOutput(50ms)).size() >= expected) return;
            std::this_thread::sleep_for(adds > 0 ? 50ms : 20ms);
        }
    };
    send("y", 0.5f);
    std::this_thread::sleep_for(500ms);
    moveTo(0.05f, 0);  // outside both
    moveTo(0.2f, 2);   // into trigger 0 (0.05 from it)
    moveTo(0.34f, 0);  // between its circles: still inside
    moveTo(0.5f, 2);   // out of trigger 0
    moveTo(0.68f, 0);  // within trigger 1's exit circle, not its entry circle
    moveTo(0.76f, 2);  // into trigger 1
    moveTo(0.95f, 0);  // out of trigger 1: switch mode, nothing
    moveTo(0.26f, 2);  // into trigger 0 again
    moveTo(0.05f, 2);  // and out
    std::this_thread::sleep_for(500ms);

    EXPECT_EQ(
        printedValues(dump.readOutput(100ms)),
        (std::vector<std::string>{"channel1/control1 0.25", "channel1/control2 0.5",  // entry 0
                                  "channel1/control1 0", "channel1/control2 0",       // exit 0
                                  "channel1/control3 1", "channel1/control4 0.875",   // entry 1
                                  "channel1/control1 0.25", "channel1/control2 0.5",  // entry 0
                                  "channel1/control1 0", "channel1/control2 0"}))     // exit 0
        << dump.readOutput(10ms);
}
