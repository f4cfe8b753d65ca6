// MIDI learn and mappings on a map page, the "midi" array of the page data,
// parameter learning and the control addresses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "TestMapPage.h"
#include "ofTime.h"

namespace {

// Runs one update with the page selected; shownPage calls it before the click so the folder can be
// hit, and again after so the opened folder's items are laid out before a test clicks them.
template <class P>
void frame(P& page) {
    page.setSelected(true);
    page.update();
}

// The page on screen with the "Control" folder open.
template <class M = CursorMap>
std::unique_ptr<TestMapPage<M>> shownPage(bool shared = false) {
    // The flag is handed to makeMapPage unchanged; the learn test that passes true expects learned
    // parameters to land in the map's parameterTable.
    auto page = makeMapPage<M>(shared);
    frame(*page);
    click(page->controlFolder);
    frame(*page);
    return page;
}

// A click a quarter of the way along a slider's track.
void clickTrack(const ofxDatGuiSlider* s, float share) {
    // The point lands at share of the track's width from its left edge, on the track's vertical
    // middle; with share 0.75 it is three quarters along.
    ofRectangle track = s->getTrackBounds();
    clickAt(int(track.x + track.width * share), int(track.y + track.height / 2));
}

// Builds page data of the form {"midi": [{"name", "value"}, ...]} in the order given, keeping
// duplicates and leaving values unchecked, so loading tests can feed repeated or malformed
// entries.
ofJson mappings(const std::vector<std::pair<std::string, std::string>>& entries) {
    ofJson midi = ofJson::array();
    for (const auto& [name, value] : entries)
        midi.push_back({{"name", name}, {"value", value}});
    return ofJson{{"midi", midi}};
}

template <class M>
void addPoints(TestMapPage<M>& page, int n) {
    // Point i sits at x = 0.1 * (i + 1), y = 0.5; with four points, point 3 stands at (0.4, 0.5),
    // the p3 of the point address test.
    for (int i = 0; i < n; ++i)
        page.map.addPoint(Point(glm::vec2(0.1f * float(i + 1), 0.5f)));
}

}  // namespace

// Taken together, the cases accept channels 0 to 16, controls 0 to 127 and values 0 to 1, and
// refuse anything past either end or not a number.
TEST(MapPageMidi, MidiValuesOutsideTheAcceptedRangesDriveNothing) {
    struct Case {
        int channel, control;
        float value;
        bool accepted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Case c : {Case{1, 7, 1.0f, true}, Case{1, 7, 1.0001f, false}, Case{16, 7, 0.25f, true},
                   Case{17, 7, 0.25f, false}, Case{1, 127, 0.25f, true}, Case{1, 128, 0.25f, false},
                   Case{0, 0, 0.0f, true}, Case{-1, 7, 0.25f, false}, Case{1, -7, 0.25f, false},
                   Case{1, 7, -0.01f, false}, Case{1, 7, nan, false}}) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.control) + " " +
                     std::to_string(c.value));
        // A fresh page for each case, so a refused value can be seen as x still at its starting
        // 0.5.
        auto page = makeMapPage();
        // The mapping is built from the same numbers, even out-of-range ones, so any refusal has
        // to come from midiInput itself, not from a missing mapping.
        page->loadMidi(mappings({{"slider/x", Page::sourceKey(c.channel, c.control)}}));
        page->midiInput("port", c.channel, c.control, c.value);
        // An accepted value lands on x unscaled; 0/0 with value 0 counts as accepted because it
        // moves x from 0.5 to 0.
        const double x = page->getPanel()->getSlider("x")->getValue();
        if (c.accepted)
            EXPECT_EQ(x, double(c.value));
        else
            EXPECT_EQ(x, 0.5);
    }
}

