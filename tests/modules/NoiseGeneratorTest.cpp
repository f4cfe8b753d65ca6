// The Noise page in a hidden window: its panel driven by synthetic input, the
// point it sends, its canvas read back, MIDI mappings, control addresses and
// page data.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "NoiseGenerator.h"
#include "PageTestHelpers.h"
#include "ofMath.h"
#include "ofTime.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace {

// Lifts these members of NoiseGenerator into public access, so the tests can read and set the
// phases, the learn state, the selected control and the canvasDrawn flag directly.
class TestNoise : public NoiseGenerator {
  public:
    using NoiseGenerator::canvasDrawn;
    using NoiseGenerator::controlLearn;
    using NoiseGenerator::phaseX;
    using NoiseGenerator::phaseY;
    using NoiseGenerator::selectedControl;
};

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10). A canvas of 200 x 200 keeps the software renderer
// quick.
constexpr int kCanvas = 200;

// Builds a page labelled "noise/1" with a square canvas of kCanvas and a panel column 100 wide.
// setSelected(false) leaves the page off screen, so its panel stays hidden until a frame is run
// with shown set.
std::unique_ptr<TestNoise> makePage() {
    auto page = std::make_unique<TestNoise>();
    page->setup("noise/1", kCanvas, kCanvas, 100, ofTrueTypeFont(), 20);
    page->setSelected(false);
    return page;
}

// The clock the pages read, held by the tests.
void setClock(uint64_t ms) {
    // Every timing check sets the clock through here before calling update, so how far the phases
    // move depends only on the values the tests pass.
    ofSetElapsedTimeMillis(ms);
}

// A frame as the graph runs it at 60 frames a second (the clock moved on by
// a 60th of a second, to the millisecond); shown is whether the page is on
// screen.
void frame(TestNoise& page, bool shown = false) {
    // The counter is static, so it keeps rising across every page and test in the run, and the
    // clock never goes back. Integer division gives frame 1 at 100016, frame 2 at 100033 and frame
    // 3 at 100050, so steps are 16 or 17 ms.
    static uint64_t frames = 0;
    ++frames;
    setClock(100000 + frames * 1000 / 60);
    // Visibility is set before update because the update is what shows or hides the panel and ends
    // learn mode.
    page.setSelected(shown);
    page.update();
}

// What one update queued, as (name, value) pairs, and the queue emptied as
// the routing empties it.
std::vector<ValueMessage> sent(TestNoise& page) {
    // The queue is copied before it is cleared. Without clearQueues, messages from earlier updates
    // would pile up and the checks for exactly two messages would fail.
    std::vector<ValueMessage> queue = page.multiValueQueueView();
    page.clearQueues();
    return queue;
}

// Reads the canvas back into CPU pixels so that colours can be probed and bytes compared.
ofPixels canvasPixels(const TestNoise& page) {
    ofPixels px;
    page.getCanvas().readToPixels(px);
    return px;
}

// The result is used without a null check, so the name must be one of the panel's slider names,
// such as "x speed".
ofxDatGuiSlider* slider(TestNoise& page, const std::string& name) {
    return page.getPanel()->getSlider(name);
}
ofxDatGuiToggle* toggle(TestNoise& page, const std::string& name) {
    return page.getPanel()->getToggle(name);
}

// Builds the "midi" list of page data: one {"name", "value"} object per mapping, where the value
// is a "channel/cc" key such as "1/3".
ofJson midi(const std::vector<std::pair<std::string, std::string>>& entries) {
    ofJson list = ofJson::array();
    for (const auto& [name, value] : entries)
        list.push_back({{"name", name}, {"value", value}});
    return list;
}

// The seven keys that valid page data must hold, at a fresh page's values. The malformed-data
// cases remove or retype each key in turn.
ofJson pageData() {
    return {{"active", false}, {"center x", 0.5}, {"center y", 0.5}, {"radius x", 0.5},
            {"radius y", 0.5}, {"xSpeed", 1},     {"ySpeed", 1}};
}

// Colours the canvas shows: black outside the box, a white box, a grey cross at the box centre and
// a reddish dot at the point.
const ofColor kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kGrey(120, 120, 120, 255),
    kDot(255, 100, 100, 255);

}  // namespace

// Checks the panel layout, the slider ranges and precision, where the panel and the sort panel are
// placed, and which kinds of output the page sends.
TEST(NoiseGenerator, SetUpBuildsThePanelOfTheTableAndASortPanelThatNeverShows) {
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    EXPECT_EQ(page->getHeaderLabel(), "noise/1");
    EXPECT_EQ(panel.getHeader()->getName(), "Header");
    // Each item reads as "label|name". The order is part of what is checked, so adding or moving a
    // control changes this list.
    EXPECT_EQ(itemNames(panel.getItems()),
              (std::vector<std::string>{
                  "Active|active", "Speed x|x speed", "Speed y|y speed", "Center x|center x",
                  "Center y|center y", "Radius x|radius x", "Radius y|radius y", "MIDI learn|Learn",
                  "Clear MIDI mappings|Clear mappings", "MIDI feedback|midiFeedback",
                  "Pickup|midiPickup", "Relative 1|midiRelative1", "Relative 2|midiRelative2",
                  "Step|midiStep", "Feedback out: none|midiFeedbackOutput"}));
    // Expected bounds and starting value for each slider; the sliders round to two decimals.
    struct Range {
        const char* name;
        double min, max, value;
    };
    for (Range r : {Range{"x speed", 0, 10, 1}, Range{"y speed", 0, 10, 1},
                    Range{"center x", 0, 1, 0.5}, Range{"center y", 0, 1, 0.5},
                    Range{"radius x", 0, 1, 0.5}, Range{"radius y", 0, 1, 0.5}}) {
        SCOPED_TRACE(r.name);
        ofxDatGuiSlider* s = panel.getSlider(r.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getMin(), r.min);
        EXPECT_EQ(s->getMax(), r.max);
        EXPECT_EQ(s->getValue(), r.value);
        EXPECT_EQ(s->getPrecision(), 2);
    }
    EXPECT_FALSE(panel.getToggle("active")->getChecked());
    EXPECT_FALSE(panel.getToggle("Learn")->getChecked());
    // The panel sits against the right edge: 320 wide minus the 100-wide column gives x 220.
    EXPECT_EQ(panel.getPosition(), glm::vec2(220, 0));
    EXPECT_EQ(panel.getWidth(), 100);
    EXPECT_FALSE(panel.getAutoDraw());
    EXPECT_FALSE(panel.getVisible());
    EXPECT_FALSE(panel.getEnabled());

    PagePanel& sort = *page->getSortPanel();
    EXPECT_EQ(sort.getHeader()->getLabel(), "Select features");
    EXPECT_TRUE(sort.getItems().empty());
    EXPECT_EQ(sort.getPosition(), glm::vec2(0, 0));
    // Only a frame run with the page on screen shows and enables the panel. The sort panel stays
    // hidden even then.
    frame(*page, true);
    EXPECT_TRUE(panel.getVisible());
    EXPECT_TRUE(panel.getEnabled());
    EXPECT_FALSE(sort.getVisible());
    EXPECT_FALSE(sort.getEnabled());
    // After the resize the panel follows the right edge to 1300 - 100 = 1000.
    page->resize(1300, 800);
    EXPECT_EQ(panel.getPosition(), glm::vec2(1000, 0));
    EXPECT_EQ(sort.getPosition(), glm::vec2(200, 0));

    // The page sends only multi-value messages, which are the x and y pairs that sent() reads.
    EXPECT_FALSE(page->getSendsValues());
    EXPECT_TRUE(page->getSendsMultiValues());
    EXPECT_FALSE(page->getSendsStrings());
    EXPECT_FALSE(page->getAlwaysReceiveMouse());
    EXPECT_EQ(page->getCanvas().getWidth(), float(kCanvas));
    EXPECT_EQ(page->getCanvas().getHeight(), float(kCanvas));
}

