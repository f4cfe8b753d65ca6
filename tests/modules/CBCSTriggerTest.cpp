// The Concatenate page's trigger modes on a clock held by the test and a
// seeded random source: what leaves at each frame, at two frame rates, for
// each mode; farthest first; and the settings on the panel, in the page data,
// under their control addresses and through MIDI.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "CBCSPage.h"
#include "GlTestWindow.h"
#include "GuiInput.h"
#include "PageTestHelpers.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {

// Using-declarations make the page's protected members public here, so the tests can read the map
// and learned control and set the learn flag and the trigger folder directly.
class TestCBCSPage : public CBCSPage {
  public:
    using CBCSPage::controlLearn;
    using CBCSPage::map;
    using CBCSPage::selectedControl;
    using CBCSPage::triggerFolder;
};

// Each test gets a fresh page under the address "concatenate/1", left unselected; play marks it
// selected again before every update.
std::unique_ptr<TestCBCSPage> makePage() {
    auto page = std::make_unique<TestCBCSPage>();
    page->setup("concatenate/1", 200, 200, 100, ofTrueTypeFont(), 50);
    page->setSelected(false);
    return page;
}

// The clock held at a time of the test's for the test's length.
class HeldClock {
  public:
    // Sets the elapsed-time override to 0 on construction and clears it on destruction, so the
    // clock only moves when play or a test sets it. A HeldClock declared inside a loop body resets
    // the clock on every pass.
    HeldClock() { ofSetElapsedTimeMillis(0); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// Active page data of units at (x, 0.5), named u0, u1, ... with position
// 10 * i and single-file position 1000 + i.
ofJson corpus(const std::vector<double>& xs, double radius) {
    // Every unit is placed at y 0.5, the same y that at() gives the cursor by default, so only the
    // x distance matters. The radius written here is the page's radius, not necessarily the map's.
    ofJson data = {
        {"active", true}, {"radius", radius}, {"selected", {"", ""}}, {"points", ofJson::array()}};
    for (std::size_t i = 0; i < xs.size(); ++i)
        data["points"].push_back({{"name", "u" + std::to_string(i)},
                                  {"x", xs[i]},
                                  {"y", 0.5},
                                  {"position", 10.0 * double(i)},
                                  {"single-file-position", 1000.0 + double(i)}});
    return data;
}

// n units from x 0.1 on, 0.01 apart.
std::vector<double> line(int n) {
    // For example, line(30) gives x from 0.10 to 0.39, which puts u15 at 0.25.
    std::vector<double> xs;
    for (int i = 0; i < n; ++i)
        xs.push_back(0.1 + 0.01 * i);
    return xs;
}

// One record for each frame that sent strings: the time is the whole-ms value the clock was set
// to, and the strings are copied as they stood after that frame.
struct Sent {
    double at = 0;                     // ms
    std::vector<std::string> strings;  // "<rank>;<name>;<position>"
    std::size_t values = 0;            // single-file positions queued
};

// Frames every frameMs over [from, from + length] ms, the clock set to each
// frame's time (whole ms, as the clock counts) before it: what each frame
// that sent anything sent.
std::vector<Sent> play(TestCBCSPage& page, double from, double length, double frameMs) {
    // The 1e-9 slack keeps the last frame at exactly from + length despite float steps; with
    // length 0 it gives one frame at from. Frame times are truncated to whole ms, so at 60 fps the
    // second frame runs at 16 ms, not 16.67. The queues are cleared before each update, so each
    // record holds only that frame's output.
    std::vector<Sent> sent;
    for (int k = 0; from + k * frameMs <= from + length + 1e-9; ++k) {
        const double t = from + k * frameMs;
        ofSetElapsedTimeMillis(uint64_t(t));
        page.clearQueues();
        page.setSelected(true);
        page.update();
        if (!page.stringOutputsView().empty())
            sent.push_back(
                {double(uint64_t(t)), page.stringOutputsView(), page.multiValueQueueView().size()});
    }
    return sent;
}

// Takes the text between the first and second ';'. For "0;u3;30", first is 1 and the second ';' is
// at 4, so the result is substr(2, 2), which is "u3".
std::string unitName(const std::string& string) {
    const std::size_t first = string.find(';');
    return string.substr(first + 1, string.find(';', first + 1) - first - 1);
}

// Moves the cursor through the page's control addresses rather than the map, so the page's own
// handling of x and y is exercised.
void at(TestCBCSPage& page, float x, float y = 0.5f) {
    page.setControl("control/x", x);
    page.setControl("control/y", y);
}

}  // namespace

// The cursor at 0.5 has u0 at distance 0 and u1 at 0.02 inside the circle, and u2 at 0.9 outside
// it, so each send is those two, each with one single-file value. Over 2100 ms from 10000, a 250
// ms period gives sends at 0, 250, ... 2000 after the first frame, which is nine. The extra 1 ms
// in the upper bound allows for frame times truncated to whole ms.
TEST(CBCSTrigger, AMetronomeSendsTheStandingSelectionEveryPeriodWithinAFrameAtBothFrameRates) {
    for (double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        HeldClock clock;
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(corpus({0.5, 0.52, 0.9}, 0.2)));
        page->setControl("trigger/mode", 1);
        page->setControl("trigger/period", 250);
        at(*page, 0.5f);
        const double frameMs = 1000.0 / fps;
        const std::vector<Sent> sent = play(*page, 10000, 2100, frameMs);
        // Periods from the first frame at 0, 250, ..., 2000 ms.
        ASSERT_EQ(sent.size(), 9u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            const double due = sent[0].at + 250.0 * double(i);
            EXPECT_GE(sent[i].at, due);
            EXPECT_LT(sent[i].at, due + frameMs + 1);
            EXPECT_EQ(sent[i].strings, (std::vector<std::string>{"0;u0;0", "1;u1;10"}));
            EXPECT_EQ(sent[i].values, 2u);
        }
    }
}

