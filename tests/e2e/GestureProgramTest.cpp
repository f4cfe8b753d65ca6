// A gesture recorded and played back by the real program: a set with an OSC
// In, a Gesture module, an Interpolate module and an OSC Out is loaded with
// Control+L and the file chooser; oscsend records a path through the
// Gesture module's control addresses, plays it back, and oscdump prints the
// played positions, which also move the Interpolate module's cursor. A
// gesture stored in a set plays at other speeds and backwards.

#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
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
using setdoc::connection;
using setdoc::module;
using Clock = std::chrono::steady_clock;

// The lines oscdump prints, each with the time the test saw it.
class DumpWatch {
  public:
    explicit DumpWatch(int port) : dump_({"oscdump", "-L", std::to_string(port)}, true) {}

    struct Line {
        Clock::time_point at;
        std::string text;
    };

    // Reads for the given time, stamping each complete line as it comes.
    void watch(std::chrono::milliseconds span) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            const std::string& all = dump_.readOutput(2ms);
            std::size_t newline;
            while ((newline = all.find('\n', read_)) != std::string::npos) {
                lines.push_back({Clock::now(), all.substr(read_, newline - read_)});
                read_ = newline + 1;
            }
        }
    }
    // Watches until a line holding text has come after line from, or the
    // bound passes; whether it came.
    bool until(const std::string& text, std::size_t from, std::chrono::milliseconds bound) {
        const auto end = Clock::now() + bound;
        while (Clock::now() < end) {
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i].text.find(text) != std::string::npos) return true;
            watch(20ms);
        }
        return false;
    }

    std::vector<Line> lines;

  private:
    osctest::Subprocess dump_;
    std::size_t read_ = 0;
};

// The x values of "/global/control/x" from line from on, each with its time.
std::vector<std::pair<float, Clock::time_point>> xs(const DumpWatch& w, std::size_t from,
                                                    std::size_t to) {
    std::vector<std::pair<float, Clock::time_point>> found;
    const std::string key = "/global/control/x f ";
    for (std::size_t i = from; i < to && i < w.lines.size(); ++i) {
        std::size_t at = w.lines[i].text.find(key);
        if (at != std::string::npos)
            found.push_back({std::stof(w.lines[i].text.substr(at + key.size())), w.lines[i].at});
    }
    return found;
}

// OSC In to the Gesture module; the Gesture module to the Interpolate
// module (two points, one parameter) and to OSC Out; the Interpolate module
// to OSC Out.
ofJson setDocument(int in, int out) {
    ofJson points = {
        {{"id", 0}, {"pos", {{"x", 0.1}, {"y", 0.5}}}, {"parameters", {{"1/1", 0.0}}}},
        {{"id", 1}, {"pos", {{"x", 0.9}, {"y", 0.5}}}, {"parameters", {{"1/1", 1.0}}}}};
    ofJson interpolate = {{"active", true}, {"parameters", {"1/1"}}, {"points", points}};
    const std::string inName = "osc:" + std::to_string(in);
    const std::string outName = "osc:127.0.0.1:" + std::to_string(out);
    return {{"VRK_Version", 2},
            {"in", {{{"port", inName}, {"x", 0.1}, {"y", 0.5}}}},
            {"out", {{{"port", outName}, {"x", 0.8}, {"y", 0.5}}}},
            {"Modules",
             {module("interpolate", 0.4, 0.3, interpolate),
              module("gesture", 0.4, 0.6, ofJson::object())}},
            {"Connections",
             {connection(inName, "gesture/1", true, false),
              connection("gesture/1", "interpolate/1", false, false),
              connection("gesture/1", outName, false, true),
              connection("interpolate/1", outName, false, true)}}};
}

}  // namespace