// Builds pages without setup. Each start phase must be a whole number in [0, 10000), with y
// exactly 1000 above x.
TEST(NoiseGenerator, StartPhasesAreWholeNumbersBelowTenThousandThousandApartAndDifferPerPage) {
    std::vector<float> phases;
    for (int i = 0; i < 20; ++i) {
        TestNoise page;
        EXPECT_EQ(page.phaseX, std::trunc(page.phaseX));
        EXPECT_GE(page.phaseX, 0);
        EXPECT_LT(page.phaseX, 10000);
        EXPECT_EQ(page.phaseY, page.phaseX + 1000);
        phases.push_back(page.phaseX);
    }
    // After sorting, std::unique moves duplicates to the end. More than 10 distinct values among
    // 20 pages shows that start phases differ from page to page.
    std::sort(phases.begin(), phases.end());
    EXPECT_GT(std::unique(phases.begin(), phases.end()) - phases.begin(), 10);
}

// Before any update the canvas is clear, white with alpha 0. Three inactive frames then send
// nothing, move no phase, and keep the position at (-1, -1), which the page reports before any
// point exists.
TEST(NoiseGenerator, ANewPageIsInactiveSendsNothingAndItsFirstCanvasIsTheWhiteBoxWithTheCross) {
    auto page = makePage();
    ofPixels before = canvasPixels(*page);
    EXPECT_TRUE(colorNear(before.getColor(5, 5), ofColor(255, 255, 255, 0)));
    // The phase is kept so the check can show that inactive frames leave it where it was.
    const double phase = page->phaseX;
    for (int i = 0; i < 3; ++i) {
        frame(*page);
        EXPECT_TRUE(sent(*page).empty());
    }
    EXPECT_FALSE(page->isActive());
    EXPECT_EQ(page->getPosition(), glm::vec2(-1, -1));
    EXPECT_EQ(page->phaseX, phase);

    ofPixels px = canvasPixels(*page);
    // The box covers the canvas; the cross is 40 long and 8 wide at the
    // centre (100, 100); there is no dot.
    for (glm::ivec2 p : {glm::ivec2(1, 1), glm::ivec2(198, 198), glm::ivec2(100, 125),
                         glm::ivec2(125, 100), glm::ivec2(60, 140)})
        EXPECT_TRUE(colorNear(px.getColor(p.x, p.y), kWhite)) << p.x << ", " << p.y;
    // These probes lie within 20 of the centre along the cross's arms. The white probes at 25 from
    // the centre are past the arm ends.
    for (glm::ivec2 p : {glm::ivec2(100, 100), glm::ivec2(83, 100), glm::ivec2(117, 101),
                         glm::ivec2(100, 83), glm::ivec2(102, 117)})
        EXPECT_TRUE(colorNear(px.getColor(p.x, p.y), kGrey)) << p.x << ", " << p.y;
    // Searches the whole canvas, with a tolerance of 20, for dot-coloured pixels. An inactive page
    // draws no dot.
    int dotPixels = 0;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            if (colorNear(px.getColor(x, y), kDot, 20)) ++dotPixels;
    EXPECT_EQ(dotPixels, 0);
}

// With radius x 0.25 the point's x stays in 0.5 ± 0.25. With centre y 0.3 and radius y 0.1, y
// stays in 0.2..0.4. The ASSERTs check these ranges before any pixel is probed.
TEST(NoiseGenerator, TheCanvasShowsASmallerBoxOverBlackAndTheDotWhereThePointIs) {
    auto page = makePage();
    slider(*page, "radius x")->setValue(0.25, true);
    slider(*page, "radius y")->setValue(0.1, true);
    slider(*page, "center y")->setValue(0.3, true);
    toggle(*page, "active")->setChecked(true, true);
    frame(*page);
    ofPixels px = canvasPixels(*page);
    const glm::vec2 p = page->getPosition();
    ASSERT_GE(p.x, 0.25f);
    ASSERT_LE(p.x, 0.75f);
    ASSERT_GE(p.y, 0.2f);
    ASSERT_LE(p.y, 0.4f);
    // The point is scaled to canvas pixels, e.g. x 0.6 gives column 120. Five pixels to the right
    // is still inside a dot of diameter 15.
    const glm::ivec2 dot(int(p.x * kCanvas), int(p.y * kCanvas));
    EXPECT_TRUE(colorNear(px.getColor(dot.x, dot.y), kDot));
    EXPECT_TRUE(colorNear(px.getColor(dot.x + 5, dot.y), kDot));
    // The dot is fully opaque, unlike the clear canvas of a new page.
    EXPECT_EQ(px.getColor(dot.x, dot.y).a, 255);
    // Box: x 50..150, y 40..80, the cross at (100, 60); probes that the dot
    // (diameter 15) covers are left out.
    struct Probe {
        int x, y;
        ofColor color;
    };
    int looked = 0;
    for (Probe probe : {Probe{30, 60, kBlack}, Probe{160, 60, kBlack}, Probe{100, 30, kBlack},
                        Probe{100, 90, kBlack}, Probe{55, 45, kWhite}, Probe{145, 75, kWhite},
                        Probe{55, 75, kWhite}, Probe{100, 60, kGrey}, Probe{84, 60, kGrey},
                        Probe{116, 60, kGrey}}) {
        // Probes within 12 of the dot's centre are skipped. That is beyond the dot's radius of
        // 7.5, which leaves room for antialiased edges.
        if (glm::distance(glm::vec2(probe.x, probe.y), glm::vec2(dot)) < 12) continue;
        ++looked;
        EXPECT_TRUE(colorNear(px.getColor(probe.x, probe.y), probe.color))
            << probe.x << ", " << probe.y;
    }
    // The dot can cover only a few of the ten probes, so at least eight are always checked.
    EXPECT_GE(looked, 8);
}