// The first play sends at 0, 100 and 200. The jump straight to 1250 gives one send there, and the
// next fall at 1350 and 1450, counted from 1250 rather than from 1300 on the old grid.
TEST(CBCSTrigger, AStallLongerThanAPeriodSendsOnceAndTheBeatGoesOnFromItsEnd) {
    HeldClock clock;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(corpus({0.5}, 0.2)));
    page->setControl("trigger/mode", 1);
    page->setControl("trigger/period", 100);
    at(*page, 0.5f);
    const std::vector<Sent> before = play(*page, 0, 250, 10);
    ASSERT_EQ(before.size(), 3u);  // 0, 100, 200
    // Nothing runs for a second: one send at its end, not ten.
    const std::vector<Sent> after = play(*page, 1250, 250, 10);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].at, 1250);
    EXPECT_EQ(after[1].at, 1350);
    EXPECT_EQ(after[2].at, 1450);
}

// The mode and period are loaded from the data keys here, not through the controls. Once "active"
// is set, the first send lands on the first frame, at 537, and the beat runs from there (637,
// 737), not from multiples of 100.
TEST(CBCSTrigger, PeriodicModesSendNothingWhileInactiveAndBeginTheirBeatWhenActive) {
    HeldClock clock;
    auto page = makePage();
    ofJson data = corpus({0.5}, 0.2);
    data["active"] = false;
    data["trigger mode"] = "metronome";
    data["period"] = 100;
    ASSERT_TRUE(page->loadJson(data));
    at(*page, 0.5f);
    EXPECT_TRUE(play(*page, 0, 500, 10).empty());
    page->setControl("active", 1);
    const std::vector<Sent> sent = play(*page, 537, 200, 10);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].at, 537);
    EXPECT_EQ(sent[1].at, 637);
}

