// The Gesture page: recording, storing, stepping, playback, scrubbing and
// deleting with the clock held by the test; its panel, list, MIDI mappings,
// control addresses and mouse rules driven by synthetic input; its drawing
// read back; its page data saved and loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "GesturePage.h"
#include "GlTestWindow.h"
#include "GuiInput.h"
#include "LogCapture.h"
#include "PageTestHelpers.h"
#include "ofTime.h"

namespace {

// Opens up two protected members of GesturePage, the learn-mode flag and the key of the control
// picked in learn mode, so the panel tests can read them. Nothing else is added, so the page
// behaves exactly as a GesturePage.
class TestGesturePage : public GesturePage {
  public:
    using GesturePage::controlLearn;
    using GesturePage::selectedControl;
};

// Holds the elapsed-time clock at a fixed value for the whole test and lets it move only through
// advance. Sample times and dt values are then exact and the same on every run. Tests that loop
// over cases make a new HeldClock in each iteration, so every case starts from the same time.
struct HeldClock {
    // Sets the elapsed-time override that the page reads through ofGetElapsedTimeMillis, so the
    // page never sees real time.
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    // Clears the override when the test ends, so later tests see the real clock again.
    ~HeldClock() { ofClearElapsedTimeOverride(); }
    // Moves time forward by adding to the held value. For example, a clock held at 1000 reads 1016
    // after advance(16), and time never moves between two calls.
    void advance(uint64_t ms) { ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + ms); }
};

// One frame as the graph runs it: selection, update, then the routing pass
// reads the multi-value queue and empties every queue. Returns what was read.
std::vector<ValueMessage> frame(GesturePage& page, bool shown = true) {
    // The page learns whether it is on screen before it updates. Showing or hiding the panel and
    // ending learn mode both depend on this state during update.
    page.setSelected(shown);
    // Update is where the page takes a recording sample, plays due samples and queues the position
    // to send.
    page.update();
    // Copies the queue before clearing it. The view would be empty once clearQueues runs, so every
    // frame would seem to send nothing.
    std::vector<ValueMessage> sent = page.multiValueQueueView();
    // Empties the queues as the routing pass does, so each frame's return value holds only what
    // that frame queued. This is why a position left unchanged shows up as an empty vector.
    page.clearQueues();
    return sent;
}

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10).
std::unique_ptr<TestGesturePage> makePage(int panelWidth = 100) {
    // Builds a page named "gesture/1" with a panel column of the given width. The first palette
    // colour, a blue, is what the drawing tests look for on the gesture line.
    auto page = std::make_unique<TestGesturePage>();
    page->setup("gesture/1", 1024, 1024, panelWidth, ofTrueTypeFont(), 20);
    page->setPalette({ofColor(20, 120, 200), ofColor(0, 200, 0)});
    // Pages start hidden; the first frame() call shows the page, which is when the panel and list
    // become visible.
    page->setSelected(false);
    return page;
}

// Records the positions given, one frame each, dt ms apart, and finishes.
void record(GesturePage& page, HeldClock& clock, const std::vector<glm::vec2>& path,
            uint64_t dt = 16) {
    // Each position goes in through the control/x and control/y addresses and is sampled by the
    // frame that follows. The clock moves only after that frame, so every sample after the first
    // gets a dt of exactly dt ms. A path of one position leaves a one-sample buffer, which
    // finishRecording does not store.
    page.startRecording();
    for (glm::vec2 p : path) {
        page.setControl("control/x", p.x);
        page.setControl("control/y", p.y);
        frame(page);
        clock.advance(dt);
    }
    page.finishRecording();
}

// Spaces n points evenly from x = 0.1 to x = 0.9 at the given y. For example, line(3) gives x =
// 0.1, 0.5 and 0.9. The divisor max(n - 1, 1) keeps line(1) at the single point (0.1, y) instead
// of dividing by zero.
std::vector<glm::vec2> line(int n, float y = 0.5f) {
    std::vector<glm::vec2> path;
    for (int i = 0; i < n; ++i)
        path.push_back({0.1f + 0.8f * float(i) / float(std::max(n - 1, 1)), y});
    return path;
}

// Writes a path in the saved sample form: "time" is dt times the index, "dtime" is 0 for the first
// sample and dt after it, and then come x and y. With three points and dt = 16 the times are 0, 16
// and 32.
ofJson gestureJson(const std::vector<glm::vec2>& path, float dt = 16) {
    ofJson samples = ofJson::array();
    for (std::size_t i = 0; i < path.size(); ++i)
        samples.push_back({{"time", double(dt) * double(i)},
                           {"dtime", i == 0 ? 0.0 : double(dt)},
                           {"x", path[i].x},
                           {"y", path[i].y}});
    return samples;
}

// Builds page data with one gesture per name. Entry i holds line(3 + i), so its sample count tells
// the entries apart. For example, in pageData({"00", "01", "02", "03"}) the entry "03" has 6
// samples.
ofJson pageData(const std::vector<std::string>& names) {
    ofJson list = ofJson::array();
    for (std::size_t i = 0; i < names.size(); ++i)
        list.push_back({{"name", names[i]}, {"data", gestureJson(line(3 + int(i)))}});
    return {{"gestures", list}};
}

// Reads the labels shown in the gesture list in list order, to compare them with the page's own
// name list.
std::vector<std::string> listLabels(const GesturePage& page) {
    std::vector<std::string> labels;
    for (int i = 0; i < page.getGestureList()->getNumItems(); ++i)
        labels.push_back(page.getGestureList()->get(i)->getLabel());
    return labels;
}

// Whether a pixel within one pixel of (x, y) has about that colour: where a
// thin line falls between two rows is the rasteriser's choice.
bool colourNearby(const ofPixels& px, glm::ivec2 at, const ofColor& colour) {
    // Scans the 3 x 3 block around the point with a colour tolerance of 40; one match is enough.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colorNear(px.getColor(at.x + dx, at.y + dy), colour, 40)) return true;
    return false;
}

// Shows the page, then expands the control and transport folders so their toggles, buttons and
// sliders can be clicked. Each click is followed by a frame, as the page would run between mouse
// events.
void openFolders(TestGesturePage& page) {
    frame(page);
    click(page.getControlFolder());
    frame(page);
    click(page.getTransportFolder());
    frame(page);
}

}  // namespace

// --- Recording ----------------------------------------------------------

TEST(GestureRecording, SixtyFramesASecondGiveDtOf16To17AndStartAtZeroAfterFinishing) {
    // The clock starts well above zero, so sample times can only start at 0 if they are taken
    // relative to the first sample.
    HeldClock clock(50000);
    auto page = makePage();
    page->startRecording();
    for (int i = 0; i < 60; ++i) {
        page->setControl("control/x", 0.01f * float(i));
        page->setControl("control/y", 0.5f);
        frame(*page);
        // The steps run 17, 17, 16 and repeat, which makes 50 ms every three frames and so 1000 ms
        // over 60 frames.
        clock.advance(i % 3 == 2 ? 16 : 17);  // 1000 ms over 60 frames
    }
    page->finishRecording();
    const Gesture& g = page->getCurrentGesture();
    ASSERT_EQ(g.size(), 60);
    // The first sample starts the gesture: both its time and its dt are 0.
    EXPECT_EQ(g.getPoint(0).getParameter("t"), 0);
    EXPECT_EQ(g.getPoint(0).getParameter("dt"), 0);
    for (int i = 1; i < 60; ++i) {
        float dt = g.getPoint(i).getParameter("dt");
        EXPECT_TRUE(dt == 16 || dt == 17) << i << ": " << dt;
        // Each sample's time is the time of the one before it plus its own dt, so the times
        // accumulate the gaps between frames.
        EXPECT_EQ(g.getPoint(i).getParameter("t"),
                  g.getPoint(i - 1).getParameter("t") + g.getPoint(i).getParameter("dt"));
    }
    // The first gesture stored on a fresh page takes the name "00".
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"00"}));
    EXPECT_FALSE(page->isRecording());
    // Once recording is finished, the page shows no position, which reads as (-1, -1).
    EXPECT_EQ(page->getPosition(), glm::vec2(-1, -1));
    // The preview has 20 points however many samples the gesture holds; it has 60 here.
    EXPECT_EQ(page->getPreviewLine().size(), 20u);
}

// Records with the mouse and then releases it for two seconds. The samples taken by the drags must
// carry that pause in the dt of the sample after it, and playback must wait for it.
TEST(GestureRecording, ATwoSecondReleaseGivesTheNextSampleItsDtAndPlaybackThePause) {
    HeldClock clock(1000);
    auto page = makePage();
    page->startRecording();
    auto drag = [&](glm::vec2 p) {
        glm::ivec2 px = pixel(p);
        page->mouseDragged(px.x, px.y, 0);
        frame(*page);
        clock.advance(16);
    };
    drag({0.2f, 0.2f});
    drag({0.3f, 0.2f});
    glm::ivec2 at = pixel({0.3f, 0.2f});
    // Releasing the left button inside the square takes the position away, so the frames that
    // follow take no sample.
    page->mouseReleased(at.x, at.y, 0);
    // 125 frames of 16 ms make 2000 ms in which nothing is sampled.
    for (int i = 0; i < 125; ++i) {  // 2000 ms without a position
        frame(*page);
        clock.advance(16);
    }
    drag({0.4f, 0.2f});
    page->finishRecording();
    const Gesture& g = page->getCurrentGesture();
    ASSERT_EQ(g.size(), 3);
    // The third sample's dt spans its own frame plus the whole pause: 16 + 125 * 16 = 2016 ms.
    EXPECT_EQ(g.getPoint(2).getParameter("dt"), 16 + 125 * 16);

    // Logs the time since play of each frame that sends a position. Each sample sends in the frame
    // that plays it, so playedAt holds one entry per sample.
    page->play();
    std::vector<uint64_t> playedAt;
    const uint64_t start = ofGetElapsedTimeMillis();
    for (int i = 0; i < 200 && page->isPlaying(); ++i) {
        if (!frame(*page).empty()) playedAt.push_back(ofGetElapsedTimeMillis() - start);
        clock.advance(16);
    }
    ASSERT_EQ(playedAt.size(), 3u);
    EXPECT_EQ(playedAt[1] - playedAt[0], 16u);
    // The gap before the third sample must be its dt of 2016 ms, and it may be late by less than
    // one 16 ms frame.
    EXPECT_GE(playedAt[2] - playedAt[1], 2016u);
    EXPECT_LT(playedAt[2] - playedAt[1], 2016u + 16u) << "no more than a frame late";
}