// While the box stays, an update paints only around the dot; the canvas
// must hold what a whole redraw gives, byte for byte.
TEST(NoiseGenerator, TheCanvasUpdatedAroundTheMovingDotEqualsAWholeRedraw) {
    // Compares the canvas after many partial updates with a full repaint of the same state, byte
    // for byte.
    auto page = makePage();
    // A negative radius (from page data) gives a box of negative height.
    ofJson data = pageData();
    data["active"] = true;
    data["xSpeed"] = 10;
    data["ySpeed"] = 7;
    data["radius x"] = 0.3;
    data["radius y"] = -0.2;
    // Speeds of 10 and 7 move the point quickly. The negative radius y checks that partial updates
    // also handle a box whose height is negative.
    ASSERT_TRUE(page->loadJson(data));
    // Rounds 0 and 2: the box stays. 1 and 3: it moves once by a control
    // address. 4 to 7: it moves in every update, as when another module
    // drives it, by small steps, then by steps of half the canvas (round 6
    // off screen but for its last update), then its radius grows past it.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 25; ++i) {
            const float f = float(i);
            // Rounds 4 and 6 move the centre on every update. In round 6 y falls by 0.02 a step,
            // so over 25 updates the box drifts far across the canvas.
            if (round == 4 || round == 6) {
                page->setControl("control/x", 0.4f + 0.013f * f);
                page->setControl("control/y", 0.6f - (round == 6 ? 0.02f : 0.0071f) * f);
            }
            // Round 5 jumps x between 0.2 and 0.75 on every update, so the box moves by about half
            // the canvas each time.
            if (round == 5) page->setControl("control/x", i % 2 ? 0.2f : 0.75f);
            if (round == 7) {
                page->setControl("control/y", 0.3f + 0.01f * f);
                slider(*page, "radius x")->setValue(0.1 + 0.04 * double(i), true);
            }
            // In round 6 the page is off screen for every update but the last. The canvas must
            // still come out right on that last update.
            page->setOnScreen(round != 6 || i == 24);
            frame(*page);
        }
        // In rounds 1 and 3 the box moves once, to x 0.3 or 0.5, before the two closing frames.
        if (round % 2 == 1 && round < 4) page->setControl("control/x", 0.2f + 0.1f * float(round));
        frame(*page);
        frame(*page);
        // The canvas is captured after partial updates and kept for the comparison.
        ofPixels updated = canvasPixels(*page);
        // Clearing canvasDrawn and switching the page off before one more frame freezes the point
        // and gives the full redraw to compare against.
        page->canvasDrawn = false;
        toggle(*page, "active")->setChecked(false, true);
        frame(*page);
        ofPixels whole = canvasPixels(*page);
        // Switched back on, the next round's first update adds no phase step, so the rounds stay
        // independent.
        toggle(*page, "active")->setChecked(true, true);
        ASSERT_EQ(updated.size(), whole.size());
        int differ = 0;
        for (std::size_t k = 0; k < whole.size(); ++k)
            if (updated.getData()[k] != whole.getData()[k]) ++differ;
        EXPECT_EQ(differ, 0);
    }
}

// The canvas's shapes gathered into one batch against one draw call a
// shape, over the same moves: the dot alone, the box stepping, jumping by
// half the canvas (a whole repaint) and growing, off screen and back.
TEST(NoiseGenerator, TheCanvasDrawnInOneBatchEqualsItDrawnOneCallAShape) {
    auto batched = makePage();
    auto single = makePage();
    // One page draws each shape with its own call; the other batches them. Everything else about
    // the two pages is the same.
    single->canvasDrawing = NoiseGenerator::CanvasDrawing::oneByOne;
    ofJson data = pageData();
    data["active"] = true;
    data["xSpeed"] = 10;
    data["ySpeed"] = 7;
    data["radius x"] = 0.3;
    data["radius y"] = -0.2;
    for (TestNoise* page : {batched.get(), single.get()}) {
        ASSERT_TRUE(page->loadJson(data));
        // Both pages get the same phases so that they compute the same noise and the same point.
        page->phaseX = 17;
        page->phaseY = 1017;
    }
    uint64_t ms = 500000;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 20; ++i) {
            const float f = float(i);
            // The clock moves once per step, and both pages update at that same time. frame() is
            // not used here because its static counter would move the clock between the two pages.
            setClock(ms += 17);
            for (TestNoise* page : {batched.get(), single.get()}) {
                if (round == 1) page->setControl("control/x", 0.4f + 0.013f * f);
                if (round == 2) page->setControl("control/y", i % 2 ? 0.2f : 0.75f);
                if (round == 3) slider(*page, "radius x")->setValue(0.1 + 0.04 * double(i), true);
                // Round 4 keeps both pages off screen until its last step, like round 6 of the
                // previous check.
                page->setOnScreen(round != 4 || i == 19);
                page->setSelected(false);
                page->update();
                page->clearQueues();
            }
        }
        // After each round the two canvases must be identical, byte for byte.
        ofPixels one = canvasPixels(*batched), each = canvasPixels(*single);
        ASSERT_EQ(one.size(), each.size());
        int differ = 0;
        for (std::size_t k = 0; k < one.size(); ++k)
            if (one.getData()[k] != each.getData()[k]) ++differ;
        EXPECT_EQ(differ, 0);
    }
}

