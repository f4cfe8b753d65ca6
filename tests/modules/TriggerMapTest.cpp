// The Trigger map: the occupancy test with hysteresis, the entry and exit
// messages, generation between pairs, drift, palette colours, and its
// rendering read back from the frame buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GlTestWindow.h"
#include "LogCapture.h"
#include "TriggerMap.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {

struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

Trigger zone(glm::vec2 position, float radius, float threshold,
             std::map<std::string, float> parameters = {}, bool switchMode = false) {
    Trigger t;
    t.setPosition(position);
    t.setRadius(radius);
    t.setThreshold(threshold);
    t.setParameters(parameters);
    t.setSwitchMode(switchMode);
    return t;
}

TriggerMap makeMap(int size = 100) {
    TriggerMap map;
    map.setup(size, size);
    map.setControls({{0, 0}});
    return map;
}

std::string describe(const std::vector<ValueMessage>& out) {
    std::string text;
    for (const ValueMessage& m : out)
        text += m.name + "=" + std::to_string(m.value) + " ";
    return text;
}

// One frame's output after the control moves to p.
std::vector<ValueMessage> moveTo(TriggerMap& map, glm::vec2 p) {
    map.setControl(p, 0);
    map.computeOutput();
    return map.output;
}

ofPixels pixelsOf(const ofFbo& fbo) {
    ofPixels px;
    fbo.readToPixels(px);
    return px;
}

ofColor rgb(const ofColor& c) {
    return ofColor(c.r, c.g, c.b);
}

}  // namespace

TEST(Trigger, EntersOnlyStrictlyInsideTheEntryCircleAndLeavesOnlyAtTheExitRadius) {
    // The trigger at the origin and the control on the x axis: the distance
    // is the control's x exactly.
    const float entry = 0.1f * 0.75f;
    struct Step {
        float x;
        bool inside;
    };
    const std::vector<Step> steps = {{0.08f, false}, {entry, false},  {0.074f, true},
                                     {0.08f, true},  {0.0999f, true}, {0.1f, false},
                                     {0.09f, false}, {0.074f, true},  {0.2f, false}};
    Trigger t = zone({0, 0}, 0.1f, 0.75f);
    for (const Step& s : steps) {
        SCOPED_TRACE("control at " + std::to_string(s.x));
        EXPECT_EQ(t.check({{s.x, 0}}), s.inside);
        EXPECT_EQ(t.isInside(), s.inside);
    }
    // Any one control inside is enough; none at all is outside.
    EXPECT_TRUE(t.check({{0.5f, 0.5f}, {0.01f, 0}}));
    EXPECT_FALSE(t.check({}));
}

TEST(TriggerMap, EntrySendsEveryParameterInNameOrderAndExitSendsZerosUnlessSwitched) {
    for (bool switchMode : {false, true}) {
        SCOPED_TRACE(switchMode ? "switch mode" : "normal");
        TriggerMap map = makeMap();
        map.addTrigger(
            zone({0.5f, 0.5f}, 0.1f, 0.75f, {{"1/7", 0.2f}, {"1/10", 0.9f}}, switchMode));
        EXPECT_TRUE(moveTo(map, {0.1f, 0.1f}).empty());
        std::vector<ValueMessage> entered = moveTo(map, {0.52f, 0.5f});
        EXPECT_EQ(describe(entered), "1/10=0.900000 1/7=0.200000 ");
        EXPECT_EQ(map.transitions, std::vector<int>{1});
        // Staying inside is no transition: the list is emptied.
        EXPECT_TRUE(moveTo(map, {0.58f, 0.5f}).empty());
        EXPECT_EQ(map.transitions, std::vector<int>{0});
        std::vector<ValueMessage> left = moveTo(map, {0.7f, 0.5f});
        EXPECT_EQ(map.transitions, std::vector<int>{-1});
        EXPECT_EQ(describe(left), switchMode ? "" : "1/10=0.000000 1/7=0.000000 ");
    }
}