// noRepeat 32 asks for more than the circle can avoid, and the single-unit corpus leaves nothing
// to avoid at all.
TEST(CBCSTrigger, RandomPlaysOneUnitInsideTheRadiusEachPeriodAndNoneOfTheLastN) {
    // 30 units 0.01 apart under a circle of radius 0.1 around x 0.25: the
    // units strictly within it, by the positions themselves.
    struct Case {
        int noRepeat;
        int units;  // of the corpus
    };
    for (Case c : {Case{0, 30}, Case{3, 30}, Case{18, 30}, Case{32, 30}, Case{4, 1}}) {
        SCOPED_TRACE("no repeat " + std::to_string(c.noRepeat) + ", " + std::to_string(c.units) +
                     " units");
        HeldClock clock;
        ofSeedRandom(7);
        auto page = makePage();
        ASSERT_TRUE(
            page->loadJson(corpus(c.units == 1 ? std::vector<double>{0.25} : line(c.units), 0.2)));
        page->setControl("trigger/mode", 2);
        page->setControl("trigger/period", 50);
        page->setControl("trigger/no-repeat", float(c.noRepeat));
        at(*page, 0.25f);
        // The test builds its own set of units inside the circle from the map's positions and
        // radius. Because every y equals the cursor's y, the x difference alone is the distance.
        std::set<std::string> inside;
        const auto& positions = page->getMap().getPositions();
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (std::fabs(positions[i].x - 0.25f) < page->getMap().getRadius())
                inside.insert("u" + std::to_string(i));
        ASSERT_FALSE(inside.empty());

        // Frames from 0 to 9990 ms every 10 ms hold periods starting at 0, 50, ... 9950, which is
        // 200 sends.
        const std::vector<Sent> sent = play(*page, 0, 200 * 50 - 1, 10);
        ASSERT_EQ(sent.size(), 200u);
        std::vector<std::string> played;
        for (const Sent& s : sent) {
            ASSERT_EQ(s.strings.size(), 1u);
            EXPECT_EQ(s.strings[0].substr(0, 2), "0;");
            EXPECT_EQ(s.values, 1u);
            played.push_back(unitName(s.strings[0]));
            EXPECT_TRUE(inside.count(played.back())) << played.back() << " is outside";
        }
        // None of the last N again, as far as the circle leaves a choice.
        const std::size_t window = std::min(std::size_t(c.noRepeat), inside.size() - 1);
        // With k units in the circle, at most k - 1 others can be avoided, so the window checked
        // is noRepeat clamped to inside.size() - 1. This makes it 0 for the single unit.
        for (std::size_t i = 0; i < played.size(); ++i)
            for (std::size_t back = 1; back <= window && back <= i; ++back)
                ASSERT_NE(played[i], played[i - back])
                    << "period " << i << " repeats " << back << " back";
        // Every unit of the circle comes up in 200 periods.
        EXPECT_EQ(std::set<std::string>(played.begin(), played.end()), inside);
        // The selection is the unit played.
        ASSERT_EQ(page->getMap().getSelection().size(), 1u);
        EXPECT_EQ("u" + std::to_string(page->getMap().getSelection()[0]), played.back());
    }
}

// The seed is set before the page is made, so both runs draw the same random sequence. Periods of
// 50 ms over 0 to 1000 ms inclusive give 21 sends.
TEST(CBCSTrigger, RandomPlaysTheSameUnitsForTheSameSeed) {
    auto run = [] {
        HeldClock clock;
        ofSeedRandom(99);
        auto page = makePage();
        EXPECT_TRUE(page->loadJson(corpus(line(30), 0.2)));
        page->setControl("trigger/mode", 2);
        page->setControl("trigger/period", 50);
        at(*page, 0.25f);
        std::vector<std::string> played;
        for (const Sent& s : play(*page, 0, 1000, 10))
            played.push_back(s.strings.at(0));
        return played;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first.size(), 21u);
    EXPECT_EQ(run(), first);
}