// A drag over the panel column leaves the position where it was. A left release there leaves the
// position in place, so the following frames keep sampling it. Right-button input does nothing,
// and only a left release inside the square clears the position.
TEST(GestureRecording, AReleaseOutsideTheSquareKeepsThePositionSampled) {
    HeldClock clock(1000);
    auto page = makePage();
    page->startRecording();
    glm::ivec2 in = pixel({0.5f, 0.5f});
    page->mouseDragged(in.x, in.y, 0);
    // With a panel column of 100 in a window 320 wide, the square ends at x = 220, so x = 300 lies
    // outside it.
    page->mouseDragged(300, 100, 0);  // over the panel column: no change
    page->mouseReleased(300, 100, 0);
    for (int i = 0; i < 3; ++i) {
        frame(*page);
        clock.advance(16);
    }
    // Three frames after the release outside the square give three samples at the same position.
    EXPECT_EQ(page->getCurrentGesture().size(), 3);
    page->mouseDragged(in.x, in.y, 2);  // right button: not a source
    page->mouseReleased(in.x, in.y, 2);
    EXPECT_NEAR(page->getPosition().x, 0.5f, 0.01f);
    page->mouseReleased(in.x, in.y, 0);
    EXPECT_EQ(page->getPosition(), glm::vec2(-1, -1));
}

// A single sample cannot make a gesture. Finishing stores nothing and leaves the name counter at
// 0, but the buffer keeps its one sample and recording turns off.
TEST(GestureRecording, AFinishWithOneSampleStoresNothingAndTurnsRecordingOff) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(1));
    EXPECT_TRUE(page->getGestureNames().empty());
    EXPECT_EQ(page->getNameCounter(), 0);
    EXPECT_FALSE(page->isRecording());
    EXPECT_EQ(page->getCurrentGesture().size(), 1);
    // The preview is drawn only for gestures that are stored.
    EXPECT_TRUE(page->getPreviewLine().empty());
}

// Every call to finishRecording stores the current buffer under the next name, even without a new
// start. Names are padded to two digits and grow past them: 0 gives "00", 9 gives "09" and 100
// gives "100".
TEST(GestureRecording, NamesRunFrom00To99Then100AndEachFinishStoresAgain) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(2));
    // Finishing again without a new start stores the buffer once more.
    for (int i = 1; i <= 100; ++i)
        page->finishRecording();
    const std::vector<std::string>& names = page->getGestureNames();
    ASSERT_EQ(names.size(), 101u);
    for (auto [index, name] :
         {std::pair{0, "00"}, {1, "01"}, {9, "09"}, {10, "10"}, {99, "99"}, {100, "100"}})
        EXPECT_EQ(names[std::size_t(index)], name);
    // List labels put "gesture " in front of the stored name.
    EXPECT_EQ(listLabels(*page)[10], "gesture 10");
    // Each store selects the entry it adds, which is the last one, so the index ends at 100.
    EXPECT_EQ(page->getCurrentIndex(), 100);
}

TEST(GestureRecording, SamplesOrderByWholeMillisecondsStablyAndStartAtTheFirstWholeTime) {
    Gesture g;
    struct Sample {
        float t, x;
    };
    for (Sample s : {Sample{1235.2f, 0.1f}, Sample{1234.7f, 0.2f}, Sample{1234.1f, 0.3f},
                     Sample{1300.0f, 0.4f}}) {
        Point p({s.x, 0.5f});
        p.setParameter("t", s.t);
        p.setParameter("dt", 1);
        g.append(p);
    }
    g.sortByTime();
    // 1234.7 and 1234.1 are both 1234 and keep their order.
    std::vector<float> xs, ts, lineXs;
    for (int i = 0; i < g.size(); ++i) {
        xs.push_back(g.getPoint(i).position.x);
        ts.push_back(g.getPoint(i).getParameter("t"));
        lineXs.push_back(g.polyline()[std::size_t(i)].x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0.2f, 0.3f, 0.1f, 0.4f}));
    // The polyline is rebuilt in the sorted order, not left in the order the samples were
    // appended.
    EXPECT_EQ(lineXs, xs);
    ASSERT_EQ(ts.size(), 4u);
    EXPECT_NEAR(ts[0], 0.7f, 1e-3);
    EXPECT_NEAR(ts[1], 0.1f, 1e-3);
    EXPECT_NEAR(ts[2], 1.2f, 1e-3);
    EXPECT_EQ(ts[3], 66.0f);
    // Only the times change; every dt stays as it was appended.
    EXPECT_EQ(g.getPoint(3).getParameter("dt"), 1) << "dt stays";
}

TEST(GestureRecording, AFinishedRecordingIsTheCurrentGestureAndDeleteTakesIt) {
    // Before, the name stayed with the gesture selected before the
    // recording: the page showed the new one and "Delete" took the old.
    struct Case {
        // A label for the case that SCOPED_TRACE shows when an expectation fails.
        const char* what;
        // When set, a two-sample "00" is recorded and selected first, so the five-sample recording
        // becomes "01".
        bool recordFirst;
        std::vector<std::string> left;
        std::string selectedAfter;
    };
    const Case cases[] = {
        {"00 selected, 01 recorded", true, {"00"}, "00"},
        {"a fresh page, 00 recorded", false, {}, "00"},
    };
    // Each case runs on its own page and clock. In both cases, deleting right after a recording
    // must take the recording itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldClock clock(1000);
        auto page = makePage();
        if (c.recordFirst) {
            record(*page, clock, line(2));
            page->selectGesture(0);
        }
        record(*page, clock, line(5));
        const std::string recorded = c.recordFirst ? "01" : "00";
        // Finishing makes the new gesture the current name, index and buffer.
        EXPECT_EQ(page->getCurrentName(), recorded);
        EXPECT_EQ(page->getCurrentIndex(), c.recordFirst ? 1 : 0);
        EXPECT_EQ(page->getCurrentGesture().size(), 5);
        page->deleteGesture();
        EXPECT_EQ(page->getGestureNames(), c.left);
        EXPECT_EQ(page->getGestures().count(recorded), 0u) << "the gesture shown is deleted";
        // With nothing left, the current name stays "00" but the buffer is empty, so the deleted
        // samples are gone.
        EXPECT_EQ(page->getCurrentName(), c.selectedAfter);
        if (c.left.empty())
            EXPECT_EQ(page->getCurrentGesture().size(), 0) << "it does not come back";
        else
            EXPECT_EQ(page->getCurrentGesture().size(), 2);
    }
}

// A recording must take a name that no stored gesture has. This covers a loaded name at the
// largest int and a second load whose names count lower than the first load's.
TEST(GestureRecording, ARecordingTakesAFreeNameAndNeverReplacesAStoredGesture) {
    // The counter stood at the largest int after loading "2147483647" and
    // named every recording so, replacing it; a second load counts from its
    // own names and could name a recording after one loaded before.
    struct Case {
        const char* what;
        // Each inner list is one loadJson call, applied in order.
        std::vector<std::vector<std::string>> loads;
        std::vector<std::string> recorded;
    };
    // In the third case the second load sets the counter from "02" to 3. "03" is already taken, so
    // the recordings become "04" and "05".
    const Case cases[] = {
        {"the largest int", {{"2147483647"}}, {"00", "01"}},
        {"the largest int and 00", {{"2147483647", "00"}}, {"01", "02"}},
        {"a second load below the first", {{"00", "03"}, {"02"}}, {"04", "05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldClock clock(1000);
        auto page = makePage();
        for (const auto& names : c.loads)
            ASSERT_TRUE(page->loadJson(pageData(names)));
        // The saved gestures are taken as a snapshot, so every entry can be checked afterwards to
        // be unchanged.
        const ofJson before = page->saveJson()["gestures"];
        for (const std::string& name : c.recorded) {
            record(*page, clock, line(7));
            EXPECT_EQ(page->getCurrentName(), name);
            EXPECT_EQ(page->getGestures().at(name).size(), 7);
        }
        // Every gesture there before is there still, as it was.
        const ofJson after = page->saveJson()["gestures"];
        // Each recording adds exactly one entry and replaces none.
        ASSERT_EQ(after.size(), before.size() + c.recorded.size());
        for (const ofJson& entry : before)
            EXPECT_NE(std::find(after.begin(), after.end(), entry), after.end()) << entry["name"];
    }
}

// The page caps how many samples one recording takes, logs once when a recording reaches the cap,
// and still stores what it took.
TEST(GestureRecording, ARecordingStopsTakingSamplesAtItsBoundAndSaysSoOnce) {
    // 60 samples a second for 3600 seconds is 216000 samples.
    EXPECT_GE(GesturePage::defaultMaxRecordingSamples, 60 * 60 * 60) << "an hour at 60 fps";
    HeldClock clock(1000);
    auto page = makePage();
    EXPECT_EQ(page->getMaxRecordingSamples(), GesturePage::defaultMaxRecordingSamples);
    // With a bound of 5, a nine-position recording keeps its first five samples.
    page->setMaxRecordingSamples(5);
    for (int take = 0; take < 2; ++take) {
        SCOPED_TRACE(take);
        // A new capture per take checks that every recording logs the bound once, not only the
        // first.
        LogCapture log;
        record(*page, clock, line(9));
        EXPECT_EQ(page->getCurrentGesture().size(), 5);
        ASSERT_EQ(log.lines().size(), 1u) << "once per recording";
        EXPECT_NE(log.lines()[0].find("bound of 5 samples"), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"00", "01"}));
    EXPECT_EQ(page->getGestures().at("01").size(), 5) << "what it holds is stored";
    // A bound below 2 is raised to 2, the fewest samples that finishing will store.
    page->setMaxRecordingSamples(0);
    EXPECT_EQ(page->getMaxRecordingSamples(), 2) << "a recording must be able to store";
}

// Storing, selecting and playing share one set of samples. Changing the buffer must copy it first,
// so the stored gesture stays as it was.
TEST(GestureRecording, StoredSelectedAndPlayedGesturesShareTheirSamplesUntilOneChanges) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(6));
    const Gesture& stored = page->getGestures().at("00");
    EXPECT_TRUE(page->getCurrentGesture().sharesSamplesWith(stored)) << "stored without a copy";
    page->play();
    EXPECT_TRUE(page->getPlaybackGesture().sharesSamplesWith(stored)) << "played without a copy";
    page->stop();

    // Sampling into the buffer while it is the stored gesture (recording
    // left on while selecting) changes the buffer only.
    record(*page, clock, line(3));
    page->selectGesture(0);
    EXPECT_TRUE(page->getCurrentGesture().sharesSamplesWith(page->getGestures().at("00")));
    // The record address at 1 turns recording on without finishing anything.
    page->setControl("transport/record", 1);
    page->selectGesture(0);  // the buffer is "00" again, recording on
    // Sampling a position appends to the buffer while it still shares its samples with "00". The
    // buffer grows to 7 samples and "00" keeps 6.
    page->setControl("control/x", 0.5f);
    page->setControl("control/y", 0.5f);
    frame(*page);
    EXPECT_EQ(page->getCurrentGesture().size(), 7);
    EXPECT_EQ(page->getGestures().at("00").size(), 6) << "a copy behaves as one";
    EXPECT_FALSE(page->getCurrentGesture().sharesSamplesWith(page->getGestures().at("00")));
    // The record address at 0 finishes the recording and stores the seven-sample buffer under the
    // next free name, "02".
    page->setControl("transport/record", 0);
    EXPECT_EQ(page->getGestures().at("00").size(), 6);
    EXPECT_EQ(page->getGestures().at("02").size(), 7);
}