// Each active update first moves the phases on by speed x 1.2 for every
// second since the last one (speed x 0.02 per frame at 60 frames a second;
// nothing in the first update after switching on), then sends the noise of
// both. The phases are doubles: the slow y phase moves in every update.
TEST(NoiseGenerator, WhileActiveEachUpdateSendsXThenYAndAdvancesThePhasesBySpeedAndTime) {
    auto page = makePage();
    // Slider values are held as floats, which is why the expected steps use double(3.7f).
    slider(*page, "x speed")->setValue(3.7, true);
    slider(*page, "y speed")->setValue(0.01, true);
    toggle(*page, "active")->setChecked(true, true);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const double x = page->phaseX, y = page->phaseY;
        // The clock moves 20 ms per update, so every update after the first covers 0.02 s. For
        // example, x gains 3.7 × 1.2 × 0.02 = 0.0888 and y gains 0.01 × 1.2 × 0.02 = 0.00024.
        setClock(50000 + 20 * uint64_t(i));
        page->update();
        std::vector<ValueMessage> out = sent(*page);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].name, "/global/control/x");
        EXPECT_EQ(out[1].name, "/global/control/y");
        // The two messages hold the point the page reports, x first, then y.
        EXPECT_EQ(glm::vec2(out[0].value, out[1].value), page->getPosition());
        const double seconds = i == 0 ? 0 : 0.02;
        EXPECT_NEAR(page->phaseX, x + double(3.7f) * 1.2 * seconds, 1e-9);
        EXPECT_NEAR(page->phaseY, y + double(0.01f) * 1.2 * seconds, 1e-9);
        if (i > 0) {
            EXPECT_GT(page->phaseY, y);
        }
        // With the default centre and radius of 0.5, the value sent is the noise of the phase
        // itself.
        EXPECT_EQ(out[0].value, ofNoise(page->phaseX));
        EXPECT_EQ(out[1].value, ofNoise(page->phaseY));
    }
}

// A float phase of 4096 or more stood still at speed 0.01 (its step of
// 0.0002 rounded away), and from 8192 at 0.02: the largest start phases
// froze the point.
TEST(NoiseGenerator, AtTheSlowestSpeedsThePointStillMovesFromTheLargestStartPhases) {
    for (double speed : {0.01, 0.02}) {
        SCOPED_TRACE(speed);
        auto page = makePage();
        // These are the largest start phases. A float phase would lose a step of 0.0002 at this
        // size; the phases are doubles.
        page->phaseX = 9999;
        page->phaseY = 10999;
        slider(*page, "x speed")->setValue(speed, true);
        slider(*page, "y speed")->setValue(speed, true);
        toggle(*page, "active")->setChecked(true, true);
        std::vector<float> xs;
        for (int i = 0; i <= 100; ++i) {
            // Each frame sends x first, so message 0 is the x value of that frame.
            frame(*page);
            xs.push_back(sent(*page)[0].value);
        }
        // 100 frames at 60 a second.
        const double seconds = double(100 * 1000 / 60) / 1000;
        // 100 × 1000 / 60 is 1666 ms in integer arithmetic, so the phase should gain speed × 1.2 ×
        // 1.666. The frame clock's rounding can add about a millisecond, which stays inside the
        // 2e-3 × speed tolerance.
        EXPECT_NEAR(page->phaseX - 9999, speed * 1.2 * seconds, 2e-3 * speed);
        EXPECT_NEAR(page->phaseY - 10999, speed * 1.2 * seconds, 2e-3 * speed);
        int moves = 0;
        for (std::size_t k = 1; k < xs.size(); ++k)
            if (xs[k] != xs[k - 1]) ++moves;
        // More than 90 of the 100 changes between frames must alter the sent x.
        EXPECT_GT(moves, 90);
    }
}

// One second at 50 frames a second and at 10 takes both phases as far as
// 60 frames of speed x 0.02 do, and the point to the same place. Time spent
// inactive does not count.
TEST(NoiseGenerator, ThePointGoesByTheClockNotByTheFrame) {
    // Updates run at t = 0, frameMs, ..., 1000. The first update, right after switching on, adds
    // nothing, so both runs cover exactly 1 s. x gains 2 × 1.2 = 2.4 and y gains 0.5 × 1.2 = 0.6.
    auto run = [](int frameMs) {
        auto page = makePage();
        page->phaseX = 1234;
        page->phaseY = 2234;
        slider(*page, "x speed")->setValue(2, true);
        slider(*page, "y speed")->setValue(0.5, true);
        toggle(*page, "active")->setChecked(true, true);
        for (int t = 0; t <= 1000; t += frameMs) {
            setClock(20000 + uint64_t(t));
            page->update();
        }
        return page;
    };
    // At 20 ms the run makes 51 updates; at 100 ms it makes 11. Both must land on the same phases
    // and the same point.
    auto fast = run(20), slow = run(100);
    for (TestNoise* page : {fast.get(), slow.get()}) {
        EXPECT_NEAR(page->phaseX, 1234 + 60 * 2 * 0.02, 1e-9);
        EXPECT_NEAR(page->phaseY, 2234 + 60 * 0.5 * 0.02, 1e-9);
    }
    EXPECT_NEAR(fast->getPosition().x, slow->getPosition().x, 1e-6);
    EXPECT_NEAR(fast->getPosition().y, slow->getPosition().y, 1e-6);

    // The inactive update at 25000 ms moves nothing. The first update after switching back on, at
    // 26000 ms, also adds nothing, even though 5 s have passed.
    toggle(*slow, "active")->setChecked(false, true);
    setClock(25000);
    slow->update();
    toggle(*slow, "active")->setChecked(true, true);
    setClock(26000);
    slow->update();
    EXPECT_NEAR(slow->phaseX, 1234 + 60 * 2 * 0.02, 1e-9);
    // Half a second at speed 2 adds 1.2, which gives 1234 + 2.4 + 1.2 = 1234 + 90 × 2 × 0.02.
    setClock(26500);
    slow->update();
    EXPECT_NEAR(slow->phaseX, 1234 + 90 * 2 * 0.02, 1e-9);
}