TEST(TriggerMap, TwoTriggersEnteredInOneFrameSendInIndexOrder) {
    TriggerMap map = makeMap();
    map.addTrigger(zone({0.5f, 0.5f}, 0.2f, 0.9f, {{"2/2", 0.5f}}));
    map.addTrigger(zone({0.55f, 0.5f}, 0.2f, 0.9f, {{"1/1", 0.25f}}));
    map.addTrigger(zone({0.9f, 0.9f}, 0.05f, 0.9f, {{"0/0", 1}}));
    EXPECT_EQ(describe(moveTo(map, {0.52f, 0.5f})), "2/2=0.500000 1/1=0.250000 ");
    EXPECT_EQ(map.transitions, (std::vector<int>{1, 1, 0}));

    // Without controls nothing is inside: both report leaving.
    map.setControls({});
    map.computeOutput();
    EXPECT_EQ(describe(map.output), "2/2=0.000000 1/1=0.000000 ");
    map.computeOutput();
    EXPECT_TRUE(map.output.empty());
}

TEST(TriggerMap, UpdateTestsOnlyWhileActiveAndKeepsTheLastOutputWhileInactive) {
    TriggerMap map = makeMap();
    // The entry circle covers the control's starting corner.
    map.addTrigger(zone({0.02f, 0.02f}, 0.1f, 0.75f, {{"1/1", 0.5f}}));
    map.update();
    EXPECT_TRUE(map.output.empty());
    EXPECT_FALSE(map.points[0].isInside());
    map.active = true;
    map.update();
    EXPECT_EQ(describe(map.output), "1/1=0.500000 ");
    map.active = false;
    map.setControl({0.9f, 0.9f}, 0);
    map.update();
    EXPECT_EQ(describe(map.output), "1/1=0.500000 ");
    EXPECT_TRUE(map.points[0].isInside());
    // Switched on again, the first test compares against the frozen state.
    map.active = true;
    map.update();
    EXPECT_EQ(describe(map.output), "1/1=0.000000 ");
}

TEST(TriggerMap, SetControlIgnoresAnIndexOutsideTheControls) {
    TriggerMap map = makeMap();
    map.setControl({0.3f, 0.4f}, 1);
    map.setControl({0.3f, 0.4f}, -1);
    EXPECT_EQ(map.getControls(), std::vector<glm::vec2>{glm::vec2(0, 0)});
    map.setControl({0.3f, 0.4f}, 0);
    EXPECT_EQ(map.getControls(), std::vector<glm::vec2>{glm::vec2(0.3f, 0.4f)});
}