TEST(MapPageMidi, LearningBindsThePickedSliderAndRelabelsIt) {
    auto page = shownPage();
    PagePanel& panel = *page->getPanel();
    // Clicking the panel's learn toggle is what sets controlLearn; nothing is learned until a
    // control is picked.
    click(panel.getToggle("controlLearn"));
    ASSERT_TRUE(page->controlLearn);
    // Picking x with the mouse moves it, but learning leaves the map alone.
    clickTrack(panel.getSlider("x"), 0.25f);
    ASSERT_EQ(page->selectedControl, "slider/x");

    // The learned source is written as "channel/control" and shown after the slider's name, while
    // the slider keeps its own label.
    page->midiInput("port", 1, 7, 0.9f);
    EXPECT_EQ(page->getMidiMappings().at("slider/x"), "1/7");
    EXPECT_EQ(panel.getSlider("x")->getShownLabel(), "x (ch1/cc7)");
    // With learn on, the value drives no mapped control.
    EXPECT_NE(panel.getSlider("x")->getValue(), 0.9);

    // With x still picked, a second source replaces x's mapping instead of adding one beside it.
    page->midiInput("port", 1, 8, 0.9f);
    EXPECT_EQ(page->getMidiMappings().at("slider/x"), "1/8");
    EXPECT_EQ(panel.getSlider("x")->getShownLabel(), "x (ch1/cc8)");

    // A source already used is not learned for another control.
    clickTrack(panel.getSlider("y"), 0.75f);
    ASSERT_EQ(page->selectedControl, "slider/y");
    page->midiInput("port", 1, 8, 0.2f);
    EXPECT_EQ(page->getMidiMappings().count("slider/y"), 0u);
    EXPECT_EQ(panel.getSlider("y")->getShownLabel(), "y");
    // The one mapping left is x's, so the refused source was neither moved to y nor taken from x.
    EXPECT_EQ(page->getMidiMappings().size(), 1u);
}

TEST(MapPageMidi, AMappedActiveToggleFollowsTheValueWithoutItsEvent) {
    auto page = makeMapPage();
    page->loadMidi(mappings({{"toggle/active", "1/7"}}));
    ofxDatGuiToggle* active = page->getPanel()->getToggle("active");
    // 0.75 switches the toggle on and 0.7 switches it off, unlike setControl below, which needs
    // exactly 1.
    page->midiInput("port", 1, 7, 0.75f);
    EXPECT_TRUE(active->getChecked());
    EXPECT_TRUE(page->map.active);
    page->midiInput("port", 1, 7, 0.7f);
    EXPECT_FALSE(active->getChecked());
    EXPECT_FALSE(page->map.active);
    // The map's active flag follows although the toggle fired no event, so the MIDI path sets the
    // flag itself.
    EXPECT_EQ(page->toggleEvents, 0);
}

TEST(MapPageMidi, AMappedSliderTakesTheValueAsItIsWithItsEvent) {
    auto page = makeMapPage();
    // Two sliders on one source both follow it; "rate" has a range whose minimum is 100.
    page->loadMidi(mappings({{"slider/x", "1/7"}, {"slider/rate", "1/7"}}));
    page->midiInput("port", 1, 7, 0.3f);
    EXPECT_EQ(page->getPanel()->getSlider("x")->getValue(), 0.3);
    // Not scaled to the range: every value lands at the minimum.
    EXPECT_EQ(page->getPanel()->getSlider("rate")->getValue(), 100);
    // Both sliders fired on the first value: x moved to 0.3, and rate moved from its start to its
    // minimum.
    EXPECT_EQ(page->sliderEvents, 2);

    // A value that rounds to the slider's current one fires nothing.
    page->midiInput("port", 1, 7, 0.301f);
    EXPECT_EQ(page->sliderEvents, 2);
    // "rate" stays at its minimum and reports nothing more.
    page->midiInput("port", 1, 7, 0.6f);
    // Only x changed, so only one more event; the last one reported is x's.
    EXPECT_EQ(page->sliderEvents, 3);
    EXPECT_EQ(page->lastSlider.name, "x");
    EXPECT_EQ(page->lastSlider.value, 0.6f);
}

TEST(MapPageMidi, AMappedButtonDoesNothing) {
    auto page = makeMapPage();
    // The slider mapping keeps the count honest: neither the button's source nor its values clear
    // the two mappings.
    page->loadMidi(mappings({{"button/clearMIDI", "1/9"}, {"slider/x", "1/7"}}));
    for (float v : {0.0f, 0.5f, 1.0f})
        page->midiInput("port", 1, 9, v);
    EXPECT_EQ(page->getMidiMappings().size(), 2u);
}

