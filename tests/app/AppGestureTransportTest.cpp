// The Gesture module's transport in the graph, with the clock held by the
// test: a gesture of known timing played at several speeds and in each
// direction reaches a connected module sample by sample, each within a
// frame of its due time; a stall does not lengthen the playback; with
// quantise a gesture chosen while one plays starts where the run ends, and
// a loop keeps its length from run to run.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Edge.h"
#include "GesturePage.h"
#include "ModuleNode.h"
#include "RecordingModule.h"

namespace {

GesturePage& gesturePage(ofApp& app) {
    return dynamic_cast<ModuleNode<GesturePage>&>(*app.graph.modules().at(0)).getPage();
}

// A gesture whose samples lie at the times given (ms from the first), at
// the x values given, all at y = 0.5.
ofJson samples(const std::vector<double>& times, const std::vector<double>& xs) {
    ofJson list = ofJson::array();
    for (std::size_t i = 0; i < times.size(); ++i)
        list.push_back({{"time", times[i]},
                        {"dtime", i == 0 ? 0.0 : times[i] - times[i - 1]},
                        {"x", xs[i]},
                        {"y", 0.5}});
    return list;
}

// A set of a Gesture module connected to a module that records what
// reaches it. One application serves a test's cases: each loads its
// gestures afresh.
struct Played {
    AppHarness h;
    RecordingModule* recorder = nullptr;

    Played() {
        if (!h.ok()) return;
        h.app->clearSet();
        h.app->addModule("gesture", 0.3f, 0.3f);
        auto module = std::make_unique<RecordingModule>("interpolate", 5, true, false, false);
        recorder = module.get();
        h.app->graph.addModule(std::move(module));
        h.app->graph.connect(edge("gesture/1", "interpolate/5"));
        h.frame();
    }

    // The page stopped and holding only these gestures (named "00", "01",
    // ...), the first selected, its transport at the defaults, not looping.
    void load(std::initializer_list<ofJson> gestures) {
        GesturePage& page = gesturePage(*h.app);
        page.stop();
        ofJson list = ofJson::array();
        int n = 0;
        for (const ofJson& gesture : gestures)
            list.push_back({{"name", GesturePage::gestureName(n++)}, {"data", gesture}});
        EXPECT_TRUE(page.restoreJson({{"gestures", list}}));
        page.getPanel()->getToggle("Loop")->setChecked(false, true);
        h.app->update();
    }

    void control(const std::string& address, float value) {
        h.app->graph.modules()[0]->controlInput(address, value);
    }
    // "transport/play", and the clock's origin: the next frame starts the
    // run.
    void play() {
        control("transport/play", 1);
        origin = double(ofGetElapsedTimeMillis());
    }

    struct Arrival {
        float x;
        double at;  // ms after the origin
    };
    // Steps frames of the lengths given (repeated) and collects each x that
    // reaches the recorder with the time of its frame, until the playback
    // stops or the clock passes untilMs after the origin. A frame of the
    // length stallMs stands in for the frame numbered stallFrame.
    std::vector<Arrival> run(const std::vector<uint64_t>& frames, double untilMs,
                             int stallFrame = -1, uint64_t stallMs = 0) {
        std::vector<Arrival> arrivals;
        recorder->controlCalls.clear();
        for (int i = 0; double(ofGetElapsedTimeMillis()) - origin <= untilMs; ++i) {
            // The frame's update and routing; what is drawn plays no part.
            h.app->update();
            for (const RecordingModule::ControlCall& call : recorder->controlCalls)
                if (call.address == "control/x")
                    arrivals.push_back({call.value, double(ofGetElapsedTimeMillis()) - origin});
            recorder->controlCalls.clear();
            if (!gesturePage(*h.app).isPlaying()) break;
            h.advance(i == stallFrame ? stallMs : frames[std::size_t(i) % frames.size()]);
        }
        return arrivals;
    }