TEST(TriggerMap, GenerateMakesTriggersBetweenPairsOfTheShuffledCopy) {
    // Fewer than two: nothing.
    for (int count : {0, 1}) {
        TriggerMap map = makeMap();
        for (int i = 0; i < count; ++i)
            map.addTrigger(zone({0.5f, 0.5f}, 0.1f, 0.5f));
        map.generate(5);
        EXPECT_EQ(int(map.points.size()), count);
    }

    TriggerMap two = makeMap();
    two.addTrigger(zone({0.2f, 0.4f}, 0.1f, 0.5f, {{"1/1", 0.2f}, {"1/2", 0.4f}}, true));
    two.addTrigger(zone({0.6f, 0.8f}, 0.3f, 0.7f, {{"1/2", 0.8f}, {"1/3", 1}}));
    two.generate(1);
    ASSERT_EQ(two.points.size(), 3u);
    const Trigger& mid = two.points[2];
    EXPECT_FLOAT_EQ(mid.position.x, 0.4f);
    EXPECT_FLOAT_EQ(mid.position.y, 0.6f);
    EXPECT_FLOAT_EQ(mid.getRadius(), 0.2f);
    EXPECT_FLOAT_EQ(mid.getThreshold(), 0.6f);
    EXPECT_EQ(mid.parameters,
              (std::map<std::string, float>{{"1/1", 0.2f}, {"1/2", 0.6f}, {"1/3", 1}}));
    EXPECT_FALSE(mid.getSwitchMode());
    EXPECT_FALSE(mid.isInside());
    EXPECT_TRUE(mid.features.empty());
    EXPECT_EQ(mid.getColor(), two.palette[2]);
    // n of 0 still makes one.
    two.generate(0);
    EXPECT_EQ(two.points.size(), 4u);

    // Three triggers give three pairs, whatever n asks beyond: the pairs of
    // the copy shuffled with rand (swap i with a draw from 0..i, i = 1, 2),
    // in the order (0,1), (0,2), (1,2).
    const std::vector<glm::vec2> at = {{0, 0}, {0.5f, 0}, {0, 0.5f}};
    for (unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TriggerMap three = makeMap();
        for (glm::vec2 p : at)
            three.addTrigger(zone(p, 0.1f, 0.5f));
        std::srand(seed);
        std::vector<glm::vec2> copy = at;
        for (std::size_t i = 1; i < copy.size(); ++i) {
            std::size_t c = std::size_t(std::rand()) % (i + 1);
            if (c != i) std::swap(copy[i], copy[c]);
        }
        std::srand(seed);
        three.generate(5);
        ASSERT_EQ(three.points.size(), 6u);
        const std::vector<std::pair<int, int>> pairs = {{0, 1}, {0, 2}, {1, 2}};
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            glm::vec2 expected = (copy[pairs[k].first] + copy[pairs[k].second]) / 2.0f;
            EXPECT_EQ(three.points[3 + k].position, expected) << k;
        }
    }
}

TEST(TriggerMap, DriftMovesEachCoordinateAtMostAHalfHundredthAFrameWithinTheSquare) {
    TriggerMap map = makeMap(20);
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(1, 1), glm::vec2(0.5f, 0.001f)})
        map.addTrigger(zone(p, 0.1f, 0.5f));
    map.driftSpeed = 1;
    bool moved = false;
    for (int frame = 0; frame < 200; ++frame) {
        HeldClock clock(uint64_t(1000 + 16 * frame));
        const std::vector<Trigger> before = map.points;
        map.dirty = false;
        map.update();
        EXPECT_TRUE(map.dirty);
        for (std::size_t i = 0; i < before.size(); ++i) {
            glm::vec2 a = before[i].position, b = map.points[i].position;
            EXPECT_LE(std::fabs(a.x - b.x), 0.005f + 1e-7f);
            EXPECT_LE(std::fabs(a.y - b.y), 0.005f + 1e-7f);
            for (float v : {b.x, b.y}) {
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 1);
            }
            moved = moved || a != b;
        }
    }
    EXPECT_TRUE(moved);

    // A speed that is not a number drifts too (it is not 0) but moves nothing.
    map.driftSpeed = std::nanf("");
    const std::vector<Trigger> before = map.points;
    map.dirty = false;
    map.update();
    EXPECT_TRUE(map.dirty);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(map.points[i].position, before[i].position);
}

// Two triggers at the edge of the float range halve in double: the new one
// is finite, as every value the page saves must be.
TEST(TriggerMap, GeneratingBetweenTriggersAtTheEdgeOfTheFloatRangeKeepsEveryValueFinite) {
    const float big = 3e38f;
    TriggerMap map = makeMap();
    for (int i = 0; i < 2; ++i)
        map.addTrigger(zone({big, -big}, big, big, {{"1/1", big}, {"1/2", -big}}));
    map.generate(1);
    ASSERT_EQ(map.points.size(), 3u);
    const Trigger& made = map.points[2];
    EXPECT_EQ(made.position, glm::vec2(big, -big));
    EXPECT_EQ(made.getRadius(), big);
    EXPECT_EQ(made.getThreshold(), big);
    EXPECT_EQ(made.parameters, (std::map<std::string, float>{{"1/1", big}, {"1/2", -big}}));
}