TEST(NoiseGenerator, CentreAndRadiusOfAHalfReachTheWholeSquareAndAnEdgeBoxHoldsXAtOne) {
    struct Case {
        double centerX;
        float low, high;  // the range x must span, within 0.05
    };
    // Case 0.5 expects x to cover 0..1. Case 0.9 expects x from 0.9 - 0.5 = 0.4 up to 1, because
    // values past 1 are clamped.
    for (Case c : {Case{0.5, 0, 1}, Case{0.9, 0.4f, 1}}) {
        SCOPED_TRACE(c.centerX);
        auto page = makePage();
        slider(*page, "center x")->setValue(c.centerX, true);
        // At speed 10, each frame of about 1/60 s moves the phase by about 0.2. Over 1500 frames
        // the phase travels about 300.
        slider(*page, "x speed")->setValue(10, true);
        slider(*page, "y speed")->setValue(10, true);
        toggle(*page, "active")->setChecked(true, true);
        float lowX = 2, highX = -1, lowY = 2, highY = -1;
        int heldAtOne = 0;
        // Speed 10 steps the phase by 0.2: 1500 updates cross every cell
        // of the noise lattice.
        for (int i = 0; i < 1500; ++i) {
            frame(*page);
            std::vector<ValueMessage> out = sent(*page);
            ASSERT_EQ(out.size(), 2u);
            lowX = std::min(lowX, out[0].value);
            highX = std::max(highX, out[0].value);
            lowY = std::min(lowY, out[1].value);
            highY = std::max(highY, out[1].value);
            // Exact equality with 1 counts the frames where x was clamped at the edge of the
            // square.
            if (out[0].value == 1.0f) ++heldAtOne;
        }
        EXPECT_NEAR(lowX, c.low, 0.05);
        EXPECT_NEAR(highX, c.high, 0.05);
        EXPECT_LE(highX, 1.0f);
        EXPECT_GE(lowX, c.low - 1e-6f);
        EXPECT_NEAR(lowY, 0, 0.05);
        EXPECT_NEAR(highY, 1, 0.05);
        if (c.centerX == 0.9) {
            EXPECT_GT(heldAtOne, 50) << "x passes 1 often and is held there";
        }
    }
}

// At zero speed every update still sends both values, and they never change.
TEST(NoiseGenerator, WithBothSpeedsAtZeroThePointStandsStillAndIsStillSentEveryUpdate) {
    auto page = makePage();
    slider(*page, "x speed")->setValue(0, true);
    slider(*page, "y speed")->setValue(0, true);
    toggle(*page, "active")->setChecked(true, true);
    frame(*page);
    std::vector<ValueMessage> first = sent(*page);
    ASSERT_EQ(first.size(), 2u);
    for (int i = 0; i < 10; ++i) {
        frame(*page);
        std::vector<ValueMessage> out = sent(*page);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].value, first[0].value);
        EXPECT_EQ(out[1].value, first[1].value);
    }
}

TEST(NoiseGenerator, SwitchingOffFreezesPointPhasesAndOutputAndSwitchingOnResumes) {
    auto page = makePage();
    toggle(*page, "active")->setChecked(true, true);
    for (int i = 0; i < 3; ++i)
        frame(*page);
    // Clears whatever the active frames queued, so that the checks that follow start from an empty
    // queue.
    page->clearQueues();
    toggle(*page, "active")->setChecked(false, true);
    // The point and the phase are saved so the check can show that inactive frames do not touch
    // them.
    const glm::vec2 kept = page->getPosition();
    const double x = page->phaseX;
    for (int i = 0; i < 3; ++i) {
        frame(*page);
        EXPECT_TRUE(sent(*page).empty());
    }
    EXPECT_EQ(page->getPosition(), kept);
    EXPECT_EQ(page->phaseX, x);
    toggle(*page, "active")->setChecked(true, true);
    frame(*page);
    ASSERT_EQ(sent(*page).size(), 2u);
    // The first update after switching back on adds no step, so x is the noise of the saved phase.
    EXPECT_EQ(page->getPosition().x, ofNoise(x));
}

TEST(NoiseGenerator, ThePanelSetsTheFieldsAndInLearnModePicksTheControlInstead) {
    auto page = makePage();
    // The page is put on screen so the panel is enabled and takes the synthetic clicks.
    frame(*page, true);
    // Learn mode off: a click or a slider change sets the field.
    click(toggle(*page, "active"));
    EXPECT_TRUE(page->isActive());
    click(toggle(*page, "active"));
    EXPECT_FALSE(page->isActive());
    slider(*page, "center y")->setValue(0.8, true);
    EXPECT_FLOAT_EQ(page->getCenter().y, 0.8f) << "y is not inverted";
    slider(*page, "y speed")->setValue(7.25, true);
    EXPECT_FLOAT_EQ(page->getSpeed().y, 7.25f);

    // In learn mode, touching a control only selects it, as "kind/name". Sliders still move on
    // screen, but the fields they drive keep their values.
    click(toggle(*page, "Learn"));
    ASSERT_TRUE(page->controlLearn);
    click(toggle(*page, "active"));
    EXPECT_EQ(page->selectedControl, "toggle/active");
    EXPECT_FALSE(toggle(*page, "active")->getChecked());
    EXPECT_FALSE(page->isActive());
    for (const char* name :
         {"x speed", "y speed", "center x", "center y", "radius x", "radius y"}) {
        SCOPED_TRACE(name);
        const glm::vec4 before(page->getCenter(), page->getRadius());
        const glm::vec2 speeds = page->getSpeed();
        slider(*page, name)->setValue(0.33, true);
        EXPECT_EQ(page->selectedControl, std::string("slider/") + name);
        EXPECT_EQ(slider(*page, name)->getValue(), 0.33) << "the slider moves";
        EXPECT_EQ(glm::vec4(page->getCenter(), page->getRadius()), before);
        EXPECT_EQ(page->getSpeed(), speeds);
    }

    // Leaving the page ends learn mode and unticks the toggle.
    frame(*page, false);
    EXPECT_FALSE(page->controlLearn);
    EXPECT_FALSE(toggle(*page, "Learn")->getChecked());
    slider(*page, "radius x")->setValue(0.2, true);
    EXPECT_FLOAT_EQ(page->getRadius().x, 0.2f);
}