TEST(MapPageMidi, ClearingTheMappingsGivesTheControlsTheirNamesBack) {
    auto page = shownPage();
    PagePanel& panel = *page->getPanel();
    page->loadMidi(mappings({{"slider/x", "1/7"}, {"toggle/active", "2/3"}}));
    ASSERT_EQ(panel.getToggle("active")->getShownLabel(), "Active (ch2/cc3)");
    page->selectedControl = "slider/y";
    // The panel's "Clear MIDI mappings" button, clicked.
    click(panel.getButton("clearMIDI"));
    EXPECT_TRUE(page->getMidiMappings().empty());
    EXPECT_EQ(panel.getSlider("x")->getShownLabel(), "x");
    EXPECT_EQ(panel.getToggle("active")->getShownLabel(), "Active");
    // Clearing the mappings leaves the control picked for learning as it was.
    EXPECT_EQ(page->selectedControl, "slider/y");
}

TEST(MapPageMidi, SavingWritesOneEntryPerMappingInControlKeyOrder) {
    auto page = makeMapPage();
    ofJson empty = ofJson::object();
    page->saveMidi(empty);
    // With no mappings, saving adds no "midi" key at all rather than an empty array.
    EXPECT_FALSE(empty.contains("midi"));

    page->loadMidi(mappings({{"toggle/active", "2/3"}, {"slider/x", "1/7"}}));
    ofJson data = page->saveJson();
    page->saveMidi(data);
    // Entries come out sorted by control name, whatever order they were loaded in, and saveJson
    // contributes the "active" key.
    EXPECT_EQ(ofJsonToPrettyText(data), R"({
    "active": false,
    "midi": [
        {
            "name": "slider/x",
            "value": "1/7"
        },
        {
            "name": "toggle/active",
            "value": "2/3"
        }
    ]
})");

    // Something other than an array under "midi" gives way.
    ofJson odd{{"midi", "old"}};
    page->saveMidi(odd);
    // The old string is replaced by the array of both mappings, not kept or merged.
    ASSERT_TRUE(odd["midi"].is_array());
    EXPECT_EQ(odd["midi"].size(), 2u);

    // Into a fresh page and out again: the same text.
    auto fresh = makeMapPage();
    ASSERT_TRUE(fresh->loadMidi(data));
    ofJson again = fresh->saveJson();
    fresh->saveMidi(again);
    EXPECT_EQ(ofJsonToPrettyText(again), ofJsonToPrettyText(data));
}

TEST(MapPageMidi, LoadingMapsAndLabelsEachControlWithChannelAndControl) {
    auto page = makeMapPage();
    PagePanel& panel = *page->getPanel();
    ASSERT_TRUE(page->loadMidi(mappings({{"slider/x", "2/10"}})));
    EXPECT_EQ(page->getMidiMappings().at("slider/x"), "2/10");
    EXPECT_EQ(panel.getSlider("x")->getShownLabel(), "x (ch2/cc10)");

    // Data without "midi" leaves the mappings; a later element replaces an
    // earlier one for the same control; a control the panel lacks is mapped
    // all the same.
    ASSERT_TRUE(page->loadMidi(ofJson{{"active", true}}));
    EXPECT_EQ(page->getMidiMappings().size(), 1u);
    ASSERT_TRUE(page->loadMidi(
        mappings({{"slider/y", "1/1"}, {"slider/y", "3/4/5"}, {"slider/gone", "1/2"}})));
    EXPECT_EQ(page->getMidiMappings().at("slider/y"), "3/4");
    EXPECT_EQ(panel.getSlider("y")->getShownLabel(), "y (ch3/cc4)");
    EXPECT_EQ(page->getMidiMappings().at("slider/gone"), "1/2");
}

TEST(MapPageMidi, AMalformedMidiArrayIsRejectedWhole) {
    const std::vector<std::pair<std::string, ofJson>> cases = {
        {"not an array", ofJson{{"midi", {{"name", "slider/y"}, {"value", "1/8"}}}}},
        {"a string", ofJson{{"midi", "slider/y"}}},
        {"an element that is no object", ofJson{{"midi", {"slider/y"}}}},
        {"a number as name", ofJson::parse(R"({"midi": [{"name": 3, "value": "1/8"}]})")},
        {"a number as value", ofJson::parse(R"({"midi": [{"name": "slider/y", "value": 18}]})")},
        {"no value", ofJson::parse(R"({"midi": [{"name": "slider/y"}]})")},
        {"no name", ofJson::parse(R"({"midi": [{"value": "1/8"}]})")},
        {"a value without a slash", ofJson::parse(R"({"midi": [{"name": "slider/y", "value":
          "18"}]})")},
        {"a good element before a bad one",
         ofJson::parse(
             R"({"midi": [{"name": "slider/y", "value": "1/8"}, {"name": "toggle/active"}]})")},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        auto page = makeMapPage();
        ASSERT_TRUE(page->loadMidi(mappings({{"slider/x", "1/7"}})));
        // Each case is refused as a whole: the mapping loaded before and the labels stay exactly
        // as they were.
        EXPECT_FALSE(page->loadMidi(data));
        EXPECT_EQ(page->getMidiMappings(),
                  (std::map<std::string, std::string>{{"slider/x", "1/7"}}));
        EXPECT_EQ(page->getPanel()->getSlider("y")->getShownLabel(), "y");
        EXPECT_EQ(page->getPanel()->getToggle("active")->getShownLabel(), "Active");
    }
}