// Each move plays one frame at time 0, so any send comes from the change in the nearest unit, not
// from the clock. At 0.1, u0 is at 0 and u1 at 0.1, while u2 sits exactly on the radius 0.2 and is
// left out, hence two strings.
TEST(CBCSTrigger, AFenceStaysSilentWhileTheNearestUnitStaysAndSendsWhenItChanges) {
    HeldClock clock;
    auto page = makePage();
    // u0, u1, u2 at 0.1, 0.2, 0.3 under a circle of radius 0.2 (the page's
    // radius is its diameter).
    ASSERT_TRUE(page->loadJson(corpus({0.1, 0.2, 0.3}, 0.4)));
    page->setControl("trigger/mode", 3);
    std::vector<std::pair<float, std::vector<std::string>>> sent;
    auto moveTo = [&](float x) {
        at(*page, x);
        for (const Sent& s : play(*page, 0, 0, 1))
            sent.push_back({x, s.strings});
    };
    // From 0.1 to 0.3 by 0.01: the nearest changes past 0.15 and past 0.25.
    for (int i = 0; i <= 20; ++i)
        moveTo(0.1f + 0.01f * float(i));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FLOAT_EQ(sent[0].first, 0.1f);
    EXPECT_EQ(sent[0].second, (std::vector<std::string>{"0;u0;0", "1;u1;10"}));
    // Halfway the distances are equal but for the last bit of a float.
    EXPECT_NEAR(sent[1].first, 0.155f, 0.0051f);
    EXPECT_EQ(sent[1].second[0], "0;u1;10");
    EXPECT_NEAR(sent[2].first, 0.255f, 0.0051f);
    EXPECT_EQ(sent[2].second, (std::vector<std::string>{"0;u2;20", "1;u1;10", "2;u0;0"}));
    // Standing still a while sends nothing either.
    EXPECT_TRUE(play(*page, 100, 1000, 10).empty());
    // Out of every unit's reach nothing goes; back, the same unit is new again.
    sent.clear();
    // At 0.9 every unit is 0.6 or more away, so the fence has no nearest unit. The return to 0.3
    // then counts u2 as a change and sends it.
    moveTo(0.9f);
    EXPECT_TRUE(sent.empty());
    moveTo(0.3f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second[0], "0;u2;20");
}

// 100 periods of 100 ms at 60 fps. The bounds for 50 and 10 are loose ranges for the seed used,
// while 0 and 100 must be exact. Every send has to fall on a period boundary, give or take one
// frame plus the ms truncation.
TEST(CBCSTrigger, ChanceSendsNothingAtNoneEveryPeriodAtAHundredAndSomeInBetween) {
    struct Case {
        float chance;
        std::size_t fewest, most;  // of 100 periods
    };
    for (Case c : {Case{0, 0, 0}, Case{100, 100, 100}, Case{50, 30, 70}, Case{10, 2, 25}}) {
        SCOPED_TRACE(c.chance);
        HeldClock clock;
        ofSeedRandom(3);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(corpus({0.5, 0.52}, 0.2)));
        page->setControl("trigger/mode", 4);
        page->setControl("trigger/period", 100);
        page->setControl("trigger/chance", c.chance);
        at(*page, 0.5f);
        const std::vector<Sent> sent = play(*page, 0, 100 * 100 - 1, 1000.0 / 60.0);
        EXPECT_GE(sent.size(), c.fewest);
        EXPECT_LE(sent.size(), c.most);
        for (const Sent& s : sent) {
            EXPECT_EQ(s.strings, (std::vector<std::string>{"0;u0;0", "1;u1;10"}));
            // On a period, within a frame of it.
            EXPECT_LT(std::fmod(s.at, 100.0), 1000.0 / 60.0 + 1);
        }
    }
}