TEST(NoiseGenerator, LearnedMidiDrivesTheSlidersScaledAndTheCentreYInverted) {
    auto page = makePage();
    frame(*page, true);
    // In learn mode, a slider change picks the slider, and the next MIDI message binds its channel
    // and cc. The label then shows a note such as "(ch1/cc3)".
    click(toggle(*page, "Learn"));
    const std::pair<const char*, int> learned[] = {{"x speed", 1},  {"y speed", 2},
                                                   {"center x", 3}, {"center y", 4},
                                                   {"radius x", 5}, {"radius y", 6}};
    for (auto [name, cc] : learned) {
        slider(*page, name)->setValue(0.42, true);
        page->midiInput("port", 1, cc, 0.1f);
        EXPECT_EQ(slider(*page, name)->getLabelNote(), "(ch1/cc" + std::to_string(cc) + ")");
    }
    click(toggle(*page, "active"));
    page->midiInput("port", 1, 7, 0.1f);
    EXPECT_EQ(page->getMidiMappings().at("toggle/active"), "1/7");
    click(toggle(*page, "Learn"));
    ASSERT_FALSE(page->controlLearn);

    struct Case {
        int cc;
        float value;
        const char* slider;
        double shown;
    };
    // MIDI 0..1 is scaled onto each slider's range and rounded to two decimals, e.g. 0.5037 × 10 =
    // 5.037, shown as 5.04. Centre y is inverted: 1.0 gives 0 and 0.2 gives 0.8.
    for (Case c : {Case{1, 1.0f, "x speed", 10}, Case{2, 0.5037f, "y speed", 5.04},
                   Case{3, 0.25f, "center x", 0.25}, Case{4, 1.0f, "center y", 0},
                   Case{4, 0.2f, "center y", 0.8}, Case{5, 0.0f, "radius x", 0},
                   Case{6, 0.77f, "radius y", 0.77}}) {
        SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.value));
        page->midiInput("port", 1, c.cc, c.value);
        EXPECT_DOUBLE_EQ(slider(*page, c.slider)->getValue(), c.shown);
    }
    // The fields take the values the sliders show after rounding, such as 5.04f, not the raw MIDI
    // values.
    EXPECT_EQ(page->getSpeed(), glm::vec2(10, 5.04f));
    EXPECT_EQ(page->getCenter(), glm::vec2(0.25f, 0.8f));
    EXPECT_EQ(page->getRadius(), glm::vec2(0, 0.77f));

    // The toggle ticks at 0.75 and above, and the generator follows.
    page->midiInput("port", 1, 7, 0.75f);
    EXPECT_TRUE(page->isActive());
    EXPECT_TRUE(toggle(*page, "active")->getChecked());
    page->midiInput("port", 1, 7, 0.7f);
    EXPECT_FALSE(page->isActive());
    EXPECT_FALSE(toggle(*page, "active")->getChecked());

    // Saved as the sliders show them, to two decimals.
    ofJson saved = page->saveJson();
    // Saved floats keep the slider's rounding; 10 is written as "10.0".
    EXPECT_EQ(saved["xSpeed"].dump(), "10.0");
    EXPECT_EQ(saved["ySpeed"].dump(), "5.04");
    EXPECT_EQ(saved["center y"].dump(), "0.8");
}

TEST(NoiseGenerator, AMidiValueThatRoundsToWhatTheSliderShowsChangesNothing) {
    auto page = makePage();
    ASSERT_TRUE(page->getMidiMappings().empty());
    ofJson data = pageData();
    data["midi"] = midi({{"slider/center x", "1/3"}});
    ASSERT_TRUE(page->loadJson(data));
    // The centre moves by control address while the slider keeps 0.5.
    page->setControl("control/x", 0.2f);
    // 0.501 rounds to 0.50, which the slider already shows, so no change event fires and the field
    // keeps 0.2. 0.506 rounds to 0.51, which differs, so the field follows it.
    page->midiInput("port", 1, 3, 0.501f);
    EXPECT_EQ(slider(*page, "center x")->getValue(), 0.5);
    EXPECT_FLOAT_EQ(page->getCenter().x, 0.2f) << "no event reached the field";
    page->midiInput("port", 1, 3, 0.506f);
    EXPECT_EQ(slider(*page, "center x")->getValue(), 0.51);
    EXPECT_FLOAT_EQ(page->getCenter().x, 0.51f);
}

TEST(NoiseGenerator, MidiOutsideTheRangesAndKeysNamingNoControlOfThePageDriveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int channel, control;
        float value;
        bool accepted;
    };
    // Channels 0..16, controls 0..127 and values in 0..1 are accepted; NaN is not. An accepted 1.0
    // sets radius x to its maximum of 1, and a refused one leaves it at 0.5.
    for (Case c : {Case{16, 127, 1.0f, true}, Case{0, 0, 1.0f, true}, Case{17, 1, 1.0f, false},
                   Case{1, 128, 1.0f, false}, Case{-1, 1, 1.0f, false}, Case{1, 1, 1.0001f, false},
                   Case{1, 1, -0.01f, false}, Case{1, 1, nan, false}}) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.control) + " " +
                     std::to_string(c.value));
        auto page = makePage();
        ofJson data = pageData();
        data["midi"] = midi({{"slider/radius x", Page::sourceKey(c.channel, c.control)}});
        ASSERT_TRUE(page->loadJson(data));
        page->applyMidiMapping("port", c.channel, c.control, c.value);
        EXPECT_FLOAT_EQ(page->getRadius().x, c.accepted ? 1.0f : 0.5f);
    }

    // Bare kinds, the learn toggle, a button and unknown names share the
    // source of "radius y": only that slider moves, and every mapping is
    // kept and saved back.
    auto page = makePage();
    ofJson data = pageData();
    data["midi"] = midi({{"toggle", "1/9"},
                         {"slider", "1/9"},
                         {"toggle/Learn", "1/9"},
                         {"button/Clear mappings", "1/9"},
                         {"slider/speed", "1/9"},
                         {"dial/active", "1/9"},
                         {"slider/radius y", "1/9"}});
    ASSERT_TRUE(page->loadJson(data));
    page->midiInput("port", 1, 9, 1.0f);
    EXPECT_FALSE(toggle(*page, "Learn")->getChecked());
    EXPECT_FALSE(page->controlLearn);
    EXPECT_FALSE(page->isActive());
    EXPECT_EQ(page->getMidiMappings().size(), 7u);
    EXPECT_EQ(page->getRadius(), glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(page->getSpeed(), glm::vec2(1, 1));
    EXPECT_EQ(page->saveJson()["midi"].size(), 7u);
}