// Storing under a name already listed replaces its samples in place and adds no list entry.
TEST(GestureRecording, StoringUnderAListedNameReplacesItAndKeepsOneEntry) {
    auto page = makePage();
    Gesture a, b;
    a.append(Point({0.1f, 0.1f}));
    b.append(Point({0.2f, 0.2f}));
    b.append(Point({0.3f, 0.3f}));
    // "07" gets one sample and "08" one; storing b under "07" leaves "07" with two samples and the
    // list at two entries.
    page->storeGesture(a, "07");
    page->storeGesture(a, "08");
    page->storeGesture(b, "07");
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"07", "08"}));
    EXPECT_EQ(listLabels(*page), (std::vector<std::string>{"gesture 07", "gesture 08"}));
    EXPECT_EQ(page->getGestures().at("07").size(), 2);
    // The selection goes to the last list entry, even though the replaced "07" is the first one.
    EXPECT_EQ(page->getCurrentIndex(), 1) << "the last entry, also after a replacement";
}

// --- Playback -----------------------------------------------------------

TEST(GesturePlayback, LoopingLeavesOneUpdateWithoutPositionOrOutputBetweenRuns) {
    // Plays a two-sample gesture with Loop on. After each run comes one frame with no position and
    // no output, and then the run starts again.
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, {{0.2f, 0.2f}, {0.4f, 0.4f}});
    openFolders(*page);
    click(page->getPanel()->getToggle("Loop"));
    ASSERT_TRUE(page->isLooping());
    // The play address starts playback whatever its value, 0 included.
    page->setControl("transport/play", 0);
    std::vector<std::string> seen;
    for (int i = 0; i < 7; ++i) {
        std::vector<ValueMessage> out = frame(*page);
        // The first message carries x, and its first three characters are enough to tell 0.2 from
        // 0.4. "-" marks a frame that sent nothing.
        seen.push_back(out.empty() ? "-" : std::to_string(out[0].value).substr(0, 3));
        clock.advance(16);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0.2", "0.4", "-", "0.2", "0.4", "-", "0.2"}));
    // Turning Loop off lets the current run reach its end, and the page stops within the three
    // frames that follow.
    click(page->getPanel()->getToggle("Loop"));
    frame(*page);
    frame(*page);
    frame(*page);
    EXPECT_FALSE(page->isPlaying());
}

TEST(GesturePlayback, EverySampleFallenDueIsPlayedInOrderSoTheLengthHoldsAtAnyFrameRate) {
    // Before, at most one sample played per update and each waited its
    // "dt" from the update that played the one before it: at 30 frames a
    // second a recording made at 60 played twice as long.
    struct Case {
        // A label for the case that SCOPED_TRACE shows when an expectation fails.
        const char* what;
        // Frame lengths used in turn during playback; the index wraps with i % size.
        std::vector<uint64_t> frames;  // played frame lengths, repeated
        // The most samples a single update may play. The 30 fps and 10 fps cases allow about one
        // more than the frame holds of 16 to 17 ms samples, and the 500 ms stall allows about 31.
        std::size_t mostPerUpdate;
    };
    const Case cases[] = {
        {"60 fps", {16, 17, 17}, 1},
        {"30 fps", {33, 34, 33}, 3},
        {"10 fps", {100}, 7},
        {"60 fps with a stall of half a second", {16, 17, 17, 500, 17, 16, 17}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldClock clock(1000);
        auto page = makePage();
        // 90 samples recorded at 60 frames a second: 1.5 s.
        page->startRecording();
        for (int i = 0; i < 90; ++i) {
            page->setControl("control/x", 0.01f * float(i));
            page->setControl("control/y", 0.5f);
            frame(*page);
            clock.advance(i % 3 == 2 ? 16 : 17);
        }
        page->finishRecording();
        const Gesture& g = page->getCurrentGesture();
        // The recorded length is the time of the last of the 90 samples, about 1500 ms.
        const double length = g.time(89);
        page->play();
        const uint64_t start = ofGetElapsedTimeMillis();
        uint64_t last = 0;
        std::size_t played = 0, most = 0;
        for (int i = 0; i < 1000 && page->isPlaying(); ++i) {
            frame(*page);
            const std::size_t now = page->getPlayedLine().size();
            // Takes the time at which the played path first holds all 90 samples, that is, when
            // the last sample played.
            if (now == 90 && played < 90) last = ofGetElapsedTimeMillis() - start;
            // The per-update count is the growth of the played path. min keeps the unsigned
            // subtraction from wrapping when the path is emptied at the stop.
            most = std::max(most, now - std::min(now, played));
            played = now;
            if (played == 90) {
                // In order: the played path is the gesture's own line.
                const auto& path = page->getPlayedLine().getVertices();
                EXPECT_TRUE(
                    std::equal(path.begin(), path.end(), g.polyline().getVertices().begin()));
                EXPECT_EQ(page->getPosition(), g.position(89));
            }
            clock.advance(c.frames[std::size_t(i) % c.frames.size()]);
        }
        // After the stop the played path is empty, so the last value read is 0.
        EXPECT_EQ(played, 0u) << "stopped: the played path is emptied";
        EXPECT_FALSE(page->isPlaying());
        const double frameLength = double(*std::max_element(c.frames.begin(), c.frames.end()));
        // The end must fall within one of the longest frames of the recorded length, on either
        // side.
        EXPECT_GE(double(last), length - frameLength) << "not shorter by more than a frame";
        EXPECT_LE(double(last), length + frameLength) << "not longer by more than a frame";
        EXPECT_LE(most, c.mostPerUpdate);
        // At the recording rate each update plays exactly one sample, as it was recorded.
        if (c.mostPerUpdate == 1) EXPECT_EQ(most, 1u) << "one sample an update, as recorded";
    }
}

// Two samples due at once play in the same update, and only the position after the last of them is
// sent.
TEST(GesturePlayback, SamplesWithoutAPauseBetweenThemPlayInOneUpdateAndTheLastIsSent) {
    HeldClock clock(1000);
    auto page = makePage();
    Gesture g;
    // Per the expectations below, the first two samples are due at once and the last two at 40 ms.
    g.append({0.1f, 0.1f}, 0, 0);
    g.append({0.2f, 0.2f}, 0, 0);
    g.append({0.3f, 0.3f}, 40, 40);
    g.append({0.4f, 0.4f}, 40, 0);
    page->storeGesture(g, "00");
    page->selectGesture(0);
    page->play();
    std::vector<ValueMessage> out = frame(*page);
    EXPECT_EQ(page->getPlayedLine().size(), 2u);
    // The two messages are x and y of where the position stands after both samples, so x is 0.2
    // and not 0.1.
    ASSERT_EQ(out.size(), 2u) << "one place per update: where the position stands";
    EXPECT_FLOAT_EQ(out[0].value, 0.2f);
    clock.advance(16);
    EXPECT_TRUE(frame(*page).empty()) << "the third is due at 40 ms";
    clock.advance(16);
    frame(*page);
    // At 32 ms the next frame is due at 48. The sample due at 40 lies 8 ms from each, so it waits.
    EXPECT_EQ(page->getPlayedLine().size(), 2u) << "at 32 ms, half a frame early: not yet";
    clock.advance(2);
    out = frame(*page);
    // At 34 ms the sample is 6 ms away, against 10 ms to the next frame at 50, so it plays now
    // together with the fourth sample.
    EXPECT_EQ(page->getPlayedLine().size(), 4u) << "at 34 ms, nearer 40 than the next frame";
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].value, 0.4f);
}

// Playing at 17, 17, 16 against samples recorded at 16, 17, 17 puts each sample a millisecond
// before or after a frame. The run must not grow by one frame per sample.
TEST(GesturePlayback, FrameJitterAtTheRecordingRateDoesNotStretchThePlayback) {
    HeldClock clock(1000);
    auto page = makePage();
    // 60 frames a second recorded as 16, 17, 17 ms and played as 17, 17, 16:
    // each sample is due a millisecond before or after a frame.
    const uint64_t recorded[] = {16, 17, 17};
    const uint64_t played[] = {17, 17, 16};
    page->startRecording();
    for (int i = 0; i < 120; ++i) {
        page->setControl("control/x", 0.005f * float(i));
        page->setControl("control/y", 0.5f);
        frame(*page);
        clock.advance(recorded[i % 3]);
    }
    page->finishRecording();
    // The recorded length is the time of the 120th sample.
    const float length = page->getCurrentGesture().getPoint(119).getParameter("t");
    page->play();
    uint64_t first = 0, last = 0;
    for (int i = 0; i < 400 && page->isPlaying(); ++i) {
        if (!frame(*page).empty()) {
            // The first and last frames that send output mark the start and end of the run as
            // heard.
            if (!first) first = ofGetElapsedTimeMillis();
            last = ofGetElapsedTimeMillis();
        }
        clock.advance(played[i % 3]);
    }
    EXPECT_GE(double(last - first), double(length));
    // The run may end at most one 17 ms frame after the recorded length.
    EXPECT_LE(double(last - first), double(length) + 17) << "no more than a frame longer";
}

// Selecting another gesture during playback leaves the run alone. Recording switched on during
// playback takes no samples until the run ends.
TEST(GesturePlayback, WhilePlayingNoSamplesAreTakenAndSelectingLeavesTheRunAlone) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(3));
    record(*page, clock, line(6));
    page->selectGesture(0);
    page->play();
    // Recording is turned on while the three-sample gesture plays.
    page->startRecording();
    frame(*page);
    // Selecting the six-sample gesture changes the buffer but not the run.
    page->selectGesture(1);
    for (int i = 0; i < 3; ++i) {
        frame(*page);
        clock.advance(16);
    }
    // The run plays its own three samples, not the six of the new selection.
    EXPECT_EQ(page->getPlayedLine().size(), 3u) << "the run plays its own copy";
    EXPECT_EQ(page->getCurrentGesture().size(), 6);
    frame(*page);  // the end: stop
    EXPECT_FALSE(page->isPlaying());
    page->setControl("control/x", 0.5f);
    page->setControl("control/y", 0.5f);
    frame(*page);
    // The buffer held 6 samples; once playback stops, the next frame samples the position into it,
    // making 7.
    EXPECT_EQ(page->getCurrentGesture().size(), 7)
        << "recording stayed on: sampling resumes, into the buffer as it stands";
}

