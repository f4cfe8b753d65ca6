// The glide of a map page's outputs, driven by the toolkit's clock held by
// the test: the values it sends after parts of the glide time for both
// curves and frame rates, no glide at 0, "active" holding it, and its
// settings through the panel, MIDI, control addresses and page data.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "TestMapPage.h"
#include "ofTime.h"

namespace {

std::unique_ptr<TestMapPage<CursorMap>> makeGlidePage() {
    auto page = std::make_unique<TestMapPage<CursorMap>>();
    page->withGlide = true;
    page->setup("test/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
    page->setSelected(false);
    page->map.active = true;
    return page;
}

// One frame at ms on the clock; what the page queued in it.
template <class P>
std::vector<ValueMessage> frameAt(P& page, uint64_t ms) {
    ofSetElapsedTimeMillis(ms);
    page.clearQueues();
    page.update();
    return page.valueQueueView();
}

// The value of name the receivers hold after the queue, given what they
// held before.
float heldAfter(const std::vector<ValueMessage>& queue, const std::string& name, float before) {
    for (const ValueMessage& m : queue)
        if (m.name == name) before = m.value;
    return before;
}

struct ClockGuard {
    ~ClockGuard() { ofClearElapsedTimeOverride(); }
};

constexpr uint64_t kStart = 10000;  // ms on the clock when the target moves
constexpr double kGlideMs = 1000;

// The value held at every frame of fps from kStart up to two glide times
// later, after "a" moved from 0 to 1 at kStart; by the frame's time in ms.
std::map<uint64_t, float> glideRun(GlideCurve curve, int fps) {
    auto page = makeGlidePage();
    page->setGlideTime(kGlideMs);
    page->setGlideCurve(curve);
    page->map.nextOutput = {{"a", 0}};
    float held = heldAfter(frameAt(*page, kStart - 500), "a", -1);
    page->map.nextOutput = {{"a", 1}};
    std::map<uint64_t, float> values;
    for (int frame = 0; frame <= 2 * fps; ++frame) {
        const uint64_t ms = kStart + uint64_t(std::llround(frame * 1000.0 / fps));
        held = heldAfter(frameAt(*page, ms), "a", held);
        values[ms] = held;
    }
    return values;
}

}  // namespace

TEST(MapPageGlide, ValuesAfterNoneHalfAndAllOfTheGlideTimeFollowTheCurve) {
    ClockGuard clock;
    struct Case {
        GlideCurve curve;
        int fps;
        float atHalf;
    };
    // (1 - e^-2.5) / (1 - e^-5) for the exponential curve.
    const float exponentialHalf = float((1 - std::exp(-2.5)) / (1 - std::exp(-5.0)));
    for (const Case& c : {Case{GlideCurve::linear, 30, 0.5f}, Case{GlideCurve::linear, 60, 0.5f},
                          Case{GlideCurve::exponential, 30, exponentialHalf},
                          Case{GlideCurve::exponential, 60, exponentialHalf}}) {
        SCOPED_TRACE(std::string(glideCurveName(c.curve)) + " at " + std::to_string(c.fps));
        const std::map<uint64_t, float> values = glideRun(c.curve, c.fps);
        EXPECT_FLOAT_EQ(values.at(kStart), 0.0f);
        EXPECT_NEAR(values.at(kStart + 500), c.atHalf, 1e-6);
        EXPECT_FLOAT_EQ(values.at(kStart + 1000), 1.0f);
        // Still there with the cursor standing: nothing more to send.
        EXPECT_FLOAT_EQ(values.at(kStart + 2000), 1.0f);
        // On the way at every frame, never past the target.
        for (const auto& [ms, value] : values) {
            if (ms > kStart && ms < kStart + 1000) {
                EXPECT_GT(value, 0.0f) << ms;
                EXPECT_LT(value, 1.0f) << ms;
            }
        }
    }
}

TEST(MapPageGlide, ThirtyAndSixtyFramesASecondGiveTheSameValuesAtTheSameTimes) {
    ClockGuard clock;
    for (GlideCurve curve : {GlideCurve::linear, GlideCurve::exponential}) {
        SCOPED_TRACE(glideCurveName(curve));
        const std::map<uint64_t, float> slow = glideRun(curve, 30);
        const std::map<uint64_t, float> fast = glideRun(curve, 60);
        int compared = 0;
        for (const auto& [ms, value] : slow) {
            ASSERT_TRUE(fast.count(ms)) << ms;
            EXPECT_EQ(fast.at(ms), value) << ms;
            ++compared;
        }
        EXPECT_EQ(compared, 61);
    }
}

TEST(MapPageGlide, TheGlideKeepsSendingWhileTheMapsOutputStandsAndStopsAtTheTarget) {
    ClockGuard clock;
    auto page = makeGlidePage();
    page->setGlideTime(100);
    page->setGlideCurve(GlideCurve::linear);
    page->map.nextOutput = {{"a", 0}, {"b", 5}};
    // Names the glide has not seen go out at once: there is nothing to
    // glide from.
    EXPECT_EQ(frameAt(*page, 1000), (std::vector<ValueMessage>{{"a", 0}, {"b", 5}}));
    page->map.nextOutput = {{"a", 1}, {"b", 5}};
    EXPECT_TRUE(frameAt(*page, 1000).empty());
    // Only what moved is sent, each frame of the way.
    EXPECT_EQ(frameAt(*page, 1025), (std::vector<ValueMessage>{{"a", 0.25f}}));
    EXPECT_EQ(frameAt(*page, 1050), (std::vector<ValueMessage>{{"a", 0.5f}}));
    EXPECT_EQ(frameAt(*page, 1100), (std::vector<ValueMessage>{{"a", 1}}));
    EXPECT_TRUE(frameAt(*page, 1200).empty());
    // A new target on the way starts from where the value stands.
    page->map.nextOutput = {{"a", 0}, {"b", 5}};
    frameAt(*page, 2000);
    EXPECT_EQ(frameAt(*page, 2050), (std::vector<ValueMessage>{{"a", 0.5f}}));
    page->map.nextOutput = {{"a", 1}, {"b", 5}};
    frameAt(*page, 2050);
    EXPECT_EQ(frameAt(*page, 2100), (std::vector<ValueMessage>{{"a", 0.75f}}));
}

TEST(MapPageGlide, AValueSentOnceGlidesThereThroughTheFramesThatSendNothing) {
    // As a Trigger zone sends its parameters once on entry, zeros on exit.
    ClockGuard clock;
    auto page = makeGlidePage();
    page->setGlideTime(200);
    page->setGlideCurve(GlideCurve::linear);
    page->map.nextOutput = {{"cutoff", 0}};
    frameAt(*page, 1000);
    page->map.nextOutput = {{"cutoff", 1}};
    frameAt(*page, 2000);
    page->map.nextOutput = {};
    EXPECT_EQ(frameAt(*page, 2100), (std::vector<ValueMessage>{{"cutoff", 0.5f}}));
    EXPECT_EQ(frameAt(*page, 2200), (std::vector<ValueMessage>{{"cutoff", 1}}));
    page->map.nextOutput = {{"cutoff", 0}};
    frameAt(*page, 3000);
    page->map.nextOutput = {};
    EXPECT_EQ(frameAt(*page, 3050), (std::vector<ValueMessage>{{"cutoff", 0.75f}}));
    EXPECT_EQ(frameAt(*page, 3300), (std::vector<ValueMessage>{{"cutoff", 0}}));
}

TEST(MapPageGlide, ActiveOffHoldsTheGlideWhereItStandsAndOnGoesOnFromThere) {
    ClockGuard clock;
    auto page = makeGlidePage();
    page->setGlideTime(100);
    page->setGlideCurve(GlideCurve::linear);
    page->map.nextOutput = {{"a", 0}};
    frameAt(*page, 1000);
    page->map.nextOutput = {{"a", 1}};
    frameAt(*page, 1000);
    EXPECT_EQ(frameAt(*page, 1050), (std::vector<ValueMessage>{{"a", 0.5f}}));
    page->map.active = false;
    for (uint64_t ms : {1100, 1500, 3000})
        EXPECT_TRUE(frameAt(*page, ms).empty()) << ms;
    page->map.active = true;
    // From 0.5, the whole glide time again.
    EXPECT_TRUE(frameAt(*page, 4000).empty());
    EXPECT_EQ(frameAt(*page, 4050), (std::vector<ValueMessage>{{"a", 0.75f}}));
    EXPECT_EQ(frameAt(*page, 4100), (std::vector<ValueMessage>{{"a", 1}}));
}

TEST(MapPageGlide, AGlideTimeOfZeroSendsFrameForFrameWhatAPageWithoutGlideSends) {
    ClockGuard clock;
    auto plain = makeMapPage<CursorMap>();
    plain->map.active = true;
    auto zero = makeGlidePage();
    // Set and taken back: a page that glided once and no longer does.
    zero->setGlideTime(300);
    zero->setGlideTime(0);
    const std::vector<std::vector<ValueMessage>> outputs = {
        {{"a", 0}, {"b", 1}},
        {{"a", 0}, {"b", 1}},
        {{"a", 0.5f}, {"b", 1}},
        {{"a", 0.5f}, {"b", 1}},
        {},
        {{"a", 1}},
        {{"a", 1}, {"c", 2}},
        {{"a", 0.25f}, {"c", 2}},
    };
    uint64_t ms = 1000;
    for (std::size_t i = 0; i < outputs.size(); ++i, ms += 16) {
        SCOPED_TRACE("frame " + std::to_string(i));
        plain->map.nextOutput = outputs[i];
        zero->map.nextOutput = outputs[i];
        EXPECT_EQ(frameAt(*zero, ms), frameAt(*plain, ms));
    }
}

TEST(MapPageGlide, TakingTheGlideTimeBackToZeroSendsTheWholeOutputAtItsTarget) {
    ClockGuard clock;
    auto page = makeGlidePage();
    page->setGlideTime(1000);
    page->map.nextOutput = {{"a", 0}, {"b", 3}};
    frameAt(*page, 1000);
    page->map.nextOutput = {{"a", 1}, {"b", 3}};
    frameAt(*page, 1000);
    frameAt(*page, 1100);
    page->setGlideTime(0);
    // No receiver is left where the glide stopped.
    EXPECT_EQ(frameAt(*page, 1116), (std::vector<ValueMessage>{{"a", 1}, {"b", 3}}));
    EXPECT_TRUE(frameAt(*page, 1132).empty());
}

TEST(MapPageGlide, TheGlideFolderSetsTimeAndCurveAndControlLearnPicksThem) {
    auto page = makeGlidePage();
    page->setSelected(true);
    page->update();
    PagePanel& panel = *page->getPanel();
    ofxDatGuiSlider* time = panel.getSlider("glideTime");
    ofxDatGuiToggle* linear = panel.getToggle("glideLinear");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(time->getLabel(), "Glide time");
    EXPECT_EQ(linear->getLabel(), "Linear curve");
    time->setValue(250, true);
    EXPECT_EQ(page->getGlideSettings().timeMs, 250);
    linear->setChecked(true, true);
    EXPECT_EQ(page->getGlideSettings().curve, GlideCurve::linear);

    // Picked for learning; the toggle goes back, the mapping then drives it.
    page->controlLearn = true;
    linear->setChecked(false, true);
    EXPECT_EQ(page->selectedControl, "toggle/glideLinear");
    EXPECT_TRUE(linear->getChecked());
    EXPECT_EQ(page->getGlideSettings().curve, GlideCurve::linear);
    page->midiInput("port", 1, 20, 0.0f);
    time->setValue(100, true);
    EXPECT_EQ(page->selectedControl, "slider/glideTime");
    page->midiInput("port", 1, 21, 0.0f);
    page->controlLearn = false;
    EXPECT_EQ(page->getMidiMappings().at("toggle/glideLinear"), "1/20");
    EXPECT_EQ(page->getMidiMappings().at("slider/glideTime"), "1/21");

    page->midiInput("port", 1, 20, 0.2f);
    EXPECT_EQ(page->getGlideSettings().curve, GlideCurve::exponential);
    EXPECT_FALSE(linear->getChecked());
    // The MIDI value spans the slider's range in ms.
    page->midiInput("port", 1, 21, 0.5f);
    EXPECT_EQ(page->getGlideSettings().timeMs, Glide::kMaxTimeMs / 2);
    EXPECT_FLOAT_EQ(float(time->getValue()), float(Glide::kMaxTimeMs / 2));
    EXPECT_EQ(page->mappedControlValue(ControlKey::slider("glideTime")), 0.5f);
}

TEST(MapPageGlide, ControlAddressesSetTheGlideAndAreListedOnlyWhereThePageGlides) {
    auto page = makeGlidePage();
    struct Case {
        const char* address;
        float value;
        double timeMs;
        GlideCurve curve;
    };
    for (const Case& c : {
             Case{"glide/time", 250, 250, GlideCurve::exponential},
             Case{"glide/time", -5, 0, GlideCurve::exponential},
             Case{"glide/time", 1e9f, Glide::kMaxTimeMs, GlideCurve::exponential},
             Case{"glide/time", std::nanf(""), Glide::kMaxTimeMs, GlideCurve::exponential},
             Case{"glide/curve", 1, Glide::kMaxTimeMs, GlideCurve::linear},
             Case{"glide/curve", 0.5f, Glide::kMaxTimeMs, GlideCurve::exponential},
             Case{"glide/speed", 1, Glide::kMaxTimeMs, GlideCurve::exponential},
         }) {
        SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.value));
        page->controlInput(c.address, c.value);
        EXPECT_EQ(page->getGlideSettings().timeMs, c.timeMs);
        EXPECT_EQ(page->getGlideSettings().curve, c.curve);
    }
    page->controlInput("glide/curve", 1);
    std::vector<ControlState> listed;
    page->listControls(listed);
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ(listed[3].address, ControlAddress::glide("time"));
    EXPECT_EQ(listed[3].value, float(Glide::kMaxTimeMs));
    EXPECT_EQ(listed[3].max, float(Glide::kMaxTimeMs));
    EXPECT_EQ(listed[4].address, ControlAddress::glide("curve"));
    EXPECT_EQ(listed[4].value, 1.0f);

    // A page without the folder takes and lists no glide.
    auto plain = makeMapPage<CursorMap>();
    plain->controlInput("glide/time", 250);
    EXPECT_EQ(plain->getGlideSettings().timeMs, 0);
    listed.clear();
    plain->listControls(listed);
    for (const ControlState& s : listed)
        EXPECT_NE(s.address.kind, ControlAddress::Kind::glide);
}