TEST(MapPageLearn, ANewSourceBecomesAPointParameterWithASliderAndQueuesNothing) {
    auto page = makeMapPage();
    addPoints(*page, 3);
    // Point indices count from 0, so this is the third point.
    page->map.selected = 2;
    page->parameterLearn = true;
    page->midiInput("port", 1, 7, 0.3f);

    // The learned parameter is named by the source key and only the selected point gets it; an
    // unshared page leaves parameterTable empty.
    EXPECT_EQ(page->map.points[2].getParameter("1/7"), 0.3f);
    EXPECT_FALSE(page->map.points[1].hasParameter("1/7"));
    EXPECT_TRUE(page->map.parameterTable.empty());
    PagePanel& panel = *page->getPanel();
    ofxDatGuiSlider* slider = panel.getSlider("1/7");
    ASSERT_NE(slider, nullptr);
    // The new slider runs 0 to 1, is appended last in the panel, takes the page's theme and width,
    // and its bounds go into sliderRects.
    EXPECT_EQ(slider->getLabel(), "ch1/cc7");
    EXPECT_EQ(slider->getMin(), 0);
    EXPECT_EQ(slider->getMax(), 1);
    EXPECT_EQ(slider->getValue(), 0.3);
    EXPECT_EQ(panel.getItems().back(), slider);
    EXPECT_EQ(slider->getTheme().color.background, PageTheme().color.background);
    EXPECT_EQ(slider->getWidth(), 100);
    EXPECT_EQ(panel.sliderRects.at("1/7"), slider->getBounds());
    // Learning a parameter queues no value; only later changes are sent.
    EXPECT_TRUE(page->valueQueueView().empty());

    // The same value again changes nothing; a new one sets the point and
    // the slider without its event, and is queued.
    page->midiInput("port", 1, 7, 0.3f);
    EXPECT_TRUE(page->valueQueueView().empty());
    // A changed value sets the point and its slider without firing the slider's event, and is
    // queued once under the parameter's name.
    page->midiInput("port", 1, 7, 0.4f);
    EXPECT_EQ(page->map.points[2].getParameter("1/7"), 0.4f);
    EXPECT_EQ(slider->getValue(), 0.4);
    EXPECT_EQ(page->sliderEvents, 0);
    std::vector<ValueMessage> queued = page->valueQueueView();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].name, "1/7");
    EXPECT_EQ(queued[0].value, 0.4f);

    // Another point lacking the parameter gets it, and a further slider.
    page->map.selected = 0;
    // Point 0 gets its own value and point 2 keeps 0.4; the panel then holds two sliders named
    // "1/7".
    page->midiInput("port", 1, 7, 0.8f);
    EXPECT_EQ(page->map.points[0].getParameter("1/7"), 0.8f);
    EXPECT_EQ(page->map.points[2].getParameter("1/7"), 0.4f);
    int named = 0;
    for (const ofxDatGuiComponent* item : panel.getItems())
        named += item->getName() == "1/7";
    EXPECT_EQ(named, 2);
}