    double origin = 0;
};

// 60 frames a second, as the program runs.
const std::vector<uint64_t> sixty = {16, 17, 17};

// Five samples with pauses of 100, 150, 50 and 200 ms.
const std::vector<double> fiveTimes = {0, 100, 250, 300, 500};
const std::vector<double> fiveXs = {0.1, 0.3, 0.5, 0.7, 0.9};

}  // namespace

TEST(GestureTransport, EachSampleArrivesWithinAFrameOfItsDueTimeAtEachSpeedAndDirection) {
    Played p;
    REQUIRE_APP(p.h);
    struct Case {
        const char* what;
        float speed;
        float direction;  // the control's value: 0 forward, 1 reverse, 2 ping-pong
        std::vector<int> order;
        std::vector<double> due;  // ms from the first sample
    };
    const Case cases[] = {
        {"forward at 1x", 1, 0, {0, 1, 2, 3, 4}, {0, 100, 250, 300, 500}},
        {"forward at 0.5x", 0.5f, 0, {0, 1, 2, 3, 4}, {0, 200, 500, 600, 1000}},
        {"forward at 2x", 2, 0, {0, 1, 2, 3, 4}, {0, 50, 125, 150, 250}},
        // Backwards each pause is the one recorded between the same two
        // samples: 200 first, then 50, 150 and 100.
        {"reverse at 1x", 1, 1, {4, 3, 2, 1, 0}, {0, 200, 250, 400, 500}},
        {"reverse at 0.5x", 0.5f, 1, {4, 3, 2, 1, 0}, {0, 400, 500, 800, 1000}},
        {"reverse at 2x", 2, 1, {4, 3, 2, 1, 0}, {0, 100, 125, 200, 250}},
        // There and back, the turning sample once.
        {"ping-pong at 1x",
         1,
         2,
         {0, 1, 2, 3, 4, 3, 2, 1, 0},
         {0, 100, 250, 300, 500, 700, 750, 900, 1000}},
        {"ping-pong at 2x",
         2,
         2,
         {0, 1, 2, 3, 4, 3, 2, 1, 0},
         {0, 50, 125, 150, 250, 350, 375, 450, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.load({samples(fiveTimes, fiveXs)});
        p.control("transport/speed", c.speed);
        p.control("transport/direction", c.direction);
        p.play();
        const std::vector<Played::Arrival> arrivals = p.run(sixty, 3000);
        EXPECT_FALSE(gesturePage(*p.h.app).isPlaying()) << "the run ends";
        ASSERT_EQ(arrivals.size(), c.order.size());
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            SCOPED_TRACE("place " + std::to_string(i));
            EXPECT_FLOAT_EQ(arrivals[i].x, float(fiveXs[std::size_t(c.order[i])]));
            // In the first frame at (or less than half a frame before) its
            // time: never later than the frame after it is due.
            EXPECT_NEAR(arrivals[i].at, c.due[i], 17.0);
        }
    }
}

TEST(GestureTransport, AStallOfAQuarterSecondMidPlaybackDoesNotLengthenTheWhole) {
    Played p;
    REQUIRE_APP(p.h);
    // Twenty samples 50 ms apart: 950 ms as recorded.
    std::vector<double> times, xs;
    for (int i = 0; i < 20; ++i) {
        times.push_back(50.0 * i);
        xs.push_back(0.025 + 0.045 * i);
    }
    struct Case {
        const char* what;
        float speed;
        float direction;
        double length;
    };
    const Case cases[] = {{"forward at 1x", 1, 0, 950},
                          {"reverse at 2x", 2, 1, 475},
                          {"ping-pong at 0.5x", 0.5f, 2, 3800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool stalled : {false, true}) {
            SCOPED_TRACE(stalled ? "with a stall" : "without a stall");
            p.load({samples(times, xs)});
            p.control("transport/speed", c.speed);
            p.control("transport/direction", c.direction);
            p.play();
            // The stall comes about a fifth of the way in.
            const int stallFrame = stalled ? int(c.length / 5 / 16.7) : -1;
            const std::vector<Played::Arrival> arrivals = p.run(sixty, 6000, stallFrame, 250);
            ASSERT_GE(arrivals.size(), 2u);
            // The samples that fell due in the stall are played in the frame
            // after it (the last of them sent); the rest keep their times.
            EXPECT_NEAR(arrivals.back().at - arrivals.front().at, c.length, 17.0);
            if (stalled) EXPECT_LT(arrivals.size(), times.size() * (c.direction == 2 ? 2 : 1) - 1);
        }
    }
}

TEST(GestureTransport, WithQuantiseAGestureChosenWhilePlayingStartsWhereTheRunEnds) {
    Played p;
    REQUIRE_APP(p.h);
    const ofJson first = samples({0, 100, 200, 300}, {0.1, 0.2, 0.3, 0.4});
    const ofJson second = samples({0, 100, 200, 300}, {0.6, 0.7, 0.8, 0.9});
    struct Case {
        const char* what;
        bool quantise;
        bool loop;
        std::vector<float> xs;
        std::vector<double> due;
    };
    const Case cases[] = {
        // As before: the run plays its own gesture to its end and stops.
        {"without quantise", false, false, {0.1f, 0.2f, 0.3f, 0.4f}, {0, 100, 200, 300}},
        // The chosen gesture's first sample is due when the run's last one
        // was: it comes in the next frame, and the rest on the clock.
        {"with quantise",
         true,
         false,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f},
         {0, 100, 200, 300, 300, 400, 500, 600}},
        {"with quantise, looping",
         true,
         true,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 0.6f, 0.7f},
         {0, 100, 200, 300, 300, 400, 500, 600, 600, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.load({first, second});
        gesturePage(*p.h.app).selectGesture(0);
        p.control("transport/quantise", c.quantise ? 1 : 0);
        if (c.loop) gesturePage(*p.h.app).getPanel()->getToggle("Loop")->setChecked(true, true);
        p.play();
        std::vector<Played::Arrival> arrivals = p.run(sixty, 130);
        // Chosen between the second and the third sample.
        p.control("transport/next", 1);
        EXPECT_EQ(gesturePage(*p.h.app).isSwitchPending(), c.quantise);
        for (const Played::Arrival& a : p.run(sixty, c.loop ? 720 : 3000))
            arrivals.push_back(a);
        ASSERT_EQ(arrivals.size(), c.xs.size());
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            SCOPED_TRACE("place " + std::to_string(i));
            EXPECT_FLOAT_EQ(arrivals[i].x, c.xs[i]);
            EXPECT_NEAR(arrivals[i].at, c.due[i], 17.0);
        }
    }
}

TEST(GestureTransport, AQuantisedLoopKeepsItsLengthWhereAPlainOneGainsTwoFramesARun) {
    Played p;
    REQUIRE_APP(p.h);
    for (bool quantise : {false, true}) {
        SCOPED_TRACE(quantise ? "quantised" : "plain");
        p.load({samples({0, 100, 200, 300}, {0.1, 0.2, 0.3, 0.4})});
        p.control("transport/quantise", quantise ? 1 : 0);
        gesturePage(*p.h.app).getPanel()->getToggle("Loop")->setChecked(true, true);
        p.play();
        std::vector<double> starts;
        for (const Played::Arrival& a : p.run(sixty, 1700))
            if (a.x == 0.1f) starts.push_back(a.at);
        ASSERT_GE(starts.size(), 5u);
        const double fifth = starts[4];
        if (quantise)
            // Each run's first sample is due at 300 ms steps, and comes in
            // the frame after the last one of the run before.
            EXPECT_NEAR(fifth, 4 * 300 + 17, 17.0);
        else
            EXPECT_GT(fifth, 4 * 300 + 4 * 16) << "an update without a position between runs";
    }
}
