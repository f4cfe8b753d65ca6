// A MIDI device that comes and goes under the real program: a set whose MIDI
// In and Out name a device that is absent as it loads, a control change
// from the device's keys mapped to an Interpolate module's "x" slider and
// the module's value leaving through the MIDI Out to the device's synth,
// while the program's frame log (ORVANE_FRAME_LOG) shows what the port
// lists read again every second cost the frames.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MidiTestSupport.h"
#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

struct Frame {
    double start, length;  // ms, on the program's clock
};

// The frame log's lines: "<start ms> <frame ms> <module ms> <module>".
std::vector<Frame> framesIn(const std::string& text) {
    std::vector<Frame> frames;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Frame f{};
        if (fields >> f.start >> f.length) frames.push_back(f);
    }
    return frames;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program started with the set and its frame log, its log lines (on
// stderr) read as they come and stamped with the test's clock, and the
// frame log followed to tell the program's clock from the test's.
class Program {
  public:
    Program(const std::filesystem::path& set, const std::filesystem::path& frameLog)
        : frameLog_(frameLog), origin_(Clock::now()), program_(start(set, frameLog), true) {}
    bool started() const { return program_.started(); }

    // Reads what came for up to wait.
    void pump(std::chrono::milliseconds wait = 10ms) {
        const std::string& out = program_.readOutput(wait);
        const double now = msSince(origin_, Clock::now());
        for (std::size_t at = out.find('\n', read_); at != std::string::npos;
             at = out.find('\n', read_)) {
            lines_.push_back({now, out.substr(read_, at - read_)});
            read_ = at + 1;
        }
        followFrameLog();
    }
    // Pumps, calling send first and every 100 ms, until the condition holds
    // or the time is up; whether it held.
    bool until(
        std::chrono::milliseconds limit, const std::function<bool()>& condition,
        const std::function<void()>& send = [] {}) {
        const auto end = Clock::now() + limit;
        auto nextSend = Clock::now();
        while (Clock::now() < end) {
            if (Clock::now() >= nextSend) {
                send();
                nextSend += 100ms;
            }
            pump();
            if (condition()) return true;
        }
        return false;
    }
    // On the test's clock (ms since the program started), when the lines
    // holding text came.
    std::vector<double> linesWith(const std::string& text) const {
        std::vector<double> times;
        for (const auto& [time, line] : lines_)
            if (line.find(text) != std::string::npos) times.push_back(time);
        return times;
    }
    std::string printed() const {
        std::string all;
        for (const auto& [time, line] : lines_)
            all += line + "\n";
        return all;
    }
    // The test's clock less the program's, as the frame log's flushes show
    // it, or a negative number before the first was seen.
    double offset() const { return offset_; }
    double now() const { return msSince(origin_, Clock::now()); }

  private:
    static std::vector<std::string> start(const std::filesystem::path& set,
                                          const std::filesystem::path& frameLog) {
        // The log lines go to stderr: read with the output.
        return {"sh",
                "-c",
                "ORVANE_FRAME_LOG=\"$1\" exec \"$2\" --no-intro \"$3\" 2>&1",
                "sh",
                frameLog.string(),
                (ofGetExecutableFolder() / "orvane").string(),
                set.string()};
    }
    // The log reaches its file once a second, in the first frame that
    // begins a second after the last time: just after the last line was
    // written, at its start and length on the program's clock. Seen within
    // a pump's wait of that, the smallest difference is the closest.
    void followFrameLog() {
        struct stat st {};
        if (stat(frameLog_.c_str(), &st) != 0 || st.st_size == logSize_) return;
        logSize_ = st.st_size;
        const double seen = now();
        const std::vector<Frame> frames = framesIn(fileText(frameLog_));
        if (frames.empty()) return;
        const double flushed = frames.back().start + frames.back().length;
        if (offset_ < 0 || seen - flushed < offset_) offset_ = seen - flushed;
    }

    std::filesystem::path frameLog_;
    Clock::time_point origin_;
    osctest::Subprocess program_;
    std::size_t read_ = 0;
    std::vector<std::pair<double, std::string>> lines_;
    off_t logSize_ = 0;
    double offset_ = -1;
};

// Four points at the quarters, the parameter "1/7" 0 on the left two and 1
// on the right two: at the left edge it is 0, at the right edge 1.
ofJson acrossPoints() {
    ofJson data = {{"active", true}, {"parameters", {"1/7"}}, {"points", ofJson::array()}};
    for (int i = 0; i < 4; ++i) {
        const int right = i % 2, bottom = i / 2;
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.25 + 0.5 * right}, {"y", 0.25 + 0.5 * bottom}}},
                                  {"parameters", {{"1/7", right}}}});
    }
    // The device's control 21 on channel 1 moves the "x" slider.
    data["midi"] = ofJson::array({{{"name", "slider/x"}, {"value", "1/21"}}});
    return data;
}