TEST(MapPageLearn, SharedParametersGoToTheTableAndEveryPointLackingThem) {
    auto page = makeMapPage(true);
    addPoints(*page, 3);
    page->map.points[1].setParameter("1/7", 0.9f);
    page->map.selected = 0;
    page->parameterLearn = true;
    // With a shared page the value goes to the table and to every point lacking the parameter;
    // point 1 keeps its own 0.9.
    page->midiInput("port", 1, 7, 0.3f);
    EXPECT_EQ(page->map.parameterTable.at("1/7"), 0.3f);
    EXPECT_EQ(page->map.points[0].getParameter("1/7"), 0.3f);
    EXPECT_EQ(page->map.points[1].getParameter("1/7"), 0.9f);
    EXPECT_EQ(page->map.points[2].getParameter("1/7"), 0.3f);
    EXPECT_TRUE(page->valueQueueView().empty());

    // A change sets the table and the selected point only.
    page->midiInput("port", 1, 7, 0.5f);
    EXPECT_EQ(page->map.parameterTable.at("1/7"), 0.5f);
    EXPECT_EQ(page->map.points[0].getParameter("1/7"), 0.5f);
    EXPECT_EQ(page->map.points[2].getParameter("1/7"), 0.3f);
    EXPECT_EQ(page->valueQueueView().size(), 1u);
}

TEST(MapPageLearn, NothingIsLearnedWithoutLearnModeOrASelectedPoint) {
    auto page = makeMapPage();
    addPoints(*page, 2);
    page->loadMidi(mappings({{"slider/x", "1/7"}}));
    // Learn on, no point selected (or a number no point has): the mapping
    // still applies.
    page->parameterLearn = true;
    // With no point selected, or index 2 on a two-point page, learning is skipped and the source's
    // ordinary mapping drives x.
    page->map.selected = -1;
    page->midiInput("port", 1, 7, 0.25f);
    EXPECT_EQ(page->getPanel()->getSlider("x")->getValue(), 0.25);
    page->map.selected = 2;
    page->midiInput("port", 1, 7, 0.75f);
    EXPECT_EQ(page->getPanel()->getSlider("x")->getValue(), 0.75);
    EXPECT_EQ(page->getPanel()->getSlider("1/7"), nullptr);
    // A selected point with learn off.
    page->parameterLearn = false;
    // Learn off: a selected point learns nothing, and no parameter slider appears.
    page->map.selected = 1;
    page->midiInput("port", 1, 7, 0.75f);
    EXPECT_FALSE(page->map.points[1].hasParameter("1/7"));
    EXPECT_EQ(page->getPanel()->getSlider("1/7"), nullptr);
}

TEST(MapPageControl, ActiveIsOnOnlyAtExactlyOne) {
    auto page = makeMapPage();
    ofxDatGuiToggle* toggle = page->getPanel()->getToggle("active");
    for (auto [value, on] : {std::pair{1.0f, true}, std::pair{0.999f, false}, std::pair{1.0f, true},
                             std::pair{2.0f, false}}) {
        // Only 1.0 exactly turns the map on; 0.999 and 2 both turn it off, and no toggle event
        // fires either way.
        page->setControl("active", value);
        EXPECT_EQ(page->map.active, on) << value;
        EXPECT_EQ(toggle->getChecked(), on) << value;
    }
    EXPECT_EQ(page->toggleEvents, 0);
}

TEST(MapPageControl, ControlAddressesMoveTheCursorClampedToTheSquare) {
    struct Case {
        std::string address;
        float value;
        glm::vec2 cursor;
    };
    // Values are clamped to 0..1 (1.7 becomes 1, -3 becomes 0); an unknown axis, a bare "control",
    // another prefix or not-a-number leaves the cursor at its starting (0.5, 0.5).
    for (const Case& c :
         {Case{"control/x", 1.7f, {1.0f, 0.5f}}, Case{"control/y", -3, {0.5f, 0}},
          Case{"control/x", 0.25f, {0.25f, 0.5f}}, Case{"control/z", 0.25f, {0.5f, 0.5f}},
          Case{"control", 0.25f, {0.5f, 0.5f}}, Case{"control/x", std::nanf(""), {0.5f, 0.5f}},
          Case{"other/x", 0.25f, {0.5f, 0.5f}}}) {
        SCOPED_TRACE(c.address + " " + std::to_string(c.value));
        auto page = makeMapPage();
        page->controlInput(c.address, c.value);
        EXPECT_EQ(page->map.cursor, c.cursor);
    }
}