// play with no samples is a no-op, and stop clears the position even when nothing plays.
TEST(GesturePlayback, PlayWithAnEmptyBufferDoesNothingAndStopTakesThePositionAway) {
    HeldClock clock(1000);
    auto page = makePage();
    page->play();
    EXPECT_FALSE(page->isPlaying());
    page->setControl("control/x", 0.3f);
    page->setControl("control/y", 0.3f);
    // A position set through the control addresses is removed by stop, just as one set by playing.
    page->stop();
    EXPECT_EQ(page->getPosition(), glm::vec2(-1, -1));
}

// --- Stepping, deleting, scrubbing -----------------------------------

TEST(GestureSteps, NextWrapsToTheFirstAndPreviousToTheLast) {
    // Three loaded gestures: two steps forward reach "02", a third wraps to "00", and a step back
    // wraps to "02".
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"00", "01", "02"})));
    page->next();
    page->next();
    EXPECT_EQ(page->getCurrentName(), "02");
    page->next();
    EXPECT_EQ(page->getCurrentName(), "00");
    page->previous();
    EXPECT_EQ(page->getCurrentName(), "02");
    EXPECT_EQ(page->getCurrentIndex(), 2);
    // "02" is the third entry of pageData, which holds line(5), so it has five samples.
    EXPECT_EQ(page->getCurrentGesture().size(), 5);
}

// With no gestures the steps and the selection leave the index at -1 and the name empty.
TEST(GestureSteps, SteppingWithoutGesturesDoesNothing) {
    auto page = makePage();
    page->next();
    page->previous();
    page->random();
    page->selectGesture(0);
    EXPECT_EQ(page->getCurrentIndex(), -1);
    EXPECT_EQ(page->getCurrentName(), "");
}

// Reseeding with the same value replays the runtime's rand sequence. The picks match rand() % 5
// one for one, so each random() call takes exactly one value.
TEST(GestureSteps, RandomPicksTheRuntimesRandModuloTheCount) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"00", "01", "02", "03", "04"})));
    std::srand(7);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(std::rand() % 5);
    std::srand(7);
    std::vector<int> picked;
    for (int i = 0; i < 8; ++i) {
        page->random();
        picked.push_back(page->getCurrentIndex());
    }
    EXPECT_EQ(picked, expected);
}

// Deleting the selected entry selects the one before it, or the new first entry when the first is
// deleted. Deleting the only entry leaves index -1.
TEST(GestureSteps, DeletingSelectsTheNextToLastRemainingEntry) {
    struct Case {
        const char* what;
        std::vector<std::string> stored;
        // Index of the entry selected before deleting.
        int selected;
        std::vector<std::string> left;
        // Name expected to stay current after deleting. It keeps "00" in the last case, where
        // nothing is left.
        std::string nowSelected;
        // Expected current index after deleting, -1 when the list is empty.
        int index;
    };
    const Case cases[] = {
        {"01 of three", {"00", "01", "02"}, 1, {"00", "02"}, "00", 0},
        {"02 of four", {"00", "01", "02", "03"}, 2, {"00", "01", "03"}, "01", 1},
        {"one of two", {"00", "01"}, 0, {"01"}, "01", 0},
        {"the only one", {"00"}, 0, {}, "00", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData(c.stored)));
        page->selectGesture(c.selected);
        page->deleteGesture();
        EXPECT_EQ(page->getGestureNames(), c.left);
        EXPECT_EQ(int(page->getGestures().size()), int(c.left.size()));
        // The list widget and the gesture map shrink by one together with the name list.
        EXPECT_EQ(page->getGestureList()->getNumItems(), int(c.left.size()));
        EXPECT_EQ(page->getCurrentName(), c.nowSelected);
        EXPECT_EQ(page->getCurrentIndex(), c.index);
        if (c.left.empty()) {
            EXPECT_EQ(page->getCurrentGesture().size(), 0);
            EXPECT_TRUE(page->getPreviewLine().empty());
            // With nothing left, next finds nothing to step to.
            page->next();
            EXPECT_EQ(page->getCurrentIndex(), -1);
        } else {
            EXPECT_EQ(page->getCurrentGesture().size(),
                      page->getGestures().at(c.nowSelected).size());
        }
    }
}

// A scrub position from 0 to 1 picks a place along the 20-point preview. With no gesture it sets
// the position to (0, 0), which lies in the square and is sent.
TEST(GestureSteps, ScrubbingFollowsTheTwentyPointPreview) {
    HeldClock clock(1000);
    auto page = makePage();
    // The first frame shows the page, so the scrub is read from a shown page.
    frame(*page);
    page->scrub(0.5f);
    EXPECT_EQ(page->getPosition(), glm::vec2(0, 0)) << "before any gesture";
    std::vector<ValueMessage> out = frame(*page);
    ASSERT_EQ(out.size(), 2u) << "(0, 0) lies in the square and is sent";
    EXPECT_EQ(out[0].name, "/global/control/x");
    EXPECT_EQ(out[1].name, "/global/control/y");

    record(*page, clock, {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}});
    const ofPolyline& preview = page->getPreviewLine();
    ASSERT_EQ(preview.size(), 20u);
    page->scrub(0.5f);
    // Halfway along 20 points falls between the tenth and eleventh, indices 9 and 10, so the
    // position is their midpoint.
    glm::vec3 mid = (preview[9] + preview[10]) * 0.5f;
    EXPECT_NEAR(page->getPosition().x, mid.x, 1e-5);
    EXPECT_NEAR(page->getPosition().y, mid.y, 1e-5);
    // Scrubbing to 1 reaches the last point, (0.9, 0.8).
    page->scrub(1);
    EXPECT_NEAR(page->getPosition().y, 0.8f, 1e-5);
    page->scrub(1.5f);
    page->scrub(-0.1f);
    EXPECT_NEAR(page->getPosition().y, 0.8f, 1e-5) << "outside 0..1 nothing happens";
}

// --- Outputs ------------------------------------------------------------

TEST(GestureOutput, APositionIsSentOnlyInTheFrameItChangesToAPlaceInTheSquare) {
    // Sends x and y only in a frame where the position changed to a place inside the square, edges
    // included.
    auto page = makePage();
    // Returns a step that sets both coordinates. The step keeps a reference to the page pointer,
    // which outlives the steps array.
    auto place = [&](float x, float y) {
        return [&page, x, y] {
            page->setControl("control/x", x);
            page->setControl("control/y", y);
        };
    };
    const glm::ivec2 centre = pixel({0.5f, 0.5f});
    struct Step {
        const char* what;
        std::function<void()> act;
        bool sent;
    };
    const Step steps[] = {
        {"x alone: y is still -1", [&] { page->setControl("control/x", 0.5f); }, false},
        {"into the square", place(0.5f, 0.5f), true},
        {"unchanged", [] {}, false},
        {"the same place again", place(0.5f, 0.5f), false},
        {"y changes", place(0.5f, 0.6f), true},
        {"the corner, bounds included", place(1, 0), true},
        {"a release in the square", [&] { page->mouseReleased(centre.x, centre.y, 0); }, false},
        {"back to the corner", place(1, 0), true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        std::vector<ValueMessage> out = frame(*page);
        ASSERT_EQ(out.size(), s.sent ? 2u : 0u);
        if (!s.sent) continue;
        EXPECT_EQ(out[0].name, "/global/control/x");
        EXPECT_EQ(out[0].value, page->getPosition().x);
        EXPECT_EQ(out[1].name, "/global/control/y");
        EXPECT_EQ(out[1].value, page->getPosition().y);
    }
}

// y set through the control address is taken as given. The y slider and a MIDI mapping of it are
// inverted: a slider value of 0.2 gives a position y of 0.8.
TEST(GestureOutput, ControlYIsNotInvertedWhileSliderAndMidiMappingOfYAre) {
    auto page = makePage();
    page->setControl("control/y", 0.2f);
    EXPECT_FLOAT_EQ(page->getPosition().y, 0.2f);

    openFolders(*page);
    page->getPanel()->getSlider("y")->setValue(0.2, true);
    EXPECT_FLOAT_EQ(page->getPosition().y, 0.8f);

    page->setControl("control/y", 0.5f);
    // A MIDI entry maps the key "slider/y" to "1/7", which midiInput's channel 1 and control 7
    // reach below.
    ASSERT_TRUE(page->loadJson({{"midi", {{{"name", "slider/y"}, {"value", "1/7"}}}}}));
    page->midiInput("dev", 1, 7, 0.2f);
    EXPECT_FLOAT_EQ(page->getPosition().y, 0.8f);
    // MIDI moves the slider to the value sent, and the slider inverts it for the position.
    EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("y")->getValue(), 0.2);
    page->setControl("control/x", 3);
    EXPECT_EQ(page->getPosition().x, 1) << "clamped";
    // A control value that is not a number leaves the coordinate as it was.
    page->setControl("control/x", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(page->getPosition().x, 1) << "not a number is dropped";
    page->setControl("control/y", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(page->getPosition().y, 0.8f) << "not a number is dropped";
}

// The transport addresses that take no value act even when the value is not a number.
TEST(GestureOutput, TheTransportAddressesActOnNotANumberAsOnAnyValue) {
    // Before, not a number was dropped before the address was looked at.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HeldClock clock(1000);
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"00", "01", "02"})));
    struct Step {
        const char* address;
        std::function<bool()> acted;
    };
    // Steps run in order on one page, so next starts from "00" and previous returns from "01".
    const Step steps[] = {
        {"transport/play", [&] { return page->isPlaying(); }},
        {"transport/stop", [&] { return !page->isPlaying(); }},
        {"transport/next", [&] { return page->getCurrentName() == "01"; }},
        {"transport/previous", [&] { return page->getCurrentName() == "00"; }},
        {"transport/random", [&] { return page->getCurrentIndex() >= 0; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.address);
        page->setControl(s.address, nan);
        EXPECT_TRUE(s.acted());
    }
    // Record and scrub want a number: not a number does nothing with them.
    page->setControl("transport/record", nan);
    EXPECT_FALSE(page->isRecording());
    page->setControl("control/x", 0.5f);
    page->setControl("control/y", 0.5f);
    // Scrub needs a place from 0 to 1; not a number leaves the position at (0.5, 0.5).
    page->setControl("transport/scrub", nan);
    EXPECT_EQ(page->getPosition(), glm::vec2(0.5f, 0.5f));
}