// Around 0.5 with circle radius 0.1, u0 to u3 lie at 0, 0.03, 0.06 and 0.09, and u4 at 0.9 is
// outside. A cap of 2 with farthest first therefore keeps u3 and u2, ranked from 0.
TEST(CBCSTrigger, FarthestFirstTakesTheFarthestUnitsOfTheCircleAndSendsThemFarthestFirst) {
    struct Case {
        bool farthest;
        int maxUnits;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {false, 15, {"0;u0;0", "1;u1;10", "2;u2;20", "3;u3;30"}},
        {true, 15, {"0;u3;30", "1;u2;20", "2;u1;10", "3;u0;0"}},
        {false, 2, {"0;u0;0", "1;u1;10"}},
        {true, 2, {"0;u3;30", "1;u2;20"}},
        // Equal distances keep the order of the units.
        {true, 3, {"0;u3;30", "1;u2;20", "2;u1;10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.farthest) + " " + std::to_string(c.maxUnits));
        HeldClock clock;
        auto page = makePage();
        ofJson data = corpus({0.5, 0.53, 0.56, 0.59, 0.9}, 0.2);
        data["max units"] = c.maxUnits;
        ASSERT_TRUE(page->loadJson(data));
        page->setControl("trigger/farthest-first", c.farthest ? 1.0f : 0.0f);
        at(*page, 0.5f);
        const std::vector<Sent> sent = play(*page, 0, 0, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].strings, c.sent);
    }
    // Ticked while the cursor stands, the circle is searched and sent again.
    HeldClock clock;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(corpus({0.5, 0.53, 0.9}, 0.2)));
    at(*page, 0.5f);
    ASSERT_EQ(play(*page, 0, 0, 1).size(), 1u);
    page->triggerFolder->expand();
    page->update();
    click(page->getPanel()->getToggle("farthestFirst"));
    // The cursor has not moved since the first frame, so this send comes from the toggle alone. Of
    // the two units inside, u1 at 0.03 goes first.
    const std::vector<Sent> sent = play(*page, 10, 0, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].strings, (std::vector<std::string>{"0;u1;10", "1;u0;0"}));
}

TEST(CBCSTrigger, EachSettingsAddressSetsTheMapAndItsItemKeptToItsRange) {
    struct Case {
        const char* address;
        float value;
        TriggerSettings expected;
    };
    auto with = [](auto change) {
        TriggerSettings t;
        change(t);
        return t;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"trigger/mode", 1, with([](TriggerSettings& t) { t.mode = TriggerMode::metronome; })},
        {"trigger/mode", 2.6f, with([](TriggerSettings& t) { t.mode = TriggerMode::fence; })},
        {"trigger/mode", 9, with([](TriggerSettings& t) { t.mode = TriggerMode::chance; })},
        {"trigger/mode", -3, with([](TriggerSettings& t) { t.mode = TriggerMode::move; })},
        {"trigger/mode", nan, TriggerSettings{}},
        {"trigger/period", 1200, with([](TriggerSettings& t) { t.periodMs = 1200; })},
        {"trigger/period", 3, with([](TriggerSettings& t) { t.periodMs = kTriggerMinPeriod; })},
        {"trigger/period", 1e9f, with([](TriggerSettings& t) { t.periodMs = kTriggerMaxPeriod; })},
        {"trigger/chance", 12.5f, with([](TriggerSettings& t) { t.chance = 12.5f; })},
        {"trigger/chance", 150, with([](TriggerSettings& t) { t.chance = 100; })},
        {"trigger/chance", nan, TriggerSettings{}},
        {"trigger/no-repeat", 2.7f, with([](TriggerSettings& t) { t.noRepeat = 2; })},
        {"trigger/no-repeat", -1, TriggerSettings{}},
        {"trigger/no-repeat", 99,
         with([](TriggerSettings& t) { t.noRepeat = kTriggerMaxNoRepeat; })},
        {"trigger/farthest-first", 1, with([](TriggerSettings& t) { t.farthestFirst = true; })},
        {"trigger/farthest-first", 0.5f, TriggerSettings{}},
        {"trigger/other", 1, TriggerSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.value));
        auto page = makePage();
        const uint64_t revision = *page->dataRevision();
        page->setControl(c.address, c.value);
        EXPECT_GT(*page->dataRevision(), revision);
        // The panel must mirror the stored settings. The chance slider shows the rounded chance,
        // so 12.5 shows as 13.
        const TriggerSettings& t = page->getMap().getTrigger();
        EXPECT_EQ(t, c.expected);
        PagePanel& panel = *page->getPanel();
        EXPECT_EQ(panel.getDropdown("triggerMode")->getLabel(),
                  std::string("Trigger mode: ") + triggerModeName(t.mode));
        EXPECT_EQ(panel.getSlider("period")->getValue(), t.periodMs);
        EXPECT_FLOAT_EQ(float(panel.getSlider("chance")->getValue()), std::round(t.chance));
        EXPECT_EQ(panel.getSlider("noRepeat")->getValue(), t.noRepeat);
        EXPECT_EQ(panel.getToggle("farthestFirst")->getChecked(), t.farthestFirst);
    }

    // Listed with their ranges, for peers that discover them.
    auto page = makePage();
    page->setControl("trigger/period", 400);
    std::vector<ControlState> listed;
    page->listControls(listed);
    std::map<std::string, ControlState> byAddress;
    for (const ControlState& s : listed)
        byAddress[formatControlAddress(s.address)] = s;
    EXPECT_EQ(byAddress.at("trigger/mode").max, 4);
    EXPECT_EQ(byAddress.at("trigger/period").value, 400);
    EXPECT_EQ(byAddress.at("trigger/period").min, kTriggerMinPeriod);
    EXPECT_EQ(byAddress.at("trigger/period").max, kTriggerMaxPeriod);
    EXPECT_EQ(byAddress.at("trigger/chance").max, 100);
    EXPECT_EQ(byAddress.at("trigger/no-repeat").max, kTriggerMaxNoRepeat);
    EXPECT_EQ(byAddress.at("trigger/farthest-first").value, 0);
}