TEST(NoiseGenerator, ClearMappingsForgetsThemAndGivesTheLabelsBack) {
    auto page = makePage();
    ofJson data = pageData();
    data["midi"] = midi({{"slider/x speed", "2/10"}, {"toggle/active", "1/7"}});
    ASSERT_TRUE(page->loadJson(data));
    // A loaded mapping adds "(chN/ccM)" to the control's shown label.
    EXPECT_EQ(slider(*page, "x speed")->getShownLabel(), "Speed x (ch2/cc10)");
    EXPECT_EQ(toggle(*page, "active")->getShownLabel(), "Active (ch1/cc7)");
    // The page must be on screen for the click to reach the button.
    frame(*page, true);
    click(page->getPanel()->getButton("Clear mappings"));
    EXPECT_TRUE(page->getMidiMappings().empty());
    EXPECT_EQ(slider(*page, "x speed")->getShownLabel(), "Speed x");
    EXPECT_EQ(toggle(*page, "active")->getShownLabel(), "Active");
    // With no mappings left, the saved data has no "midi" key at all.
    EXPECT_FALSE(page->saveJson().contains("midi"));
}

TEST(NoiseGenerator, ControlAddressesSwitchOnlyAtExactlyOneAndMoveTheCentreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* address;
        float value;
        bool active;
        glm::vec2 center;
    };
    // "active" switches on only at exactly 1.0. "control/x" and "control/y" set the centre,
    // clamped to 0..1, and NaN leaves it alone. "control/x/y" sets x. An empty address, a leading
    // slash, "control" alone, "control/z" and "point/0/x" change nothing.
    const Case cases[] = {
        {"active", 1.0f, true, {0.5f, 0.5f}},       {"active", 0.99f, false, {0.5f, 0.5f}},
        {"active", 2.0f, false, {0.5f, 0.5f}},      {"active", nan, false, {0.5f, 0.5f}},
        {"active/x", 1.0f, true, {0.5f, 0.5f}},     {"control/y", 0.2f, false, {0.5f, 0.2f}},
        {"control/x", 1.5f, false, {1.0f, 0.5f}},   {"control/x", -3.0f, false, {0.0f, 0.5f}},
        {"control/x/y", 0.3f, false, {0.3f, 0.5f}}, {"control/x", nan, false, {0.5f, 0.5f}},
        {"control", 0.3f, false, {0.5f, 0.5f}},     {"control/z", 0.3f, false, {0.5f, 0.5f}},
        {"point/0/x", 0.3f, false, {0.5f, 0.5f}},   {"", 1.0f, false, {0.5f, 0.5f}},
        {"/active", 1.0f, false, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.value));
        auto page = makePage();
        page->setControl(c.address, c.value);
        EXPECT_EQ(page->isActive(), c.active);
        EXPECT_EQ(toggle(*page, "active")->getChecked(), c.active);
        EXPECT_EQ(page->getCenter(), c.center);
        // Control addresses change the fields only; the sliders keep showing 0.5.
        EXPECT_EQ(slider(*page, "center x")->getValue(), 0.5) << "the sliders keep their values";
        EXPECT_EQ(slider(*page, "center y")->getValue(), 0.5);
    }
    // Switched on by a control address, the page sends from the next update.
    auto page = makePage();
    // controlInput with 1 switches the page on, and the next update sends two messages. 0 switches
    // it off again.
    page->controlInput("active", 1.0f);
    frame(*page);
    EXPECT_EQ(sent(*page).size(), 2u);
    page->controlInput("active", 0.0f);
    frame(*page);
    EXPECT_TRUE(sent(*page).empty());
}

TEST(NoiseGenerator, SavedPageDataHasTheSevenKeysAndLoadsIntoAFreshPageAsItWas) {
    auto page = makePage();
    // The object dumps with its keys in sorted order, and the float speeds are written as 1.0.
    EXPECT_EQ(page->saveJson().dump(),
              R"({"active":false,"center x":0.5,"center y":0.5,"radius x":0.5,"radius y":0.5,)"
              R"("xSpeed":1.0,"ySpeed":1.0})");
    ofJson data = {{"active", true},   {"center x", 0.3},
                   {"center y", 0.7},  {"radius x", 0.12},
                   {"radius y", 0.45}, {"xSpeed", 2.5},
                   {"ySpeed", 0.04},   {"midi", midi({{"slider/center x", "1/3"}})}};
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_TRUE(page->isActive());
    EXPECT_TRUE(toggle(*page, "active")->getChecked());
    EXPECT_EQ(page->getCenter(), glm::vec2(0.3f, 0.7f));
    EXPECT_EQ(slider(*page, "radius x")->getValue(), 0.12);
    // The page must save exactly what it loaded, midi list included. A fresh page loaded from that
    // save must then save the same text.
    EXPECT_EQ(page->saveJson(), data);
    auto copy = makePage();
    ASSERT_TRUE(copy->loadJson(page->saveJson()));
    EXPECT_EQ(copy->saveJson().dump(), page->saveJson().dump());
}

TEST(NoiseGenerator, LoadedValuesStayInTheFieldsWhileTheSlidersShowThemRoundedAndClamped) {
    auto page = makePage();
    ofJson data = pageData();
    // Each value lies outside its slider's range or precision. The fields keep the values as
    // loaded, while the sliders show them clamped or rounded, e.g. 15 shown as 10 and 0.123 shown
    // as 0.12.
    data["xSpeed"] = 15;
    data["center x"] = 0.123;
    data["radius y"] = -2;
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(page->getSpeed().x, 15.0f);
    EXPECT_EQ(slider(*page, "x speed")->getValue(), 10);
    EXPECT_EQ(page->getCenter().x, 0.123f);
    EXPECT_EQ(slider(*page, "center x")->getValue(), 0.12);
    EXPECT_EQ(page->getRadius().y, -2.0f);
    EXPECT_EQ(slider(*page, "radius y")->getValue(), 0);
    EXPECT_EQ(page->saveJson()["xSpeed"], 15.0);
    // A MIDI maximum on "x speed" gives 10, which the slider already shows:
    // the loaded 15 stays.
    ofJson mapped = data;
    mapped["midi"] = midi({{"slider/x speed", "1/1"}});
    ASSERT_TRUE(page->loadJson(mapped));
    // MIDI at its maximum gives 10, which the slider already shows. No change event fires, so the
    // field keeps 15.
    page->midiInput("port", 1, 1, 1.0f);
    EXPECT_EQ(page->getSpeed().x, 15.0f);
    // A point of a negative radius still lies in the square.
    toggle(*page, "active")->setChecked(true, true);
    frame(*page);
    // Even with radius y at -2, both sent values stay inside 0..1.
    for (const ValueMessage& m : sent(*page)) {
        EXPECT_GE(m.value, 0.0f);
        EXPECT_LE(m.value, 1.0f);
    }
}