TEST(TriggerMap, AddingBeyondTheMostTriggersIsRefusedWithALoggedLineAndGenerationStopsThere) {
    TriggerMap map = makeMap();
    for (int i = 0; i < TriggerMap::maxTriggers - 1; ++i)
        ASSERT_EQ(map.addTrigger(zone({0.001f * float(i), 0.5f}, 0.01f, 0.5f)), i);
    // Room for one: generate(5) makes only that one.
    map.generate(5);
    ASSERT_EQ(int(map.points.size()), TriggerMap::maxTriggers);
    LogCapture log;
    EXPECT_EQ(map.createTrigger({0.5f, 0.5f}, 0.1f, 0.5f, true), -1);
    EXPECT_EQ(map.addTrigger(zone({0.5f, 0.5f}, 0.1f, 0.5f)), -1);
    map.generate(1);
    EXPECT_EQ(int(map.points.size()), TriggerMap::maxTriggers);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("the map holds 1000 triggers"));
}

// The drift rows of triggers i and i + 16 lay 32000 = 125 x 256 apart, where
// the noise repeated: from one place the two went the same way.
TEST(TriggerMap, TriggersSixteenApartDriftTheirOwnWays) {
    TriggerMap map = makeMap(20);
    for (int i = 0; i < 48; ++i)
        map.addTrigger(zone({0.5f, 0.5f}, 0.1f, 0.5f));
    map.driftSpeed = 1;
    for (int frame = 0; frame < 120; ++frame) {
        HeldClock clock(uint64_t(1000 + 17 * frame));
        map.update();
    }
    for (int i = 0; i + 16 < 48; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(glm::distance(map.points[std::size_t(i)].position,
                                map.points[std::size_t(i + 16)].position),
                  1e-3f);
    }
}

// One second of drift at 100 and at 20 frames a second ends in the same
// places, the way 60 frames of the per-frame step would take them; the first
// drifting update only starts the count.
TEST(TriggerMap, DriftGoesByTheClockNotByTheFrame) {
    auto run = [](int frameMs, int frames) {
        TriggerMap map = makeMap(20);
        for (int i = 0; i < 5; ++i)
            map.addTrigger(zone({0.2f * float(i) + 0.1f, 0.5f}, 0.1f, 0.5f));
        map.driftSpeed = 1;
        {
            HeldClock clock(3000);
            map.update();
        }
        for (const Trigger& t : map.points)
            EXPECT_EQ(t.position.y, 0.5f) << "the first drifting update moves nothing";
        for (int k = 1; k <= frames; ++k) {
            HeldClock clock(uint64_t(3000 + frameMs * k));
            map.update();
        }
        return map.points;
    };
    // The same second at 60 frames a second, each frame one step of the
    // per-frame rule at its own time.
    std::vector<glm::vec2> sixty;
    for (int i = 0; i < 5; ++i)
        sixty.push_back({0.2f * float(i) + 0.1f, 0.5f});
    for (int k = 1; k <= 60; ++k) {
        const float t = float(3.0 + double(k) / 60);
        for (std::size_t i = 0; i < sixty.size(); ++i) {
            auto step = [t](float v, float row) {
                return float(
                    std::clamp(double(v) + (0.5 - double(ofNoise(t, row))) * 0.01, 0.0, 1.0));
            };
            sixty[i] = {step(sixty[i].x, float(2000 * i)),
                        step(sixty[i].y, float(2000 * i + 1000))};
        }
    }
    const std::vector<Trigger> fast = run(10, 100), slow = run(50, 20);
    double moved = 0;
    for (std::size_t i = 0; i < sixty.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fast[i].position.x, sixty[i].x, 3e-3);
        EXPECT_NEAR(fast[i].position.y, sixty[i].y, 3e-3);
        EXPECT_NEAR(slow[i].position.x, sixty[i].x, 1e-5);
        EXPECT_NEAR(slow[i].position.y, sixty[i].y, 1e-5);
        moved += std::fabs(sixty[i].x - (0.2 * double(i) + 0.1)) + std::fabs(sixty[i].y - 0.5);
    }
    EXPECT_GT(moved, 0.05) << "a second of drift moves the triggers";

    // A stall of ten seconds moves as far as one second at most.
    TriggerMap map = makeMap(20);
    map.addTrigger(zone({0.5f, 0.5f}, 0.1f, 0.5f));
    map.driftSpeed = 1;
    {
        HeldClock clock(3000);
        map.update();
    }
    HeldClock clock(13000);
    map.update();
    EXPECT_LE(std::fabs(map.points[0].position.x - 0.5f), 60 * 0.005f + 1e-6f);
}