// Record acts only on values that clamp to exactly 0 or 1. Play, stop and scrub act on any value
// they are given.
TEST(GestureOutput, TheTransportAddressesActWhateverTheirValueAndRecordOnlyAtZeroAndOne) {
    HeldClock clock(1000);
    auto page = makePage();
    // 0.5 is neither 0 nor 1, so recording stays off.
    page->setControl("transport/record", 0.5f);
    EXPECT_FALSE(page->isRecording());
    page->setControl("transport/record", 1);
    EXPECT_TRUE(page->isRecording());
    page->setControl("control/x", 0.1f);
    page->setControl("control/y", 0.1f);
    frame(*page);
    // The second sample comes 20 ms after the first, so the recording has two samples and can be
    // stored.
    clock.advance(20);
    page->setControl("control/x", 0.2f);
    frame(*page);
    page->setControl("transport/record", 0.5f);
    EXPECT_TRUE(page->isRecording());
    // -3 is clamped to 0, which finishes the recording and stores it as "00".
    page->setControl("transport/record", -3);  // clamped to 0: finishes
    EXPECT_FALSE(page->isRecording());
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"00"}));
    // The address changes the page state but leaves the Record toggle unticked.
    EXPECT_FALSE(page->getPanel()->getToggle("Record")->getChecked()) << "no widget changes";

    page->setControl("transport/play", 0.3f);
    EXPECT_TRUE(page->isPlaying());
    page->setControl("transport/stop", 0);
    EXPECT_FALSE(page->isPlaying());
    // Scrubbing to 1 reaches the last sample, whose x is 0.2.
    page->setControl("transport/scrub", 1);
    EXPECT_NEAR(page->getPosition().x, 0.2f, 1e-5);
    // Addresses with an unknown part, with no part at all, or empty are ignored, so recording
    // stays off.
    for (const char* ignored : {"transport", "transport/rewind", "control/z", "record/1", ""})
        page->setControl(ignored, 1);
    EXPECT_FALSE(page->isRecording());
}

// --- Panel, list and MIDI -----------------------------------------------

TEST(GesturePanel, ItemsFoldersAndLooksAreThoseOfTheTable) {
    // The panel's items, folders, sliders and looks as the page sets them up, checked against
    // fixed values.
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    EXPECT_EQ(panel.getHeader()->getLabel(), "gesture/1");
    // Top-level panel items in order, each as itemNames renders it; the two "|" entries are
    // separators.
    EXPECT_EQ(itemNames(panel.getItems()),
              (std::vector<std::string>{"Control|Control", "Transport|Transport", "|",
                                        "Delete gesture|Delete", "|"}));
    EXPECT_EQ(
        itemNames(page->getControlFolder()->getItems()),
        (std::vector<std::string>{
            "x|x", "y|y", "MIDI learn|Learn", "Clear MIDI mappings|Clear mappings",
            "MIDI feedback|midiFeedback", "Pickup|midiPickup", "Relative 1|midiRelative1",
            "Relative 2|midiRelative2", "Step|midiStep", "Feedback out: none|midiFeedbackOutput"}));
    EXPECT_EQ(
        itemNames(page->getTransportFolder()->getItems()),
        (std::vector<std::string>{"Record|Record", "Play|Play", "Loop|Loop", "Stop|Stop",
                                  "Next|Next", "Previous|Previous", "Random|Random", "Scrub|Scrub",
                                  "Speed|Speed", "Forward|Forward", "Reverse|Reverse",
                                  "Ping-pong|Ping-pong", "Quantise|Quantise"}));
    // Both folders start closed, which is why openFolders is needed before clicking inside them.
    EXPECT_FALSE(page->getControlFolder()->getIsExpanded());
    EXPECT_FALSE(page->getTransportFolder()->getIsExpanded());
    // The x, y and Scrub sliders start at 0 and show two decimals.
    for (const char* slider : {"x", "y", "Scrub"}) {
        EXPECT_EQ(panel.getSlider(slider)->getValue(), 0) << slider;
        EXPECT_EQ(panel.getSlider(slider)->getPrecision(), 2) << slider;
    }
    ofxDatGuiToggle* record = panel.getToggle("Record");
    EXPECT_TRUE(record->getStripeVisible());
    EXPECT_EQ(record->getStripeColor(), ofColor(125, 30, 30));
    for (ofxDatGuiComponent* item : {static_cast<ofxDatGuiComponent*>(page->getControlFolder()),
                                     static_cast<ofxDatGuiComponent*>(page->getTransportFolder()),
                                     static_cast<ofxDatGuiComponent*>(panel.getButton("Delete"))}) {
        // The two folders and the Delete button share one border colour and have no border width.
        EXPECT_EQ(item->getBorderColor(), ofColor(240, 255)) << item->getName();
        EXPECT_EQ(item->getBorderWidth(), 0);
    }
    // Made hidden, the page hides its panel and list until a shown frame.
    EXPECT_FALSE(panel.getVisible());
    EXPECT_EQ(page->getGestureList()->getName(), "Gestures");
    EXPECT_FALSE(page->getGestureList()->getVisible());
    // Positions go out on the multi-value queue only, which is the queue that frame() reads.
    EXPECT_TRUE(page->getSendsMultiValues());
    EXPECT_FALSE(page->getSendsValues());
    EXPECT_FALSE(page->getSendsStrings());
    EXPECT_TRUE(page->getAlwaysReceiveMouse());

    frame(*page);
    EXPECT_TRUE(panel.getVisible() && panel.getEnabled());
    EXPECT_TRUE(page->getGestureList()->getVisible());
    // A hidden frame hides the panel and disables the list.
    frame(*page, false);
    EXPECT_FALSE(panel.getVisible() || page->getGestureList()->getEnabled());
}

// The list sits one pixel right of the panel's left edge and starts at the panel's bottom. It
// follows that edge when the panel grows or the window is resized.
TEST(GesturePanel, TheListStandsBelowThePanelAndFollowsItsLowerEdge) {
    // A panel column of 300 gives a list 299 wide and 300 high.
    auto page = makePage(300);
    frame(*page);
    ofxDatGuiScrollView* list = page->getGestureList();
    PagePanel& panel = *page->getPanel();
    EXPECT_EQ(list->getX(), panel.getX() + 1);
    EXPECT_EQ(list->getY(), panel.getHeight());
    EXPECT_EQ(list->getWidth(), 299);
    EXPECT_EQ(list->getHeight(), 300);
    const int closed = panel.getHeight();
    // Opening the transport folder makes the panel taller, and the list moves down with it.
    click(page->getTransportFolder());
    frame(*page);
    EXPECT_GT(panel.getHeight(), closed);
    EXPECT_EQ(list->getY(), panel.getHeight());

    page->resize(800, 600);
    // After the resize the panel stands at the right edge: 800 - 300 = 500.
    EXPECT_EQ(panel.getX(), 500);
    EXPECT_EQ(list->getX(), 501);
    EXPECT_EQ(list->getY(), panel.getHeight());
}

// Ticking Record with the mouse starts recording. Unticking it finishes and stores the gesture,
// which then appears in the list.
TEST(GesturePanel, RecordTickedAndUntickedByMouseStoresTheGestureAndListsIt) {
    HeldClock clock(1000);
    auto page = makePage();
    openFolders(*page);
    click(page->getPanel()->getToggle("Record"));
    EXPECT_TRUE(page->isRecording());
    for (glm::vec2 p : line(4)) {
        glm::ivec2 px = pixel(p);
        page->mouseDragged(px.x, px.y, 0);
        frame(*page);
        clock.advance(16);
    }
    click(page->getPanel()->getToggle("Record"));
    EXPECT_FALSE(page->isRecording());
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"00"}));
    EXPECT_EQ(listLabels(*page), (std::vector<std::string>{"gesture 00"}));
}

// A list click selects the gesture whether learn mode is on or off.
TEST(GesturePanel, AListClickSelectsTheGestureInAndOutOfLearnMode) {
    for (bool learning : {false, true}) {
        SCOPED_TRACE(learning ? "learning" : "not learning");
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData({"00", "01", "02", "03"})));
        openFolders(*page);
        if (learning) click(page->getPanel()->getToggle("Learn"));
        EXPECT_EQ(page->controlLearn, learning);
        // The fourth list item is "03", which holds line(6), so the buffer must have six samples.
        ofxDatGuiButton* item = page->getGestureList()->get(3);
        ASSERT_NE(item, nullptr);
        click(item);
        EXPECT_EQ(page->getCurrentName(), "03");
        EXPECT_EQ(page->getCurrentIndex(), 3);
        EXPECT_EQ(page->getCurrentGesture().size(), 6);
    }
}

// In learn mode a click on a control picks it instead of acting. The next MIDI control that
// arrives maps to it, and the mapping then drives the control once learn mode ends.
TEST(GesturePanel, InLearnModeAControlIsChosenAndItsMidiControlThenDrivesIt) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(3));
    openFolders(*page);
    PagePanel& panel = *page->getPanel();
    click(panel.getToggle("Learn"));
    click(panel.getButton("Play"));
    EXPECT_FALSE(page->isPlaying());
    EXPECT_EQ(page->selectedControl, "button/Play");
    // The first MIDI input after the pick maps channel 16, control 20 to the picked button and
    // shows the mapping in its label.
    page->midiInput("dev", 16, 20, 0.1f);
    EXPECT_EQ(page->getMidiMappings().at("button/Play"), "16/20");
    EXPECT_EQ(panel.getButton("Play")->getShownLabel(), "Play (ch16/cc20)");

    struct Pick {
        ofxDatGuiComponent* widget;
        const char* key;
    };
    // Each click only moves the pick, so the toggles stay unticked and record and loop stay off.
    for (Pick p : {Pick{panel.getToggle("Record"), "toggle/Record"},
                   Pick{panel.getToggle("Loop"), "toggle/Loop"},
                   Pick{panel.getButton("Random"), "button/Random"}}) {
        click(p.widget);
        EXPECT_EQ(page->selectedControl, p.key);
    }
    EXPECT_FALSE(panel.getToggle("Record")->getChecked());
    EXPECT_FALSE(panel.getToggle("Loop")->getChecked());
    EXPECT_FALSE(page->isRecording());
    EXPECT_FALSE(page->isLooping());
    // In learn mode the slider moves but the position does not change.
    page->getPanel()->getSlider("x")->setValue(0.4, true);
    EXPECT_EQ(page->selectedControl, "slider/x");
    EXPECT_EQ(page->getPosition(), glm::vec2(-1, -1)) << "the slider moves, the position does not";

    // Leaving the screen ends learn mode and unticks its toggle.
    frame(*page, false);
    EXPECT_FALSE(page->controlLearn);
    EXPECT_FALSE(panel.getToggle("Learn")->getChecked());
    // Learn mode ends but the pick stays.
    EXPECT_EQ(page->selectedControl, "slider/x");
    frame(*page);
    // A value of 0.7 does not press the mapped button, while 0.75 does.
    page->midiInput("dev", 16, 20, 0.7f);
    EXPECT_FALSE(page->isPlaying());
    page->midiInput("dev", 16, 20, 0.75f);
    EXPECT_TRUE(page->isPlaying());
    // Channel 17 is beyond the 16 MIDI channels.
    page->midiInput("dev", 17, 20, 1);  // beyond channel 16
    // Clearing removes every mapping and takes the mapping suffix off the labels.
    click(panel.getButton("Clear mappings"));
    EXPECT_TRUE(page->getMidiMappings().empty());
    EXPECT_EQ(panel.getButton("Play")->getShownLabel(), "Play");
}

