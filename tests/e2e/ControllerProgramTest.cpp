// A controller moving a fresh Interpolate module in the real program: a set
// loaded with Control+L and the file chooser, whose module's cursor was
// never placed with the pointer, driven one coordinate at a time by oscsend,
// by a Noise module and by control changes from a JACK MIDI port mapped to
// the "x" and "y" sliders; oscdump prints the interpolated values.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "MidiTestSupport.h"
#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofApp.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace {

using namespace std::chrono_literals;
using program::loadSet;
using program::untitledWindow;
using program::valuesOf;

// The addresses of the parameters "1/7" and "2/8" of interpolate/1 as the
// OSC output sends them.
const std::string across = "channel1/control1", down = "channel1/control2";

// Four points at the quarters: "1/7" is 0 on the left two and 1 on the right
// two, "2/8" 0 on the top two and 1 on the bottom two. Near an edge the
// cursor's cell lies within the two points beside it, so there the value of
// the parameter across that edge is exactly 0 or 1.
ofJson quarterPoints() {
    ofJson data = {{"active", true}, {"parameters", {"1/7", "2/8"}}, {"points", ofJson::array()}};
    for (int i = 0; i < 4; ++i) {
        const int right = i % 2, bottom = i / 2;
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.25 + 0.5 * right}, {"y", 0.25 + 0.5 * bottom}}},
                                  {"parameters", {{"1/7", right}, {"2/8", bottom}}}});
    }
    return data;
}

struct Range {
    float lo, hi;
    bool holds(float v) const { return v >= lo && v <= hi; }
};
const Range half = {0.49f, 0.51f}, zero = {0, 0.001f}, one = {0.999f, 1};

// The program started with a set written into a temporary folder and
// loaded, and oscdump listening on the set's output.
class Program {
  public:
    Program(const ofJson& set, int out)
        : dump_({"oscdump", "-L", std::to_string(out)}, true),
          program_({(ofGetExecutableFolder() / "orvane").string()}) {
        if (!ofSavePrettyJson(dir_ / "controller.vrk", set) || !program_.started()) return;
        const std::string window = untitledWindow();
        loaded_ = !window.empty() && loadSet(window, dir_ / "controller.vrk");
    }
    bool loaded() const { return loaded_; }

    // Everything oscdump printed so far.
    const std::string& printed() { return dump_.readOutput(0ms); }
    std::vector<float> values(const std::string& address) { return valuesOf(printed(), address); }

    // Reads what oscdump prints until the condition holds (within 5 s);
    // whether it did. send is called first and then every 200 ms.
    bool until(
        const std::function<bool()>& condition, const std::function<void()>& send = [] {}) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            send();
            for (int i = 0; i < 10; ++i) {
                dump_.readOutput(20ms);
                if (condition()) return true;
            }
        }
        return false;
    }
    // Sends (as until does) until both parameters have come anew with their
    // last values in the ranges.
    bool step(
        Range a, Range b, const std::function<void()>& send = [] {}) {
        const std::size_t fromA = values(across).size(), fromB = values(down).size();
        return until(
            [&] {
                const std::vector<float> va = values(across), vb = values(down);
                return va.size() > fromA && vb.size() > fromB && a.holds(va.back()) &&
                       b.holds(vb.back());
            },
            send);
    }

    // Reads until both parameters have come with their last values in the
    // ranges, counting what came before the call: the loaded module's first
    // values may have been printed already when it is called.
    bool holding(Range a, Range b) {
        return until([&] {
            const std::vector<float> va = values(across), vb = values(down);
            return !va.empty() && !vb.empty() && a.holds(va.back()) && b.holds(vb.back());
        });
    }

  private:
    TempFolder dir_;
    osctest::Subprocess dump_;
    osctest::Subprocess program_;
    bool loaded_ = false;
};

void oscsend(int port, const std::string& address, float value) {
    osctest::run(
        {"oscsend", "127.0.0.1", std::to_string(port), address, "f", std::to_string(value)});
}

}  // namespace

TEST(ProgramController, GlobalControlAddressesMoveAFreshCursorOneAtATimeToTheEdges) {
    const int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    Program p(setdoc::throughOneModule("interpolate", quarterPoints(), in, out), out);
    ASSERT_TRUE(p.loaded()) << "the set did not load";

    // The loaded module, active, sends the centre's values first: its
    // cursor starts where its sliders stand.
    ASSERT_TRUE(p.holding(half, half)) << p.printed();
    struct Step {
        const char* axis;
        float value;
        Range a, b;
    };
    const Step steps[] = {{"x", 0.25f, {0.02f, 0.45f}, half},
                          {"x", 0, zero, half},
                          {"x", 1, one, half},
                          {"y", 0, one, zero},
                          {"y", 1, one, one}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.axis) + " " + std::to_string(s.value));
        EXPECT_TRUE(p.step(s.a, s.b, [&] {
            oscsend(in, std::string("/global/control/") + s.axis, s.value);
        })) << p.printed();
    }
}