TEST(CBCSTrigger, TheSettingsAreSavedUnderTheirKeysOnlyAwayFromTheDefaultsAndLoadBack) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(corpus({0.5}, 0.2)));
    // A page with default settings writes none of the five trigger keys.
    const ofJson plain = page->saveJson();
    for (const char* key : {"trigger mode", "period", "chance", "no repeat", "farthest first"})
        EXPECT_FALSE(plain.contains(key)) << key;

    // Set on the panel: the mode from the dropdown, the rest through their items.
    page->triggerFolder->expand();
    page->setSelected(true);
    page->update();
    PagePanel& panel = *page->getPanel();
    ofxDatGuiDropdown* mode = panel.getDropdown("triggerMode");
    uint64_t revision = *page->dataRevision();
    click(mode);
    page->update();
    // The third entry of the dropdown, at index 2, is random, the mode that setControl gives for
    // 2.
    click(mode->getChildAt(2));
    EXPECT_EQ(page->getMap().getTrigger().mode, TriggerMode::random);
    EXPECT_EQ(mode->getLabel(), "Trigger mode: random");
    EXPECT_GT(*page->dataRevision(), revision);
    page->update();
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
             {"period", 120}, {"chance", 35}, {"noRepeat", 4}}) {
        revision = *page->dataRevision();
        // Each slider is set with its second argument true, and the revision check after it shows
        // the change reached the page.
        panel.getSlider(name)->setValue(value, true);
        EXPECT_GT(*page->dataRevision(), revision) << name;
    }
    revision = *page->dataRevision();
    click(panel.getToggle("farthestFirst"));
    EXPECT_GT(*page->dataRevision(), revision);
    // The aggregate order is mode, period, chance, no-repeat and farthest first.
    const TriggerSettings expected{TriggerMode::random, 120, 35, 4, true};
    EXPECT_EQ(page->getMap().getTrigger(), expected);

    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["trigger mode"], "random");
    EXPECT_EQ(saved["period"], 120);
    EXPECT_EQ(saved["chance"], 35);
    EXPECT_EQ(saved["no repeat"], 4);
    EXPECT_EQ(saved["farthest first"], true);
    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    EXPECT_EQ(fresh->getMap().getTrigger(), expected);
    EXPECT_EQ(fresh->getPanel()->getSlider("period")->getValue(), 120);
    EXPECT_TRUE(fresh->getPanel()->getToggle("farthestFirst")->getChecked());
    // Saving the loaded page must give the same JSON text, so loading and saving round-trip.
    EXPECT_EQ(fresh->saveJson().dump(4), saved.dump(4));

    // Data without the keys gives the defaults back; stored values are kept
    // to the ranges.
    ASSERT_TRUE(fresh->loadJson(corpus({0.5}, 0.2)));
    EXPECT_EQ(fresh->getMap().getTrigger(), TriggerSettings{});
    EXPECT_EQ(fresh->saveJson().dump(), plain.dump());
    ofJson far = corpus({0.5}, 0.2);
    far["period"] = 1e7;
    far["chance"] = -5;
    far["no repeat"] = 2.9;
    ASSERT_TRUE(fresh->loadJson(far));
    // With no mode key the mode is move. The period of 1e7 clamps to the maximum, chance -5 to 0,
    // and no-repeat 2.9 truncates to 2.
    EXPECT_EQ(fresh->getMap().getTrigger(),
              (TriggerSettings{TriggerMode::move, kTriggerMaxPeriod, 0, 2, false}));
}