// MIDI sets mapped toggles and what they control without sending the toggles' events.
TEST(GesturePanel, MappedTogglesFollowTheValueWithoutEvents) {
    HeldClock clock(1000);
    auto page = makePage();
    ASSERT_TRUE(page->loadJson({{"midi",
                                 {{{"name", "toggle/Loop"}, {"value", "1/1"}},
                                  {{"name", "toggle/Record"}, {"value", "1/2"}},
                                  {{"name", "toggle"}, {"value", "1/3"}},
                                  {{"name", "slider/Scrub"}, {"value", "1/4"}}}}}));
    PagePanel& panel = *page->getPanel();
    EXPECT_EQ(panel.getToggle("Loop")->getShownLabel(), "Loop (ch1/cc1)");
    // 0.8 ticks Loop and turns looping on; 0.3 turns both off again.
    page->midiInput("dev", 1, 1, 0.8f);
    EXPECT_TRUE(panel.getToggle("Loop")->getChecked());
    EXPECT_TRUE(page->isLooping());
    page->midiInput("dev", 1, 1, 0.3f);
    EXPECT_FALSE(page->isLooping());

    // The Record mapping starts recording at 0.9 and finishes it at 0.5.
    page->midiInput("dev", 1, 2, 0.9f);
    EXPECT_TRUE(page->isRecording());
    for (glm::vec2 p : line(3)) {
        page->setControl("control/x", p.x);
        page->setControl("control/y", p.y);
        frame(*page);
        clock.advance(16);
    }
    page->midiInput("dev", 1, 2, 0.5f);
    EXPECT_FALSE(page->isRecording());
    // A second low value with no recording under way stores the buffer again as the next name.
    page->midiInput("dev", 1, 2, 0.5f);  // no recording under way: stored again
    // The load counted no names: the counter stood at 1.
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"01", "02"}));
    page->midiInput("dev", 1, 3, 1);  // a bare kind names nothing
    page->midiInput("dev", 1, 4, 0.5f);
    EXPECT_DOUBLE_EQ(panel.getSlider("Scrub")->getValue(), 0.5);
    EXPECT_GE(page->getPosition().x, 0);
    // The bare key is saved back as loaded, so the list still has four entries.
    EXPECT_EQ(page->saveJson()["midi"].size(), 4u) << "a bare kind is kept as it was loaded";
}

// --- Page data ----------------------------------------------------------

TEST(GesturePageData, LoadingSelectsTheFirstAndNamesTheNextRecordingAfterTheLargest) {
    // Loading selects the first loaded gesture and sets the name counter one above the largest
    // name read as a number.
    HeldClock clock(1000);
    struct Case {
        const char* what;
        ofJson data;
        // Name of the first recording after the load.
        std::string next;
        // Current name after the load; it is empty when nothing was loaded.
        std::string selected;
    };
    const Case cases[] = {
        {"00 to 04", pageData({"00", "01", "02", "03", "04"}), "05", "00"},
        {"no gestures", ofJson::object(), "01", ""},
        {"null gestures", {{"gestures", nullptr}}, "01", ""},
        {"07 and abc", pageData({"abc", "07"}), "08", "abc"},
        {" 12x", pageData({" 12x"}), "13", " 12x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(c.data));
        EXPECT_EQ(page->getCurrentName(), c.selected);
        record(*page, clock, line(2));
        EXPECT_EQ(page->getGestureNames().back(), c.next);
    }
}

// Saved data loads into a fresh page and saves out the same, transport mapping included.
TEST(GesturePageData, SavedDataLoadsIntoAFreshPageAndSavesTheSame) {
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, line(4));
    record(*page, clock, {{0.25f, 0.125f}, {0.5f, 0.75f}});
    // Loading only a MIDI mapping with null gestures keeps both recordings and adds the mapping.
    ASSERT_TRUE(page->loadJson(
        {{"midi", {{{"name", "button/Play"}, {"value", "1/7"}}}}, {"gestures", nullptr}}));
    ofJson saved = page->saveJson();
    ASSERT_EQ(saved["gestures"].size(), 2u);
    EXPECT_EQ(saved["gestures"][0]["name"], "00");
    // The second sample of "01" comes 16 ms after the first and keeps its recorded x and y.
    EXPECT_EQ(saved["gestures"][1]["data"][1],
              (ofJson{{"dtime", 16.0}, {"time", 16.0}, {"x", 0.5}, {"y", 0.75}}));
    // Times are saved as floating-point numbers even when they are whole.
    EXPECT_TRUE(saved["gestures"][1]["data"][1]["time"].is_number_float());

    auto copy = makePage();
    ASSERT_TRUE(copy->loadJson(saved));
    EXPECT_EQ(copy->saveJson().dump(), saved.dump());
    EXPECT_EQ(copy->getGestures().at("01").getLastTime(), 0) << "dt is not recomputed";
    EXPECT_EQ(copy->getPanel()->getButton("Play")->getShownLabel(), "Play (ch1/cc7)");

    auto empty = makePage();
    // A page with nothing on it saves an empty object.
    EXPECT_EQ(empty->saveJson(), ofJson::object());
    // A gesture with null data is taken and saved back as null.
    ASSERT_TRUE(empty->loadJson({{"gestures", {{{"name", "09"}, {"data", nullptr}}}}}));
    EXPECT_EQ(empty->saveJson()["gestures"][0]["data"], nullptr);
}

// Loading adds to the gestures on the page, in load order. The counter comes from the names of the
// latest load only: "02" gives 3.
TEST(GesturePageData, LoadingAddsToTheGesturesOnThePage) {
    HeldClock clock(1000);
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"00", "05"})));
    ASSERT_TRUE(page->loadJson(pageData({"02"})));
    EXPECT_EQ(page->getGestureNames(), (std::vector<std::string>{"00", "05", "02"}));
    EXPECT_EQ(page->getNameCounter(), 3) << "counted from the loaded names only";
}

