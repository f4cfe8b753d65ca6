// The frame log (ORVANE_FRAME_LOG) through the real main loop, with the
// clock held by the test.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AppHarness.h"
#include "RecordingModule.h"
#include "TempFolder.h"

namespace {

// A module whose update takes a set time on the held clock.
class SlowModule : public RecordingModule {
  public:
    SlowModule(const std::string& type, int id, uint64_t ms)
        : RecordingModule(type, id, true, false, false), ms_(ms) {}
    // Advances the held clock by this module's time. The frame's update time is then the sum over
    // the modules, and each module's own share is its ms_.
    void update() override { ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + ms_); }

  private:
    uint64_t ms_;
};

// A file that is not there gives an empty list, since the stream fails on the first getline.
std::vector<std::string> linesOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(FrameLog, EachFrameWritesOneLineWithItsTimeAndTheSlowestModule) {
    TempFolder folder;
    const auto path = folder / "frames.txt";
    // The setup callback sets the log path before the log is opened, which the check below relies
    // on.
    AppHarness h(1.0f, true, false, [&](ofApp& app) { app.frameLogPath = path.string(); });
    REQUIRE_APP(h);
    ASSERT_TRUE(h.app->frameLog.isOpen());
    h.app->graph.addModule(std::make_unique<SlowModule>("noise", 1, 3));
    h.app->graph.addModule(std::make_unique<SlowModule>("trigger", 2, 7));
    h.app->graph.addModule(std::make_unique<SlowModule>("draw", 3, 5));
    // The second module takes 7 ms, the most of the three, so its name is the one each line must
    // carry.
    const std::string slowest = h.app->graph.modules()[1]->node().getName();
    // The clock before the first frame: the first line's time.
    const uint64_t first = ofGetElapsedTimeMillis();
    const int frames = 6;
    for (int i = 0; i < frames; ++i) {
        h.frame();
        h.advance(10);  // the draw, the swap and the wait, as the log sees them
    }
    // exit comes before the file is read, because lines are held in a buffer while the program
    // runs.
    h.app->exit();

    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), std::size_t(frames));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::istringstream in(lines[i]);
        // The fields are, in order, the frame's start time, its length, the slowest update and
        // that module's name, all in milliseconds. Frame i starts at first + 25 i; 25 is 15 ms of
        // updates plus the 10 ms advance, and 7 is the trigger's share.
        double time = -1, frame = -1, update = -1;
        std::string name, rest;
        in >> time >> frame >> update >> name;
        ASSERT_FALSE(in.fail()) << "four fields";
        std::getline(in, rest);
        EXPECT_EQ(rest, "") << "nothing after the name";
        // Each frame: 3 + 7 + 5 ms of updates and 10 ms after them.
        EXPECT_DOUBLE_EQ(time, double(first + i * 25));
        EXPECT_DOUBLE_EQ(frame, 25.0);
        EXPECT_DOUBLE_EQ(update, 7.0);
        EXPECT_EQ(name, slowest);
    }
}

TEST(FrameLog, AFrameWithoutModulesNamesNone) {
    TempFolder folder;
    const auto path = folder / "frames.txt";
    AppHarness h(1.0f, true, false, [&](ofApp& app) { app.frameLogPath = path.string(); });
    REQUIRE_APP(h);
    h.frame();
    h.advance(16);
    h.app->exit();
    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 1u);
    // Times carry three decimals. With no modules the update is 0.000 and the name is "-". The
    // start is the clock less 16, because the advance came after the frame.
    EXPECT_EQ(lines[0], std::to_string(ofGetElapsedTimeMillis() - 16) + ".000 16.000 0.000 -");
}

TEST(FrameLog, TheLinesReachTheFileOnceASecondWhileTheProgramRuns) {
    TempFolder folder;
    const auto path = folder / "frames.txt";
    AppHarness h(1.0f, true, false, [&](ofApp& app) { app.frameLogPath = path.string(); });
    REQUIRE_APP(h);
    for (int i = 0; i < 5; ++i) {
        h.frame();
        h.advance(100);
    }
    EXPECT_EQ(linesOf(path).size(), 0u) << "half a second: still in the buffer";
    // Six more frames bring the eleventh frame's start to 1000 ms after the first.
    for (int i = 0; i < 6; ++i) {
        h.frame();
        h.advance(100);
    }
    // The tenth frame's line is written as the eleventh starts, a second on.
    EXPECT_EQ(linesOf(path).size(), 10u);
}

TEST(FrameLog, AnUnwritablePathLeavesTheProgramRunningWithoutALog) {
    TempFolder folder;
    // The folder "missing" is never made, so the log file cannot be created.
    const auto path = folder / "missing" / "frames.txt";
    AppHarness h(1.0f, true, false, [&](ofApp& app) { app.frameLogPath = path.string(); });
    REQUIRE_APP(h);
    EXPECT_FALSE(h.app->frameLog.isOpen());
    // Frames still run without a log, and no file is made by them or by exit.
    h.frame(3);
    h.app->exit();
    EXPECT_FALSE(std::filesystem::exists(path));
}