TEST(CBCSTrigger, TheSlidersAndTheToggleAreMidiLearnableAndAMidiValueSpansASlidersRange) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(corpus({0.5}, 0.2)));
    page->triggerFolder->expand();
    page->setSelected(true);
    page->update();
    PagePanel& panel = *page->getPanel();
    // While learning, moving a slider or clicking the toggle only picks it as the control to bind.
    // Its setting stays unchanged, as the checks below show.
    page->controlLearn = true;
    // Picked while learning: the slider stays at the setting.
    panel.getSlider("period")->setValue(900, true);
    EXPECT_EQ(page->selectedControl, "slider/period");
    EXPECT_EQ(panel.getSlider("period")->getValue(), kTriggerDefaultPeriod);
    // This input arrives while the period slider is picked, and binding number 7 to it is what
    // makes the later inputs with 7 move the period. Number 8 is bound to the toggle the same way.
    page->midiInput("port", 1, 7, 0.2f);
    click(panel.getToggle("farthestFirst"));
    EXPECT_EQ(page->selectedControl, "toggle/farthestFirst");
    EXPECT_FALSE(panel.getToggle("farthestFirst")->getChecked());
    page->midiInput("port", 1, 8, 0.0f);
    page->controlLearn = false;

    struct Case {
        float midi;
        int period;
    };
    // MIDI 0 and 1 reach the ends of the slider's range, and 0.5 lands at 2505, the midpoint the
    // slider gives.
    for (Case c : {Case{0, kTriggerMinPeriod}, Case{1, kTriggerMaxPeriod}, Case{0.5f, 2505}}) {
        SCOPED_TRACE(c.midi);
        page->midiInput("port", 1, 7, c.midi);
        EXPECT_EQ(page->getMap().getTrigger().periodMs, c.period);
        EXPECT_EQ(panel.getSlider("period")->getValue(), c.period);
    }
    page->midiInput("port", 1, 8, 1.0f);
    EXPECT_TRUE(page->getMap().getTrigger().farthestFirst);
    EXPECT_TRUE(panel.getToggle("farthestFirst")->getChecked());
    // The mappings are saved with the page.
    const ofJson midi = page->saveJson()["midi"];
    EXPECT_NE(midi.dump().find("slider/period"), std::string::npos) << midi.dump();
    EXPECT_NE(midi.dump().find("toggle/farthestFirst"), std::string::npos) << midi.dump();
}