// Any malformed part refuses the whole load. The saved form, selection, counter and list are the
// same as before the attempt.
TEST(GesturePageData, MalformedDataIsRefusedWholeAndLeavesThePageAsItWas) {
    // Appends one sample to the valid gesture "00", so only that sample makes the data bad.
    auto withSample = [](const ofJson& sample) {
        ofJson data = pageData({"00"});
        data["gestures"][0]["data"].push_back(sample);
        return data;
    };
    struct Case {
        const char* what;
        ofJson data;
    };
    const Case cases[] = {
        {"not an object", ofJson::array()},
        {"null", nullptr},
        {"gestures not an array", {{"gestures", {{"name", "00"}}}}},
        {"an entry that is not an object", {{"gestures", {7}}}},
        {"an entry without a name", {{"gestures", {{{"data", nullptr}}}}}},
        {"a name that is a number", {{"gestures", {{{"name", 3}}}}}},
        {"data that is an object", {{"gestures", {{{"name", "00"}, {"data", {{"time", 0}}}}}}}},
        {"a sample that is not an object", withSample(3)},
        {"a null sample", withSample(nullptr)},
        {"a sample without dtime", withSample({{"time", 1}, {"x", 0.1}, {"y", 0.1}})},
        {"a text x", withSample({{"time", 1}, {"dtime", 1}, {"x", "0.1"}, {"y", 0.1}})},
        {"a boolean y", withSample({{"time", 1}, {"dtime", 1}, {"x", 0.1}, {"y", true}})},
        {"a time beyond a float",
         withSample({{"time", 1e300}, {"dtime", 1}, {"x", 0.1}, {"y", 0.1}})},
        {"a midi element without value",
         {{"gestures", nullptr}, {"midi", {{{"name", "button/Play"}}}}}},
        // One gesture of a name is all the page holds: the others would be
        // lost on the next save.
        {"two gestures of one name", pageData({"00", "01", "00"})},
        {"a name of an entry before it, data null",
         {{"gestures", {{{"name", "07"}, {"data", nullptr}}, {{"name", "07"}}}}}},
        {"a speed that is text", {{"gestures", nullptr}, {"speed", "fast"}}},
        {"a null speed", {{"gestures", nullptr}, {"speed", nullptr}}},
        {"an unknown direction", {{"gestures", nullptr}, {"direction", "sideways"}}},
        {"a direction by number", {{"gestures", nullptr}, {"direction", 1}}},
        {"quantise as a number", {{"gestures", nullptr}, {"quantise", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        ofJson good = pageData({"03", "04"});
        good["midi"] = {{{"name", "button/Stop"}, {"value", "2/2"}}};
        // The page starts with two gestures and a mapping, so each case can show that none of them
        // is lost.
        ASSERT_TRUE(page->loadJson(good));
        page->selectGesture(1);
        const std::string before = page->saveJson().dump();
        EXPECT_FALSE(page->loadJson(c.data));
        EXPECT_EQ(page->saveJson().dump(), before);
        EXPECT_EQ(page->getCurrentName(), "04");
        // The counter 5 comes from the good load's largest name, "04".
        EXPECT_EQ(page->getNameCounter(), 5);
        EXPECT_EQ(page->getGestureList()->getNumItems(), 2);
    }
}

// --- Transport settings -------------------------------------------------

// Five samples 100 ms apart at x = 0.1, 0.2, ... 0.5, and the samples a
// page plays of it, one a frame of 100 ms, as their numbers.
ofJson fiveSamples() {
    // The samples lie 100 ms apart, so with 100 ms frames each frame plays one sample.
    return {{"gestures",
             {{{"name", "00"},
               {"data",
                gestureJson({{0.1f, 0.5f}, {0.2f, 0.5f}, {0.3f, 0.5f}, {0.4f, 0.5f}, {0.5f, 0.5f}},
                            100)}}}}};
}

// Maps x = 0.1 ... 0.5 back to the sample numbers 0 ... 4. For example, x = 0.3 gives round(3) - 1
// = 2.
int playedSample(const GesturePage& page) {
    return int(std::lround(page.getPosition().x * 10)) - 1;
}

// Changing direction during playback goes on from the sample the run stands at.
TEST(GestureTransportSettings, TurningTheDirectionWhilePlayingGoesOnFromTheSampleItStandsAt) {
    struct Case {
        const char* what;
        GestureDirection from;
        // Number of frames played before the turn.
        int frames;  // played before the turn
        GestureDirection to;
        std::vector<int> samples;  // all played, the turn included
    };
    // Reverse to forward plays 4, 3, 2 and then turns back at 2 to play 3 and 4.
    const Case cases[] = {
        {"forward to reverse",
         GestureDirection::forward,
         3,
         GestureDirection::reverse,
         {0, 1, 2, 1, 0}},
        {"reverse to forward",
         GestureDirection::reverse,
         3,
         GestureDirection::forward,
         {4, 3, 2, 3, 4}},
        {"forward to ping-pong",
         GestureDirection::forward,
         3,
         GestureDirection::pingPong,
         {0, 1, 2, 3, 4, 3, 2, 1, 0}},
        {"reverse to ping-pong: on the way back",
         GestureDirection::reverse,
         3,
         GestureDirection::pingPong,
         {4, 3, 2, 1, 0}},
        {"ping-pong on its way back to forward",
         GestureDirection::pingPong,
         7,
         GestureDirection::forward,
         {0, 1, 2, 3, 4, 3, 2, 3, 4}},
        {"ping-pong at its turn to reverse",
         GestureDirection::pingPong,
         5,
         GestureDirection::reverse,
         {0, 1, 2, 3, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldClock clock(1000);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(fiveSamples()));
        page->setDirection(c.from);
        page->play();
        std::vector<int> played;
        for (int i = 0; i < 20 && page->isPlaying(); ++i) {
            // The direction changes before the frame with the same index plays.
            if (i == c.frames) page->setDirection(c.to);
            frame(*page);
            // A stopped run or a missing position would give the number -11, so such frames are
            // skipped.
            if (page->isPlaying() && page->getPosition().x >= 0)
                played.push_back(playedSample(*page));
            clock.advance(100);
        }
        // Removes repeats of the same sample in a row, so the list shows only each change of
        // place.
        played.erase(std::unique(played.begin(), played.end()), played.end());
        EXPECT_EQ(played, c.samples);
    }
}

// The transport settings are set and shown by the panel items, by their MIDI mappings and by the
// control addresses.
TEST(GestureTransportSettings, TheItemsMidiAndControlAddressesSetThemAndShowThem) {
    auto page = makePage();
    openFolders(*page);
    PagePanel& panel = *page->getPanel();
    ofxDatGuiSlider* speed = panel.getSlider("Speed");
    ASSERT_NE(speed, nullptr);
    // The speed slider runs from 0.1 to 4 and starts at 1.
    EXPECT_EQ(speed->getMin(), 0.1);
    EXPECT_EQ(speed->getMax(), 4);
    EXPECT_EQ(speed->getValue(), 1);
    EXPECT_EQ(page->getTransport(), GestureTransport{});
    // Lists the ticked setting toggles, in item order, separated by spaces.
    auto ticked = [&] {
        std::string names;
        for (const char* name : {"Forward", "Reverse", "Ping-pong", "Quantise"})
            if (panel.getToggle(name)->getChecked())
                names += std::string(names.empty() ? "" : " ") + name;
        return names;
    };
    EXPECT_EQ(ticked(), "Forward");

    // One direction ticked at a time; the ticked one stays ticked.
    click(panel.getToggle("Reverse"));
    EXPECT_EQ(page->getTransport().direction, GestureDirection::reverse);
    EXPECT_EQ(ticked(), "Reverse");
    // Clicking the ticked direction leaves it ticked, so one direction is always ticked.
    click(panel.getToggle("Reverse"));
    EXPECT_EQ(ticked(), "Reverse");
    click(panel.getToggle("Quantise"));
    EXPECT_TRUE(page->getTransport().quantise);
    speed->setValue(2.5, true);
    EXPECT_EQ(page->getTransport().speed, 2.5);

    // Learned, they follow MIDI over their whole range.
    click(panel.getToggle("Learn"));
    // In learn mode the slider only picks the control; the speed stays 2.5 and the slider goes
    // back to it.
    speed->setValue(3, true);
    EXPECT_EQ(page->selectedControl, "slider/Speed");
    EXPECT_EQ(page->getTransport().speed, 2.5) << "picking moves nothing";
    EXPECT_EQ(speed->getValue(), 2.5);
    // Control 7 is mapped to the Speed slider and, after the next pick, control 8 to Ping-pong.
    page->midiInput("dev", 1, 7, 0.5f);
    click(panel.getToggle("Ping-pong"));
    EXPECT_EQ(page->selectedControl, "toggle/Ping-pong");
    EXPECT_EQ(ticked(), "Reverse Quantise") << "picking ticks nothing";
    page->midiInput("dev", 1, 8, 0);
    click(panel.getToggle("Learn"));
    struct Midi {
        int control;
        float value;
        double speed;
        GestureDirection direction;
    };
    const Midi midi[] = {
        {7, 0, 0.1, GestureDirection::reverse},      {7, 1, 4, GestureDirection::reverse},
        {7, 0.5f, 2.05, GestureDirection::reverse},  {8, 0.8f, 2.05, GestureDirection::pingPong},
        {8, 0.2f, 2.05, GestureDirection::pingPong},  // below the threshold: as it was
    };
    for (const Midi& m : midi) {
        SCOPED_TRACE(std::to_string(m.control) + " at " + std::to_string(m.value));
        page->midiInput("dev", 1, m.control, m.value);
        EXPECT_NEAR(page->getTransport().speed, m.speed, 1e-6);
        EXPECT_NEAR(speed->getValue(), m.speed, 0.005);
        EXPECT_EQ(page->getTransport().direction, m.direction);
    }
    EXPECT_EQ(ticked(), "Ping-pong Quantise");
    // The mapped value reads the speed back on the MIDI scale, so 2.05 is 0.5.
    EXPECT_NEAR(*page->mappedControlValue(ControlKey::slider("Speed")), 0.5f, 1e-6);

    // The addresses take the setting itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Address {
        const char* address;
        float value;
        GestureTransport after;
    };
    using D = GestureDirection;
    // Speed is clamped to 0.1 ... 4. Direction reads below 0.5 as forward, 0.5 up to below 1 as
    // reverse and 1 or more as ping-pong. Quantise acts only at 0 or 1. Not a number leaves speed
    // and direction unchanged.
    const Address addresses[] = {
        {"transport/speed", 0.5f, {0.5, D::pingPong, true}},
        {"transport/speed", 10, {4, D::pingPong, true}},
        {"transport/speed", 0, {0.1, D::pingPong, true}},
        {"transport/speed", nan, {0.1, D::pingPong, true}},
        {"transport/direction", 0.4f, {0.1, D::forward, true}},
        {"transport/direction", 0.6f, {0.1, D::reverse, true}},
        {"transport/direction", 7, {0.1, D::pingPong, true}},
        {"transport/direction", nan, {0.1, D::pingPong, true}},
        {"transport/direction", -3, {0.1, D::forward, true}},
        {"transport/quantise", 0.5f, {0.1, D::forward, true}},
        {"transport/quantise", 0, {0.1, D::forward, false}},
        {"transport/quantise", 1, {0.1, D::forward, true}},
    };
    for (const Address& a : addresses) {
        SCOPED_TRACE(std::string(a.address) + " " + std::to_string(a.value));
        page->setControl(a.address, a.value);
        EXPECT_EQ(page->getTransport().speed, a.after.speed);
        EXPECT_EQ(page->getTransport().direction, a.after.direction);
        EXPECT_EQ(page->getTransport().quantise, a.after.quantise);
    }
    EXPECT_EQ(ticked(), "Forward Quantise");
    // The slider and toggles show what the addresses set.
    EXPECT_EQ(speed->getValue(), 0.1);
}

// Transport settings are saved only when they differ from the defaults. Data without them brings
// the defaults back.
TEST(GestureTransportSettings, SavedOnlyWhenNotTheDefaultsAndDataWithoutThemGivesTheDefaults) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(fiveSamples()));
    const ofJson plain = page->saveJson();
    for (const char* key : {"speed", "direction", "quantise"})
        EXPECT_FALSE(plain.contains(key)) << key;

    page->setSpeed(0.3);
    page->setDirection(GestureDirection::pingPong);
    page->setQuantise(true);
    const ofJson saved = page->saveJson();
    // The speed is saved as the number 0.3, and the direction by its name.
    EXPECT_EQ(saved["speed"].dump(), "0.3");
    EXPECT_EQ(saved["direction"], "ping-pong");
    EXPECT_EQ(saved["quantise"], true);
    auto copy = makePage();
    ASSERT_TRUE(copy->loadJson(saved));
    EXPECT_EQ(copy->saveJson().dump(), saved.dump());
    EXPECT_EQ(copy->getPanel()->getSlider("Speed")->getValue(), 0.3);
    EXPECT_TRUE(copy->getPanel()->getToggle("Ping-pong")->getChecked());
    EXPECT_FALSE(copy->getPanel()->getToggle("Forward")->getChecked());

    // Data without the keys (a set saved before them, an undone step)
    // brings the defaults back.
    ASSERT_TRUE(copy->restoreJson(plain));
    EXPECT_EQ(copy->getTransport(), GestureTransport{});
    EXPECT_EQ(copy->saveJson().dump(), plain.dump());
    EXPECT_TRUE(copy->getPanel()->getToggle("Forward")->getChecked());

    // A speed out of range is taken at the nearer end.
    for (auto [given, taken] : {std::pair{9.0, 4.0}, std::pair{0.0, 0.1}, std::pair{-1.0, 0.1}}) {
        ASSERT_TRUE(copy->loadJson({{"speed", given}}));
        EXPECT_EQ(copy->getTransport().speed, taken) << given;
    }
}

// --- Drawing ------------------------------------------------------------

TEST(GestureDrawing, TheGestureInThePalettesFirstColourThePositionAndPlayedPathInDarkRed) {
    // Draws the gesture in the first palette colour and the position dot in a dark red on a white
    // square. The thumbnail shows the same on black.
    HeldClock clock(1000);
    auto page = makePage();
    record(*page, clock, {{0.1f, 0.5f}, {0.9f, 0.5f}});
    // The position is placed away from the gesture line, so the dot and the line can be told
    // apart.
    page->setControl("control/x", 0.5f);
    page->setControl("control/y", 0.8f);
    frame(*page);
    ofPixels px = renderToPixels(320, 240, [&] { page->draw(); });
    const glm::ivec2 onLine = pixel({0.3f, 0.5f});
    EXPECT_TRUE(colourNearby(px, onLine, ofColor(20, 120, 200)));
    const glm::ivec2 dot = pixel({0.5f, 0.8f});
    EXPECT_TRUE(colorNear(px.getColor(dot.x, dot.y), ofColor(100, 20, 20)));
    // A place in the square with neither line nor dot stays white.
    EXPECT_TRUE(colorNear(px.getColor(pixel({0.5f, 0.2f}).x, pixel({0.5f, 0.2f}).y), ofColor(255)));
    // Below the panel, the list's backdrop shows through.
    EXPECT_EQ(px.getColor(260, 230).r, 140) << "the list's backdrop below the panel";

    // In the 100 x 100 thumbnail, the position (0.5, 0.8) falls near (50, 80) and the line at y =
    // 0.5 near row 50.
    ofPixels thumb = renderToPixels(100, 100, [&] { page->drawThumbnail(0, 0, 100, 100, 4); });
    EXPECT_TRUE(colorNear(thumb.getColor(1, 1), ofColor(0)));
    EXPECT_TRUE(colorNear(thumb.getColor(50, 80), ofColor(100, 20, 20)));
    EXPECT_TRUE(colourNearby(thumb, {30, 50}, ofColor(20, 120, 200)));

    page->setPalette({});
    ofPixels plain = renderToPixels(320, 240, [&] { page->draw(); });
    // With an empty palette the gesture line is drawn dark.
    EXPECT_TRUE(darkNear(plain, onLine.x, onLine.y, 60)) << "black without a palette";
}

// The lines kept on the graphics card and appended to as the recording and
// the playback grow show, in the page view and in the grid tile, drawn into
// a frame buffer and into the window, the same pixels as mapping and sending
// both lines in full every frame, through recording, restarting a
// recording, finishing, playing, stopping, selecting, deleting, loading, a
// new window size, a wider line, and a recording and a playback of more
// than a hundred segments, shown in turn in the page and in the tile.
TEST(GestureDrawing, TheKeptLinesShowWhatDrawingThemInFullShowsThroughEditsAndViews) {
    // Two pages take the same steps. One draws from lines kept and appended to; the other, with
    // fullRedraw, sends both lines in full each frame. Any pixel difference after a step fails the
    // test.
    HeldClock clock(1000);
    auto kept = makePage();
    auto full = makePage();
    full->fullRedraw = true;
    const std::vector<TestGesturePage*> pages = {kept.get(), full.get()};

    // pageView draws the page and gridTile the thumbnail. wideLine draws the page with a line
    // width of 3.
    enum View { pageView, gridTile, wideLine };
    struct Step {
        const char* what;
        View view;
        std::function<void(TestGesturePage&)> act;
    };
    // Each page takes the same positions, one after the other.
    std::map<const TestGesturePage*, int> moves;
    auto move = [&moves](TestGesturePage& p) {
        // The angle grows 0.21 per move, and the point traces a curve inside the square: x from
        // 0.15 to 0.85, y from 0.2 to 0.8.
        const float a = float(moves[&p]++) * 0.21f;
        p.setControl("control/x", 0.5f + 0.35f * std::cos(a));
        p.setControl("control/y", 0.5f + 0.3f * std::sin(1.3f * a));
    };
    // A step that changes nothing, to check frames in which the kept lines must stay as they are.
    auto nothing = [](TestGesturePage&) {};
    std::vector<Step> steps = {
        {"nothing yet", pageView, nothing},
        {"recording starts", pageView,
         [&](TestGesturePage& p) {
             p.startRecording();
             move(p);
         }},
    };
    for (int i = 0; i < 6; ++i)
        steps.push_back({"recording in the page", pageView, move});
    for (int i = 0; i < 4; ++i)
        steps.push_back({"recording in the grid", gridTile, move});
    steps.push_back({"recording restarted without finishing", pageView, [&](TestGesturePage& p) {
                         p.startRecording();
                         move(p);
                     }});
    for (int i = 0; i < 5; ++i)
        steps.push_back({"recording again", i % 2 ? gridTile : pageView, move});
    steps.push_back({"finished", pageView, [](TestGesturePage& p) { p.finishRecording(); }});
    steps.push_back({"a second recording", pageView, [&](TestGesturePage& p) {
                         p.startRecording();
                         move(p);
                     }});
    // Longer than the first, so that selecting one after the other shows a
    // line both shorter and longer than the one drawn before.
    for (int i = 0; i < 9; ++i)
        steps.push_back({"recording the second", pageView, move});
    steps.push_back({"finished again", gridTile, [](TestGesturePage& p) { p.finishRecording(); }});
    steps.push_back({"the first selected and played", pageView, [](TestGesturePage& p) {
                         p.selectGesture(0);
                         p.play();
                     }});
    for (int i = 0; i < 5; ++i)
        steps.push_back({"playing", i < 2 ? pageView : gridTile, nothing});
    steps.push_back(
        {"played again from the start", pageView, [](TestGesturePage& p) { p.play(); }});
    steps.push_back({"playing on", pageView, nothing});
    steps.push_back({"stopped", gridTile, [](TestGesturePage& p) { p.stop(); }});
    steps.push_back({"a wider line", wideLine, nothing});
    steps.push_back({"the second selected", pageView, [](TestGesturePage& p) { p.next(); }});
    steps.push_back(
        {"a new window size", pageView, [](TestGesturePage& p) { p.resize(280, 200); }});
    steps.push_back({"deleted", pageView, [](TestGesturePage& p) { p.deleteGesture(); }});
    steps.push_back(
        {"loaded", gridTile, [](TestGesturePage& p) {
             ASSERT_TRUE(p.loadJson(
                 {{"gestures",
                   {{{"name", "07"},
                     {"data", gestureJson({{0.1f, 0.1f}, {0.8f, 0.3f}, {0.4f, 0.9f}})}}}}}));
         }});
    steps.push_back({"the loaded one shown", pageView, nothing});
    steps.push_back({"another palette", pageView, [](TestGesturePage& p) {
                         p.setPalette({ofColor(200, 30, 90), ofColor(0, 200, 0)});
                     }});
    steps.push_back({"another palette in the grid", gridTile, nothing});
    // Lines on the square's edges and beyond it fill pixels around the
    // square, which a copy of the square alone would lose.
    auto load = [](const char* name, std::vector<glm::vec2> path) {
        return [name, path](TestGesturePage& p) {
            ASSERT_TRUE(
                p.loadJson({{"gestures", {{{"name", name}, {"data", gestureJson(path)}}}}}));
            p.selectGesture(int(p.getGestureNames().size()) - 1);
        };
    };
    steps.push_back(
        {"a line along the edges", pageView, load("08", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})});
    steps.push_back({"the edges in the grid", gridTile, nothing});
    steps.push_back(
        {"a line beyond the square", pageView, load("09", {{-0.5f, 0.5f}, {1.5f, 0.4f}})});
    steps.push_back({"back inside", pageView, load("10", {{0.2f, 0.2f}, {0.7f, 0.6f}})});
    steps.push_back({"played, then recorded while it plays", pageView, [&](TestGesturePage& p) {
                         p.play();
                         p.startRecording();
                         move(p);
                     }});
    // The recording takes samples once the playback stopped.
    for (int i = 0; i < 6; ++i)
        steps.push_back({"recording after the playback", i % 3 ? pageView : gridTile, move});
    // A long recording and its playback, segment by segment in the page
    // and in the grid in turn, with frames in which nothing changes.
    for (int i = 0; i < 150; ++i)
        steps.push_back({"a long recording", i % 7 == 3 ? gridTile : pageView, move});
    for (int i = 0; i < 3; ++i)
        steps.push_back({"held still while recording", i == 1 ? gridTile : pageView, nothing});
    steps.push_back(
        {"the long one stored", pageView, [](TestGesturePage& p) { p.finishRecording(); }});
    for (int i = 0; i < 3; ++i)
        steps.push_back({"still", i == 1 ? gridTile : pageView, nothing});
    steps.push_back({"the long one played", pageView, [](TestGesturePage& p) { p.play(); }});
    for (int i = 0; i < 90; ++i)
        steps.push_back({"playing the long one", i % 9 == 4 ? gridTile : pageView, nothing});
    steps.push_back({"moved while it plays", pageView, move});
    steps.push_back({"recorded while it plays", pageView, [&](TestGesturePage& p) {
                         p.startRecording();
                         move(p);
                     }});
    for (int i = 0; i < 70; ++i)
        steps.push_back({"recording under the played line", i % 5 ? pageView : gridTile, move});
    steps.push_back({"a wider line while recording", wideLine, move});
    steps.push_back({"stored after the wider line", pageView, [](TestGesturePage& p) {
                         p.finishRecording();
                         p.selectGesture(0);
                     }});
    for (int i = 0; i < 2; ++i)
        steps.push_back({"another selected", i ? gridTile : pageView, nothing});

    // Each step acts on both pages and runs one frame on each. The page is shown unless the step
    // draws the tile.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (TestGesturePage* page : pages) {
            step.act(*page);
            frame(*page, step.view != gridTile);
        }
        // The clock moves once per step, after both pages, so both pages see the same times.
        clock.advance(16);
        // Renders into a 320 x 240 frame buffer. The line width is reset to 1 afterwards, so a
        // wide step does not carry over.
        auto show = [&](TestGesturePage& p) {
            return renderToPixels(320, 240, [&] {
                if (step.view == wideLine) ofSetLineWidth(3);
                if (step.view == gridTile)
                    p.drawThumbnail(10, 10, 90, 90, 6);
                else
                    p.draw();
                ofSetLineWidth(1);
            });
        };
        // An empty string from firstDifference means the two images match pixel for pixel.
        EXPECT_EQ(firstDifference(show(*kept), show(*full)), "");
        // The same into the window, which the program draws into: its rows
        // lie the other way up in memory from a frame buffer's.
        auto showInWindow = [&](TestGesturePage& p) {
            // The style is saved and restored, so the white colour and any wide line do not reach
            // the next draw.
            ofPushStyle();
            ofSetColor(255);
            // Paints the window white first, so what the previous step drew does not show through.
            ofDrawRectangle(0, 0, 320, 240);
            if (step.view == wideLine) ofSetLineWidth(3);
            if (step.view == gridTile)
                p.drawThumbnail(10, 10, 90, 90, 6);
            else
                p.draw();
            ofPopStyle();
            ofPixels window;
            // Reads back what was drawn into the window.
            ofReadWindowPixels(window);
            return window;
        };
        EXPECT_EQ(firstDifference(showInWindow(*kept), showInWindow(*full)), "") << "in the window";
    }
}