// What leaving would send of the triggers a control is inside: the page
// sends it before it replaces them.
TEST(TriggerMap, TheExitOutputHoldsTheZerosOfEveryEnteredTriggerNotInSwitchMode) {
    TriggerMap map = makeMap();
    map.addTrigger(zone({0.2f, 0.2f}, 0.3f, 1, {{"1/1", 0.5f}, {"1/2", 0.7f}}));
    map.addTrigger(zone({0.3f, 0.3f}, 0.3f, 1, {{"2/1", 0.9f}}, true));
    map.addTrigger(zone({0.9f, 0.9f}, 0.05f, 1, {{"3/1", 0.4f}}));
    map.addTrigger(zone({0.25f, 0.25f}, 0.3f, 1, {{"4/1", 0.1f}}));
    EXPECT_TRUE(map.exitOutput().empty());
    EXPECT_EQ(describe(moveTo(map, {0.25f, 0.25f})),
              "1/1=0.500000 1/2=0.700000 2/1=0.900000 4/1=0.100000 ");
    const std::vector<ValueMessage> exits = map.exitOutput();
    EXPECT_EQ(describe(exits), "1/1=0.000000 1/2=0.000000 4/1=0.000000 ");
    // The same as the control leaving them sends.
    EXPECT_EQ(describe(moveTo(map, {0.9f, 0.1f})), describe(exits));
    EXPECT_TRUE(map.exitOutput().empty());
}

TEST(TriggerMap, TriggersTakeThePaletteColourOfTheirCount) {
    TriggerMap map = makeMap(10);
    ASSERT_EQ(map.palette.size(), 20u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(map.createTrigger({0.5f, 0.5f}, 0.1f, 0.5f, false), i);
    EXPECT_EQ(map.points[20].getColor(), map.palette[0]);
    EXPECT_EQ(map.points[19].getColor(), map.palette[19]);
    // An empty palette leaves new triggers white.
    map.palette.clear();
    map.createTrigger({0.5f, 0.5f}, 0.1f, 0.5f, false);
    EXPECT_EQ(map.points.back().getColor(), ofColor(255, 255, 255, 255));
}

TEST(TriggerMap, RendersRingsTheLightenedEntryZoneAndABlackCentreWhileInside) {
    TriggerMap map = makeMap(100);
    map.palette = {ofColor(100, 0, 250)};
    // At the centre: exit radius 30 px, entry radius 15 px.
    map.addTrigger(zone({0.5f, 0.5f}, 0.3f, 0.5f));
    map.setControl({0.05f, 0.05f}, 0);  // the cross-hair clear of the zone
    map.update();
    ofPixels px = pixelsOf(map.fbo);
    const ofColor entry(int(100 * 0.4 + 150), 150, int(250 * 0.4 + 150));
    EXPECT_TRUE(colorNear(rgb(px.getColor(50, 50)), entry));
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 + 10, 50)), entry));
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 + 16, 50)), ofColor(0)));    // entry + 2 ring
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 + 24, 50)), ofColor(200)));  // exit zone
    EXPECT_TRUE(colorNear(rgb(px.getColor(50, 50 + 31)), ofColor(0)));    // exit + 2 ring
    EXPECT_TRUE(colorNear(rgb(px.getColor(95, 50)), ofColor(80)));        // background
    EXPECT_EQ(px.getColor(95, 50).a, 255);

    // A control inside: the entry zone shows black.
    map.active = true;
    map.setControl({0.56f, 0.56f}, 0);
    map.update();
    ASSERT_TRUE(map.points[0].isInside());
    px = pixelsOf(map.fbo);
    // Clear of the cross-hair's bars (x and y from 46 to 66).
    EXPECT_TRUE(colorNear(rgb(px.getColor(40, 42)), ofColor(0)));
    EXPECT_TRUE(colorNear(rgb(px.getColor(70, 35)), ofColor(200)));
}