TEST(MapPageControl, ControlAddressesMoveTheFirstControlOfAMapWithControls) {
    auto page = makeMapPage<ControlMap>();
    // No control yet: nothing to move, nothing breaks.
    page->setControl("control/x", 0.5f);
    EXPECT_TRUE(page->map.controls.empty());
    page->map.controls = {{0, 0}, {0.5f, 0.5f}};
    page->setControl("control/x", 0.75f);
    page->setControl("control/y", 1.5f);
    // Only the first control moves; y's 1.5 is clamped to 1.
    EXPECT_EQ(page->map.controls[0], glm::vec2(0.75f, 1));
    EXPECT_EQ(page->map.controls[1], glm::vec2(0.5f, 0.5f));
}

TEST(MapPageControl, PointAddressesMoveAndSelectTheNumberedPoint) {
    struct Case {
        std::string address;
        int points;
        int moved;  // -1: none
        glm::vec2 position;
    };
    const glm::vec2 p3{0.4f, 0.5f};
    // From the cases: indices count from 0; digits followed by text read as those digits, text
    // without leading digits reads as point 0; an out-of-range, negative or overlong index, or no
    // axis, selects and moves nothing; an unknown axis selects the point without moving it.
    for (const Case& c : {
             Case{"point/3/y", 3, -1, {}},
             Case{"point/3/y", 4, 3, {0.4f, 0.25f}},
             Case{"point/3", 4, -1, {}},
             Case{"point/x1/x", 4, 0, {0.25f, 0.5f}},
             Case{"point/3a/x", 4, 3, {0.25f, 0.5f}},
             Case{"point/3/z", 4, 3, p3},
             Case{"point/-1/x", 4, -1, {}},
             Case{"point/99999999999/x", 4, -1, {}},
             Case{"point//x", 4, 0, {0.25f, 0.5f}},
         }) {
        SCOPED_TRACE(c.address + " on " + std::to_string(c.points) + " points");
        auto page = makeMapPage();
        addPoints(*page, c.points);
        const std::vector<Point> before = page->map.points;
        // A fixed clock, so the selection time can be checked as 5000.
        ofSetElapsedTimeMillis(5000);
        page->setControl(c.address, 0.25f);
        if (c.moved < 0) {
            EXPECT_EQ(page->map.selected, -1);
            for (int i = 0; i < c.points; ++i)
                EXPECT_EQ(page->map.points[i].getPosition(), before[i].getPosition());
            continue;
        }
        EXPECT_EQ(page->map.selected, c.moved);
        EXPECT_EQ(page->map.selectTime, 5000);
        EXPECT_TRUE(page->map.dirty);
        // Only the named axis changes; point 3 keeps x = 0.4 when y is set.
        EXPECT_EQ(page->map.points[c.moved].getPosition(), c.position);
    }
}

TEST(MapPageControl, PointValuesAreClampedAndNotANumberMovesNothing) {
    auto page = makeMapPage();
    addPoints(*page, 2);
    page->setControl("point/1/x", 1.5f);
    EXPECT_EQ(page->map.points[1].getPosition(), glm::vec2(1, 0.5f));
    page->map.selected = -1;
    // Not-a-number neither moves the point nor selects it again.
    page->setControl("point/1/y", std::nanf(""));
    EXPECT_EQ(page->map.points[1].getPosition(), glm::vec2(1, 0.5f));
    EXPECT_EQ(page->map.selected, -1);
}