TEST(NoiseGenerator, MalformedPageDataIsRefusedWholeAndLeavesThePageAsItWas) {
    struct Case {
        const char* what;
        ofJson data;
    };
    auto without = [](const char* key) {
        ofJson d = pageData();
        d.erase(key);
        return d;
    };
    auto with = [](const char* key, ofJson value) {
        ofJson d = pageData();
        d[key] = std::move(value);
        return d;
    };
    // Each case lacks a required key, gives a key the wrong JSON type, holds a number beyond float
    // range (1e39), or has a malformed midi list.
    const Case cases[] = {
        {"null", nullptr},
        {"an array", ofJson::array({1, 2})},
        {"an empty object", ofJson::object()},
        {"no active", without("active")},
        {"no center x", without("center x")},
        {"no center y", without("center y")},
        {"no radius x", without("radius x")},
        {"no radius y", without("radius y")},
        {"no xSpeed", without("xSpeed")},
        {"no ySpeed", without("ySpeed")},
        {"active 1", with("active", 1)},
        {"active a string", with("active", "true")},
        {"center x a string", with("center x", "0.5")},
        {"radius y a boolean", with("radius y", true)},
        {"ySpeed null", with("ySpeed", nullptr)},
        {"xSpeed an array", with("xSpeed", ofJson::array({1}))},
        {"center y beyond a float", with("center y", 1e39)},
        {"midi not an array", with("midi", "slider/x speed")},
        {"midi element without value", with("midi", ofJson::array({{{"name", "toggle/active"}}}))},
        {"midi value without a slash",
         with("midi", ofJson::array({{{"name", "toggle/active"}, {"value", "17"}}}))},
    };
    auto page = makePage();
    ofJson kept = {{"active", true},  {"center x", 0.3},
                   {"center y", 0.7}, {"radius x", 0.1},
                   {"radius y", 0.2}, {"xSpeed", 4.0},
                   {"ySpeed", 5.0},   {"midi", midi({{"slider/y speed", "3/4"}})}};
    ASSERT_TRUE(page->loadJson(kept));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is seeded with xSpeed 9, so the check can show that a refused read leaves it
        // untouched.
        NoisePageData record;
        record.xSpeed = 9;
        EXPECT_FALSE(readNoisePageData(c.data, record));
        EXPECT_EQ(record.xSpeed, 9.0f) << "the record is left alone";
        // A refused load must leave everything as it was, including the fields, the mappings with
        // their label notes, and the slider values.
        EXPECT_FALSE(page->loadJson(c.data));
        EXPECT_EQ(page->saveJson(), kept);
        EXPECT_EQ(slider(*page, "y speed")->getShownLabel(), "Speed y (ch3/cc4)");
        EXPECT_EQ(slider(*page, "center x")->getValue(), 0.3);
    }
}

TEST(NoiseGenerator, DrawShowsTheCanvasInTheSquareBesideAGreyPanelColumn) {
    auto page = makePage();
    slider(*page, "radius x")->setValue(0.25, true);
    slider(*page, "center y")->setValue(0.25, true);
    slider(*page, "radius y")->setValue(0.25, true);
    // An inactive frame draws the box and the cross but no dot.
    frame(*page);
    // The square is 220 wide at (0, 10): the box spans x 55..165 and y
    // 10..120, the cross is at (110, 65).
    ofPixels px = renderToPixels(320, 240, [&] { page->draw(); });
    EXPECT_TRUE(colorNear(px.getColor(20, 100), kBlack, 8));
    EXPECT_TRUE(colorNear(px.getColor(70, 50), kWhite, 8));
    EXPECT_TRUE(colorNear(px.getColor(200, 50), kBlack, 8));
    EXPECT_TRUE(colorNear(px.getColor(70, 180), kBlack, 8));
    EXPECT_TRUE(colorNear(px.getColor(110, 65), kGrey, 8));
    // y 5 is above the square, where the background shows.
    EXPECT_TRUE(colorNear(px.getColor(110, 5), kWhite)) << "above the square";
    // The panel is hidden: the grey 50 column shows.
    EXPECT_TRUE(colorNear(px.getColor(300, 200), ofColor(50, 50, 50, 255)));
}

TEST(NoiseGenerator, TheThumbnailIsTheLiveCanvasInsideADarkenedTile) {
    auto page = makePage();
    slider(*page, "radius x")->setValue(0.25, true);
    frame(*page);
    // The tile (10, 20, 100, 100) with margin 4: the canvas at (12, 22),
    // 96 x 96, the box spanning x 36..84 of the tile.
    ofPixels px = renderToPixels(160, 160, [&] { page->drawThumbnail(10, 20, 100, 100, 4); });
    EXPECT_TRUE(colorNear(px.getColor(5, 50), kWhite)) << "outside the tile";
    // Black of alpha 100 over white in the margin.
    EXPECT_NEAR(px.getColor(11, 70).r, 155, 3);
    EXPECT_TRUE(colorNear(px.getColor(20, 70), kBlack, 8));
    EXPECT_TRUE(colorNear(px.getColor(50, 30), kWhite, 8));
    EXPECT_TRUE(colorNear(px.getColor(60, 70), kGrey, 12));
    // Live: the next update's box shows in the next thumbnail.
    page->setControl("control/x", 0.0f);
    frame(*page);
    px = renderToPixels(160, 160, [&] { page->drawThumbnail(10, 20, 100, 100, 4); });
    EXPECT_TRUE(colorNear(px.getColor(20, 30), kWhite, 8));
    EXPECT_TRUE(colorNear(px.getColor(50, 30), kBlack, 8));
}