TEST(TriggerMap, TheCrossHairSpansTheMapActiveOrNot) {
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        TriggerMap map = makeMap(100);
        map.addTrigger(zone({0.5f, 0.5f}, 0.4f, 0.1f));
        map.active = active;
        // The bars run through x = 30 and y = 70, across the grey exit zone.
        map.setControl({0.3f, 0.7f}, 0);
        map.update();
        ofPixels px = pixelsOf(map.fbo);
        // Grey 80 at alpha 50 over grey 200.
        const int veiled = int(200 - (200 - 80) * 50 / 255.0 + 0.5);
        EXPECT_TRUE(colorNear(rgb(px.getColor(30, 35)), ofColor(veiled)));
        EXPECT_TRUE(colorNear(rgb(px.getColor(65, 70)), ofColor(veiled)));
        EXPECT_TRUE(colorNear(rgb(px.getColor(41, 35)), ofColor(200)));  // beside the 20 px bar
        EXPECT_TRUE(colorNear(rgb(px.getColor(65, 59)), ofColor(200)));
    }
}

TEST(TriggerMap, DrawShowsTheMapScaledWithTheIndexOfEachTrigger) {
    TriggerMap map = makeMap(50);
    map.addTrigger(zone({0.25f, 0.5f}, 0.5f, 0.9f));
    map.update();
    ofTrueTypeFont font;
    ofPixels px = renderToPixels(100, 100, [&] { map.draw(0, 0, 100, 100, font); });
    // Scaled twice: the exit zone reaches from x 0 to 50 at the middle row;
    // far right is background.
    EXPECT_TRUE(colorNear(rgb(px.getColor(95, 90)), ofColor(80)));
    // The index "0" is drawn in black just right of and above the centre.
    int dark = 0;
    for (int y = 38; y < 52; ++y)
        for (int x = 25; x < 35; ++x)
            if (px.getColor(x, y).r < 60) ++dark;
    EXPECT_GT(dark, 3);
}

TEST(TriggerMap, LaterZonesCoverEarlierOnesAndAnEntryCircleLargerThanTheExitHidesItsRing) {
    TriggerMap map = makeMap(100);
    map.palette = {ofColor(0, 100, 200), ofColor(250, 250, 0)};
    // Trigger 1 overlaps trigger 0's right half; its threshold above 1 puts
    // its entry zone (r = 15 px) over its exit zone (R = 10 px).
    map.addTrigger(zone({0.3f, 0.5f}, 0.2f, 0.5f));
    map.addTrigger(zone({0.5f, 0.5f}, 0.1f, 1.5f));
    map.setControl({0.95f, 0.05f}, 0);
    map.update();
    ofPixels px = pixelsOf(map.fbo);
    const ofColor entry1(250 * 0.4 + 150, 250 * 0.4 + 150, 150);
    EXPECT_TRUE(colorNear(rgb(px.getColor(50, 50)), entry1));
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 + 13, 50)), entry1));
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 - 16, 50)), ofColor(0)));  // its r + 2 ring
    EXPECT_TRUE(colorNear(rgb(px.getColor(50 - 20, 50)),
                          ofColor(int(0 * 0.4 + 150), int(100 * 0.4 + 150), int(200 * 0.4 + 150))));
    EXPECT_TRUE(colorNear(rgb(px.getColor(30, 50 - 15)), ofColor(200)));  // trigger 0's exit zone
}