TEST(GlideSettings, PageDataKeysAreWrittenOnlyAwayFromTheDefaultAndReadStrictly) {
    ofJson json = ofJson::object();
    writeGlideSettings({}, json);
    EXPECT_EQ(json, ofJson::object());
    writeGlideSettings({250, GlideCurve::linear}, json);
    EXPECT_EQ(json, (ofJson{{"glide time", 250.0}, {"glide curve", "linear"}}));
    GlideSettings read;
    ASSERT_TRUE(readGlideSettings(json, read));
    EXPECT_EQ(read.timeMs, 250);
    EXPECT_EQ(read.curve, GlideCurve::linear);

    struct Case {
        const char* text;
        bool reads;
        double timeMs;
        GlideCurve curve;
    };
    for (const Case& c : {
             Case{R"({})", true, 0, GlideCurve::exponential},
             Case{R"(null)", true, 0, GlideCurve::exponential},
             Case{R"({"glide time": 40.5})", true, 40.5, GlideCurve::exponential},
             Case{R"({"glide time": -3})", true, 0, GlideCurve::exponential},
             Case{R"({"glide time": 1e30})", true, Glide::kMaxTimeMs, GlideCurve::exponential},
             Case{R"({"glide curve": "exponential"})", true, 0, GlideCurve::exponential},
             Case{R"({"glide time": "40"})", false, 0, GlideCurve::exponential},
             Case{R"({"glide time": 1e300})", false, 0, GlideCurve::exponential},
             Case{R"({"glide time": null})", false, 0, GlideCurve::exponential},
             Case{R"({"glide curve": "Linear"})", false, 0, GlideCurve::exponential},
             Case{R"({"glide curve": 1})", false, 0, GlideCurve::exponential},
         }) {
        SCOPED_TRACE(c.text);
        GlideSettings out{7, GlideCurve::linear};
        EXPECT_EQ(readGlideSettings(ofJson::parse(c.text), out), c.reads);
        if (!c.reads) {
            // Refused: left as it was.
            EXPECT_EQ(out.timeMs, 7);
            continue;
        }
        EXPECT_EQ(out.timeMs, c.timeMs);
        EXPECT_EQ(out.curve, c.curve);
    }
}