TEST(MapPageMidi, EachMappingOfOneMidiControlFollowsItsOwnModeAndSavesIt) {
    auto page = makeMapPage();
    ofJson data = mappings({{"slider/x", "1/7"}, {"slider/y", "1/7"}});
    // Pickup is set on the first element only, so each mapping of the shared source carries its
    // own mode.
    data["midi"][0]["pickup"] = true;
    ASSERT_TRUE(page->loadMidi(data));
    EXPECT_TRUE(page->getMappingMode("slider/x").pickup);
    EXPECT_EQ(page->getMappingMode("slider/y"), MidiMappingMode{});
    ofxDatGuiSlider* x = page->getPanel()->getSlider("x");
    ofxDatGuiSlider* y = page->getPanel()->getSlider("y");
    x->setValue(0.5, true);

    // "y" takes every value; "x" waits until the knob comes near it.
    struct Step {
        float in;
        double x, y;
    };
    // x stands at 0.5 and ignores 0.1 and 0.3; 0.49 counts as near enough to pick it up, and from
    // then on it follows.
    const Step steps[] = {
        {0.1f, 0.5, 0.1}, {0.3f, 0.5, 0.3}, {0.49f, 0.49, 0.49}, {0.8f, 0.8, 0.8}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.in);
        page->midiInput("port", 1, 7, s.in);
        EXPECT_NEAR(x->getValue(), s.x, 1e-6);
        EXPECT_NEAR(y->getValue(), s.y, 1e-6);
    }
    // Moved from the panel, "x" is let go until the knob finds it again.
    x->setValue(0.2, true);
    page->midiInput("port", 1, 7, 0.7f);
    EXPECT_NEAR(x->getValue(), 0.2, 1e-6);
    EXPECT_NEAR(y->getValue(), 0.7, 1e-6);

    // An encoder on "y": steps from where it stands.
    MidiMappingMode encoder;
    encoder.encoding = MidiEncoding::relative1;
    encoder.step = 0.1f;
    page->setMappingMode("slider/y", encoder);
    // Values arrive as raw/127; from 0.8, raw 2 moves y up one step to 0.9 and raw 127 moves it
    // down one step to 0.8.
    page->midiInput("port", 1, 7, 2.0f / 127.0f);
    EXPECT_NEAR(y->getValue(), 0.9, 1e-6);
    page->midiInput("port", 1, 7, 127.0f / 127.0f);
    EXPECT_NEAR(y->getValue(), 0.8, 1e-6);

    ofJson saved;
    page->saveMidi(saved);
    // Default mode keys are not written; the step goes out as the double value of the float 0.1f,
    // and keys appear in sorted order.
    EXPECT_EQ(
        saved["midi"].dump(),
        R"([{"name":"slider/x","pickup":true,"value":"1/7"},)"
        R"({"name":"slider/y","relative":"relative 1","step":0.10000000149011612,"value":"1/7"}])");
    auto again = makeMapPage();
    ASSERT_TRUE(again->loadMidi(saved));
    EXPECT_EQ(again->getMappingMode("slider/y"), encoder);

    // A mode key that does not read refuses the whole array.
    saved["midi"][1]["relative"] = "relative 9";
    auto refused = makeMapPage();
    EXPECT_FALSE(refused->loadMidi(saved));
    EXPECT_TRUE(refused->getMidiMappings().empty());
}

TEST(MapPageMidi, TheModeTogglesSetAndShowTheModeOfTheControlPickedForLearning) {
    auto page = shownPage();
    PagePanel& panel = *page->getPanel();
    ofxDatGuiToggle* feedback = panel.getToggle("midiFeedback");
    ofxDatGuiToggle* relative1 = panel.getToggle("midiRelative1");
    ofxDatGuiToggle* relative2 = panel.getToggle("midiRelative2");
    ASSERT_TRUE(feedback && relative1 && relative2 && panel.getToggle("midiPickup"));
    // Nothing picked: a toggle goes back and sets nothing.
    feedback->setChecked(true, true);
    EXPECT_FALSE(feedback->getChecked());

    click(panel.getToggle("controlLearn"));
    clickTrack(panel.getSlider("x"), 0.25f);
    ASSERT_EQ(page->selectedControl, "slider/x");
    // x is picked and given a source before its mode is set.
    page->midiInput("port", 1, 7, 0.9f);
    feedback->setChecked(true, true);
    panel.getToggle("midiPickup")->setChecked(true, true);
    relative1->setChecked(true, true);
    // Checking relative 2 unchecks relative 1, and unchecking relative 2 then leaves the absolute
    // encoding.
    relative2->setChecked(true, true);
    MidiMappingMode x = page->getMappingMode("slider/x");
    EXPECT_TRUE(x.feedback);
    EXPECT_TRUE(x.pickup);
    EXPECT_EQ(x.encoding, MidiEncoding::relative2) << "the relative encodings exclude each other";
    EXPECT_FALSE(relative1->getChecked());
    relative2->setChecked(false, true);
    EXPECT_EQ(page->getMappingMode("slider/x").encoding, MidiEncoding::absolute);

    // Another control picked: the toggles show its mode, the plain one.
    clickTrack(panel.getSlider("y"), 0.25f);
    ASSERT_EQ(page->selectedControl, "slider/y");
    // After a frame the toggles show y's plain mode, while x's stored mode stays unchanged.
    frame(*page);
    EXPECT_FALSE(feedback->getChecked());
    EXPECT_TRUE(page->getMappingMode("slider/x").feedback) << "x keeps its own";
}