TEST(ProgramController, ANoiseModuleMovesAFreshInterpolateCursorWithinItsBox) {
    const int out = osctest::freeUdpPort();
    // Two points on a line across: the value is (x - 0.1) / 0.8 between them,
    // whatever y, so the box's x range 0.2 to 0.4 gives 0.125 to 0.375.
    const ofJson points = {
        {{"id", 0}, {"pos", {{"x", 0.1}, {"y", 0.5}}}, {"parameters", {{"1/7", 0.0}}}},
        {{"id", 1}, {"pos", {{"x", 0.9}, {"y", 0.5}}}, {"parameters", {{"1/7", 1.0}}}}};
    const ofJson interpolate = {{"active", true}, {"parameters", {"1/7"}}, {"points", points}};
    const ofJson noise = {{"active", true},  {"center x", 0.3}, {"center y", 0.6},
                          {"radius x", 0.1}, {"radius y", 0.2}, {"xSpeed", 5},
                          {"ySpeed", 5}};
    const std::string outName = "osc:127.0.0.1:" + std::to_string(out);
    const ofJson set = {{"VRK_Version", 2},
                        {"in", ofJson::array()},
                        {"out", {{{"port", outName}, {"x", 0.8}, {"y", 0.5}}}},
                        {"Modules",
                         {setdoc::module("interpolate", 0.4, 0.3, interpolate),
                          setdoc::module("noise", 0.4, 0.6, noise)}},
                        {"Connections",
                         {setdoc::connection("noise/1", "interpolate/1", false, false),
                          setdoc::connection("interpolate/1", outName, false, true)}}};
    Program p(set, out);
    ASSERT_TRUE(p.loaded()) << "the set did not load";

    // A second of values once the point's first has come.
    const Range box = {0.115f, 0.385f};
    ASSERT_TRUE(p.until([&] {
        const std::vector<float> v = p.values(across);
        return !v.empty() && box.holds(v.back());
    })) << p.printed();
    const std::size_t from = p.values(across).size();
    std::this_thread::sleep_for(1s);
    const std::vector<float> all = p.values(across);
    const std::vector<float> later(all.begin() + std::ptrdiff_t(from), all.end());
    ASSERT_GE(later.size(), 10u) << "the cursor follows the point in every frame or so";
    for (float v : later)
        EXPECT_TRUE(box.holds(v)) << v;
    EXPECT_GT(*std::max_element(later.begin(), later.end()) -
                  *std::min_element(later.begin(), later.end()),
              0.001f)
        << "the values follow the wandering point";
}

TEST(ProgramController, JackControlChangesMappedToTheSlidersMoveAFreshCursorToTheEdges) {
    // The port is made before the program starts: it lists the ports once.
    ofxMidiOut keys("orvanekeys");
    const std::string portName = miditest::uniqueName("controller");
    if (!keys.openVirtualPort(portName)) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    const std::string device =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), portName));
    ASSERT_FALSE(device.empty());

    const int out = osctest::freeUdpPort();
    ofJson data = quarterPoints();
    data["midi"] = ofJson::array(
        {{{"name", "slider/x"}, {"value", "1/21"}}, {{"name", "slider/y"}, {"value", "1/22"}}});
    ofJson set = setdoc::throughOneModule("interpolate", data, osctest::freeUdpPort(), out);
    set["in"] = {{{"port", "in:" + device}, {"x", 0.1}, {"y", 0.5}}};
    set["Connections"][0] = setdoc::connection("in:" + device, "interpolate/1", true, false);
    Program p(set, out);
    ASSERT_TRUE(p.loaded()) << "the set did not load";
    ASSERT_TRUE(p.holding(half, half)) << p.printed();

    // Sent again until it shows: the program's connection to the port takes
    // a period or two of JACK. CC 32 puts the slider at 0.25.
    struct Step {
        int control, value;
        Range a, b;
    };
    const Step steps[] = {{21, 32, {0.02f, 0.45f}, half},
                          {21, 0, zero, half},
                          {21, 127, one, half},
                          {22, 0, one, zero},
                          {22, 127, one, one}};
    for (const Step& s : steps) {
        SCOPED_TRACE("CC " + std::to_string(s.control) + " " + std::to_string(s.value));
        EXPECT_TRUE(p.step(s.a, s.b, [&] { keys.sendControlChange(1, s.control, s.value); }))
            << p.printed();
    }
}