// The frame lengths of a stretch of the program's frames, on the test's
// clock.
struct Stretch {
    double from = 0, to = 0;
    std::vector<double> lengths;
    double slowest() const {
        return lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
    }
    std::size_t over(double ms) const {
        return std::size_t(
            std::count_if(lengths.begin(), lengths.end(), [&](double l) { return l > ms; }));
    }
    double median() const {
        std::vector<double> sorted = lengths;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// The program with a set whose MIDI In and Out name the device, absent as
// it loads; the device plugged in, out and in again, a control change sent
// each time it is in. What the frame log shows of the stretch with the
// device away (the lists read again with nothing to open) and of the
// stretch from its first coming to a while after its return.
struct Hotplug {
    bool ran = false;
    Stretch away, changes;
};

void collect(Stretch& stretch, const std::vector<Frame>& frames, double offset) {
    for (const Frame& f : frames) {
        const double start = f.start + offset;
        if (start >= stretch.from && start + f.length <= stretch.to)
            stretch.lengths.push_back(f.length);
    }
}

Hotplug runHotplug() {
    Hotplug run;
    // Clients of names of their own: the application's hotplug tests may
    // plug their device in at the same time.
    miditest::Device device("orvaneplugkeys", "orvaneplugsynth");
    const std::string in = "in:" + device.in, out = "out:" + device.out;
    const ofJson set = {{"VRK_Version", 2},
                        {"in", {{{"port", in}, {"x", 0.1}, {"y", 0.5}}}},
                        {"out", {{{"port", out}, {"x", 0.8}, {"y", 0.5}}}},
                        {"Modules", {setdoc::module("interpolate", 0.4, 0.3, acrossPoints())}},
                        {"Connections",
                         {setdoc::connection(in, "interpolate/1", true, false),
                          setdoc::connection("interpolate/1", out, false, true)}}};
    TempFolder dir;
    if (!ofSavePrettyJson(dir / "rig.vrk", set)) return run;
    Program p(dir / "rig.vrk", dir / "frames.log");
    if (!p.started() || program::findWindow("^Orvane - rig.vrk$").empty()) {
        ADD_FAILURE() << "the set did not open\n" << p.printed();
        return run;
    }
    // The device away for three readings of the lists, once the first
    // frames after the load have passed.
    p.until(1000ms, [] { return false; });
    run.away.from = p.now();
    p.until(3500ms, [] { return false; });
    run.away.to = p.now();

    // The control change at the right edge, then at the left: each comes
    // out as the module's "1/7" through the output within two readings of
    // the lists.
    auto travels = [&](int value) {
        return p.until(
            2000ms,
            [&] {
                return device.received({1, 7, value});
            },
            [&] { device.keys->sendControlChange(1, 21, value); });
    };
    run.changes.from = p.now();
    if (!device.plugIn()) {
        ADD_FAILURE() << "the device could not be plugged in";
        return run;
    }
    EXPECT_TRUE(travels(127)) << "the device appeared\n" << p.printed();
    EXPECT_TRUE(device.unplug());
    EXPECT_TRUE(p.until(3000ms, [&] { return p.linesWith("is gone").size() >= 2; }))
        << "the device left\n"
        << p.printed();
    if (!device.plugIn()) {
        ADD_FAILURE() << "the device could not be plugged in again";
        return run;
    }
    EXPECT_TRUE(travels(0)) << "the device came back\n" << p.printed();
    run.changes.to = p.now() + 1500;
    // Until the log has reached its file past the stretch.
    EXPECT_TRUE(p.until(6000ms, [&] {
        const std::vector<Frame> frames = framesIn(fileText(dir / "frames.log"));
        return p.offset() >= 0 && !frames.empty() &&
               frames.back().start + p.offset() > run.changes.to;
    }));
    const std::vector<Frame> frames = framesIn(fileText(dir / "frames.log"));
    collect(run.away, frames, p.offset());
    collect(run.changes, frames, p.offset());
    std::printf(
        "device away: %zu frames, median %.1f ms, slowest %.1f ms; device coming and going: "
        "%zu frames, median %.1f ms, slowest %.1f ms\n",
        run.away.lengths.size(), run.away.median(), run.away.slowest(), run.changes.lengths.size(),
        run.changes.median(), run.changes.slowest());
    run.ran = true;
    return run;
}

#define REQUIRE_PORTS()                                              \
    do {                                                             \
        ofxMidiOut probe("orvaneplugprobe");                         \
        if (!probe.openVirtualPort(miditest::uniqueName("probe"))) { \
            if (miditest::portsRequired()) FAIL() << "no JACK port"; \
            GTEST_SKIP() << "no MIDI system";                        \
        }                                                            \
    } while (false)

}  // namespace

TEST(ProgramMidiHotplug,
     ADeviceAbsentAtLoadCarriesAControlChangeThroughAModuleWhenItComesAndComesBack) {
    REQUIRE_PORTS();
    const Hotplug run = runHotplug();
    ASSERT_TRUE(run.ran);
#ifdef __SANITIZE_ADDRESS__
    // Frame times under the address sanitizer, many tests at once, say
    // nothing of the program's own: the plain build checks them.
    return;
#endif
    // Reading the lists again every second, off the frame loop through the
    // one listing client, holds no frame up. A reading that held the frame
    // loop would hold up a frame at each of the stretch's three or more
    // readings, while a loaded machine holds up one now and then: fewer
    // frames over 50 ms than readings.
    ASSERT_GE(run.away.lengths.size(), 60u);
    EXPECT_LT(run.away.over(50), 3u) << "slowest " << run.away.slowest() << " ms";
    EXPECT_LE(run.away.median(), 50.0);
}

// Opening and closing an endpoint's port as its device comes and goes
// opens and closes the endpoint's JACK client (and first a client asking
// whether the server runs): on a loaded machine each takes from a few
// hundred milliseconds to over a second, so a frame loop that waited on
// them would hold up a frame at each.
TEST(ProgramMidiHotplug, ADeviceComingAndGoingHoldsNoFrameOver50Ms) {
    REQUIRE_PORTS();
    const Hotplug run = runHotplug();
    ASSERT_TRUE(run.ran);
#ifdef __SANITIZE_ADDRESS__
    return;  // frame times under the address sanitizer: see above
#endif
    // The ports are opened twice and closed once, input and output: six
    // openings and closings, each holding up at least one frame by a few
    // hundred milliseconds had the frame loop waited on it. A loaded machine
    // holds up frames now and then whatever the program does, at the rate
    // the stretch with the device away shows: beyond what that rate gives
    // for a stretch of this length, fewer slow frames than half of those.
    ASSERT_GE(run.changes.lengths.size(), 20u);
    const double machine = double(run.away.over(50)) * double(run.changes.lengths.size()) /
                           double(run.away.lengths.size());
    EXPECT_LT(double(run.changes.over(50)), machine + 3)
        << "slowest " << run.changes.slowest() << " ms; " << run.away.over(50)
        << " slow frames with the device away";
}