TEST(ProgramGesture, APathRecordedThroughOscPlaysBackWithItsPausesToOscAndTheInterpolateCursor) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "gesture.vrk", setDocument(in, out)));
    DumpWatch dump(out);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    const std::size_t loadingFrom = dump.lines.size();
    ASSERT_TRUE(loadSet(window, dir / "gesture.vrk")) << "the set did not load";

    // The loaded module, active, sends its value at the centre once, on its
    // first frame, where its cursor starts; no cursor is ever placed with
    // the pointer, so the played path alone moves it.
    ASSERT_TRUE(dump.until("channel1/control1 f", loadingFrom, 10s))
        << "the loaded Interpolate module sent nothing";
    dump.watch(300ms);

    auto send = [&](const std::string& address, float value) {
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/gesture/1/" + address, "f",
                      std::to_string(value)});
    };
    // Only x changes along the path, so that no frame sees half a move.
    const std::vector<float> path = {0.2f, 0.4f, 0.6f, 0.8f};
    const std::vector<std::chrono::milliseconds> gaps = {200ms, 900ms, 200ms, 200ms};
    send("transport/record", 1);
    send("control/y", 0.5f);
    // A frame or more before the first move, so that no slow frame takes the
    // move together with the start of the recording.
    dump.watch(300ms);
    const std::size_t recordingFrom = dump.lines.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        send("control/x", path[i]);
        dump.watch(gaps[i]);
    }
    // A slow frame (the sanitizers, a loaded machine) may take the last move
    // after its gap: recording stops only once it has been sent.
    EXPECT_TRUE(dump.until("/global/control/x f 0.800000", recordingFrom, 5s));
    send("transport/record", 0);
    dump.watch(200ms);
    const std::size_t recordingTo = dump.lines.size();
    auto recorded = xs(dump, recordingFrom, recordingTo);
    ASSERT_EQ(recorded.size(), path.size()) << "each move sent once while recording";

    const std::size_t playingFrom = dump.lines.size();
    send("transport/play", 1);
    ASSERT_TRUE(dump.until("/global/control/x f 0.800000", playingFrom, 10s))
        << "the playback did not end";
    dump.watch(200ms);
    auto played = xs(dump, playingFrom, dump.lines.size());
    ASSERT_EQ(played.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(played[i].first, path[i], 1e-5) << i;
        if (i == 0) continue;
        auto ms = [](auto d) {
            return double(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        // Each sample's time from the first, recorded and played: both sides
        // are seen a frame or two late, and the playback plays each sample
        // in the first frame at (or less than half a frame before) its
        // time, every sample fallen due in a long frame included, so a
        // sample moves by about a frame either way and no lateness adds up.
        // Measured from the first rather than from the one before, a sample
        // a slow frame held back (the sanitizers) does not shorten the next
        // pause below the bound. The upper bound leaves room for oscdump and
        // oscsend on a loaded machine.
        const double wasAt = ms(recorded[i].second - recorded[0].second);
        const double isAt = ms(played[i].second - played[0].second);
        EXPECT_GE(isAt, wasAt - 60) << "sample " << i;
        EXPECT_LE(isAt, wasAt * 1.5 + 150) << "sample " << i;
    }
    // The long pause stays the long one.
    auto apart = [](auto& list, std::size_t i) { return list[i].second - list[i - 1].second; };
    EXPECT_GT(apart(played, 2), apart(played, 1) + 400ms);
    EXPECT_GT(apart(played, 2), apart(played, 3) + 400ms);
    const std::string yLine = "/global/control/y f 0.500000";
    std::size_t ys = 0, interpolated = 0;
    for (std::size_t i = playingFrom; i < dump.lines.size(); ++i) {
        ys += dump.lines[i].text.find(yLine) != std::string::npos;
        interpolated += dump.lines[i].text.find("channel1/control1 f") != std::string::npos;
    }
    EXPECT_EQ(ys, path.size()) << "x and y leave together at every move";
    EXPECT_GE(interpolated, path.size()) << "the played path moves the Interpolate cursor";
}

// A gesture of known timing, stored in the set, played by the program at
// half, normal and double speed and in reverse, each run set up through the
// transport's control addresses and heard through oscdump.
TEST(ProgramGesture, AStoredGesturePlaysAtHalfNormalAndDoubleSpeedAndInReverseThroughOsc) {
    TempFolder dir;
    const int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    // Pauses of 300, 150 and 450 ms: no two alike, so that the order shows.
    const std::vector<double> times = {0, 300, 450, 900};
    const std::vector<float> path = {0.2f, 0.4f, 0.6f, 0.8f};
    ofJson samples = ofJson::array();
    for (std::size_t i = 0; i < times.size(); ++i)
        samples.push_back({{"time", times[i]},
                           {"dtime", i == 0 ? 0.0 : times[i] - times[i - 1]},
                           {"x", path[i]},
                           {"y", 0.5}});
    const ofJson gesture = {{"gestures", {{{"name", "00"}, {"data", samples}}}}};
    const std::string inName = "osc:" + std::to_string(in);
    const std::string outName = "osc:127.0.0.1:" + std::to_string(out);
    const ofJson doc = {{"VRK_Version", 2},
                        {"in", {{{"port", inName}, {"x", 0.1}, {"y", 0.5}}}},
                        {"out", {{{"port", outName}, {"x", 0.8}, {"y", 0.5}}}},
                        {"Modules", {module("gesture", 0.4, 0.6, gesture)}},
                        {"Connections",
                         {connection(inName, "gesture/1", true, false),
                          connection("gesture/1", outName, false, true)}}};
    ASSERT_TRUE(ofSavePrettyJson(dir / "transport.vrk", doc));
    DumpWatch dump(out);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string(), "--no-intro",
                                 (dir / "transport.vrk").string()});
    ASSERT_TRUE(program.started());
    ASSERT_FALSE(program::findWindow("^Orvane - transport.vrk$").empty()) << "the set did not open";

    auto send = [&](const std::string& address, float value) {
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/gesture/1/" + address, "f",
                      std::to_string(value)});
    };
    // The route from the input through the module to the output stands once
    // a position sent in comes out.
    bool routed = false;
    for (int i = 0; i < 20 && !routed; ++i) {
        const std::size_t from = dump.lines.size();
        send("control/y", 0.5f);
        send("control/x", 0.05f + 0.01f * float(i));
        routed = dump.until("/global/control/x f", from, 500ms);
    }
    ASSERT_TRUE(routed) << "nothing came out of the loaded set";

    struct Case {
        const char* what;
        float speed;
        float direction;
        std::vector<int> order;
        std::vector<double> due;  // ms from the first sample
    };
    const Case cases[] = {
        {"1x", 1, 0, {0, 1, 2, 3}, {0, 300, 450, 900}},
        {"0.5x", 0.5f, 0, {0, 1, 2, 3}, {0, 600, 900, 1800}},
        {"2x", 2, 0, {0, 1, 2, 3}, {0, 150, 225, 450}},
        {"reverse", 1, 1, {3, 2, 1, 0}, {0, 450, 600, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        send("transport/speed", c.speed);
        send("transport/direction", c.direction);
        dump.watch(100ms);
        const std::size_t from = dump.lines.size();
        send("transport/play", 1);
        std::ostringstream last;
        last << "/global/control/x f " << std::fixed << std::setprecision(6)
             << path[std::size_t(c.order.back())];
        ASSERT_TRUE(dump.until(last.str(), from, 10s)) << "the run did not end";
        dump.watch(200ms);
        auto played = xs(dump, from, dump.lines.size());
        ASSERT_EQ(played.size(), c.order.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_NEAR(played[i].first, path[std::size_t(c.order[i])], 1e-5) << i;
            // The held-clock tests pin each sample to the frame at its time.
            // Here a sample comes within a few milliseconds of it as a rule,
            // but a loaded machine stalls the program now and then (once by
            // 150 ms in a run beside other builds), so the upper bound leaves
            // room. The run's whole length is still told apart from that at
            // the next slower speed, whose last sample is due later than
            // this bound.
            const double at = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         played[i].second - played[0].second)
                                         .count());
            EXPECT_GE(at, c.due[i] - 40) << "sample " << i;
            EXPECT_LE(at, c.due[i] * 1.25 + 150) << "sample " << i;
        }
    }
}
