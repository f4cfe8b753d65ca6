// The mapping items that the page framework gives a map page's "Control"
// folder and the Gesture and Noise pages alike: the mode toggles, the
// encoder step and the feedback output, driven through the pages' own
// panels in a hidden window.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GesturePage.h"
#include "GuiInput.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"

namespace {

// One page of a kind with what the test needs of it: the panel item that
// starts learning, the slider it maps and the folder that holds the items
// (none on the Noise page, whose items stand on the panel).
struct Kind {
    const char* name;
    std::function<std::unique_ptr<Page>()> make;
    const char* learnToggle;
    const char* slider;
    const char* folder;
};

template <class P>
std::function<std::unique_ptr<Page>()> maker(const char* name) {
    return [name] {
        auto page = std::make_unique<P>();
        // The test window is 320 x 240; a small map keeps the software
        // renderer quick.
        page->setup(name, 200, 200, 100, ofTrueTypeFont(), 50);
        page->setSelected(false);
        return page;
    };
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"interpolate", maker<NNIPage>("interpolate/1"), "controlLearn", "x", "Control"},
        {"gesture", maker<GesturePage>("gesture/1"), "Learn", "x", "Control"},
        {"noise", maker<NoiseGenerator>("noise/1"), "Learn", "radius x", nullptr},
    };
    return all;
}

void frame(Page& page) {
    page.setSelected(true);
    page.update();
}

// The page shown with the folder of its items open.
std::unique_ptr<Page> shown(const Kind& kind) {
    std::unique_ptr<Page> page = kind.make();
    frame(*page);
    if (kind.folder) click(page->getPanel()->getFolder(kind.folder));
    frame(*page);
    return page;
}

// kind.slider mapped from channel 1, control 7 as a user learns it.
void learnSlider(Page& page, const Kind& kind) {
    PagePanel& panel = *page.getPanel();
    panel.getToggle(kind.learnToggle)->setChecked(true, true);
    ofxDatGuiSlider* slider = panel.getSlider(kind.slider);
    slider->setValue(slider->getValue() == 0.5 ? 0.4 : 0.5, true);
    page.midiInput("port", 1, 7, 0.5f);
    panel.getToggle(kind.learnToggle)->setChecked(false, true);
    frame(page);
}

// A click on the dropdown's row, then on its option i.
void choose(ofxDatGuiDropdown* dropdown, int i) {
    click(dropdown);
    ASSERT_TRUE(dropdown->getIsExpanded());
    click(dropdown->getChildAt(i));
}

}  // namespace

TEST(PageMappingItems, EveryKindsItemsSetTheLearnedSlidersModeThatItFollowsAndSaves) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Page> page = shown(kind);
        PagePanel& panel = *page->getPanel();
        ofxDatGuiToggle* relative1 = panel.getToggle("midiRelative1");
        ofxDatGuiToggle* feedback = panel.getToggle("midiFeedback");
        ofxDatGuiSlider* step = panel.getSlider("midiStep");
        ASSERT_TRUE(relative1 && feedback && step && panel.getToggle("midiPickup") &&
                    panel.getToggle("midiRelative2"));
        EXPECT_EQ(step->getLabel(), "Step");
        EXPECT_DOUBLE_EQ(step->getValue(), 1.0) << "one MIDI step a tick, as mappings had";

        // Nothing picked yet: the items go back and set nothing.
        step->setValue(4, true);
        EXPECT_DOUBLE_EQ(step->getValue(), 1.0);

        learnSlider(*page, kind);
        const std::string key = std::string("slider/") + kind.slider;
        ASSERT_EQ(page->getMidiMappings().count(key), 1u) << "the slider was not learned";
        const std::optional<uint64_t> revision = page->dataRevision();
        relative1->setChecked(true, true);
        step->setValue(4, true);
        if (revision) EXPECT_NE(page->dataRevision(), revision) << "the undo history sees it";
        const MidiMappingMode mode = page->getMappingMode(key);
        EXPECT_EQ(mode.encoding, MidiEncoding::relative1);
        EXPECT_FLOAT_EQ(mode.step, 4.0f / 127.0f);

        // An encoder turned two ticks up moves the slider by two steps.
        ofxDatGuiSlider* mapped = panel.getSlider(kind.slider);
        mapped->setValue(0.5, true);
        page->midiInput("port", 1, 7, 2.0f / 127.0f);
        EXPECT_NEAR(mapped->getValue(), 0.5 + 8.0 / 127.0, 0.006);

        // Feedback ticked: the value it stands at goes back once.
        feedback->setChecked(true, true);
        frame(*page);
        const std::vector<MidiFeedback> sent = page->collectMidiFeedback();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].control, 7);
        EXPECT_EQ(
            sent[0].value,
            int(std::lround(page->mappedControlValue(*parseControlKey(key)).value_or(-1) * 127)));
        page->clearQueues();
        frame(*page);
        EXPECT_TRUE(page->collectMidiFeedback().empty()) << "it stands still";
        page->clearQueues();
        // An output chosen for it: the controller there learns where it stands.
        page->setMidiOutputChoices({"pads"});
        choose(panel.getDropdown("midiFeedbackOutput"), 1);
        EXPECT_EQ(page->collectMidiFeedback(), sent);
        page->clearQueues();

        // Saved with the mapping, and shown again by a page that loads it.
        const ofJson saved = page->saveJson();
        std::unique_ptr<Page> again = shown(kind);
        ASSERT_TRUE(again->loadJson(saved));
        EXPECT_EQ(again->getMappingMode(key), page->getMappingMode(key));
        again->getPanel()->getToggle(kind.learnToggle)->setChecked(true, true);
        again->getPanel()->getSlider(kind.slider)->setValue(0.3, true);
        frame(*again);
        EXPECT_TRUE(again->getPanel()->getToggle("midiRelative1")->getChecked());
        EXPECT_TRUE(again->getPanel()->getToggle("midiFeedback")->getChecked());
        EXPECT_DOUBLE_EQ(again->getPanel()->getSlider("midiStep")->getValue(), 4.0);
    }
}

TEST(PageMappingItems, TheFeedbackOutputOffersTheKnownOutputsAndThePagesOwnChoice) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Page> page = shown(kind);
        ofxDatGuiDropdown* output = page->getPanel()->getDropdown("midiFeedbackOutput");
        ASSERT_NE(output, nullptr);
        auto options = [&] {
            std::vector<std::string> labels;
            for (int i = 0; i < output->size(); ++i)
                labels.push_back(output->getChildAt(i)->getLabel());
            return labels;
        };
        EXPECT_EQ(options(), std::vector<std::string>{"none"});
        EXPECT_EQ(output->getLabel(), "Feedback out: none");

        page->setMidiOutputChoices({"keys", "pads"});
        EXPECT_EQ(options(), (std::vector<std::string>{"none", "keys", "pads"}));
        choose(output, 2);
        EXPECT_EQ(page->getFeedbackDevice(), "pads");
        EXPECT_EQ(output->getLabel(), "Feedback out: pads");
        // Chosen before any mapping is learned, it is kept with the page.
        const ofJson saved = page->saveJson();
        EXPECT_EQ(saved.value("midi feedback output", ""), "pads");

        // The output gone from the lists: still the page's, still offered.
        page->setMidiOutputChoices({"keys"});
        EXPECT_EQ(options(), (std::vector<std::string>{"none", "keys", "pads"}));
        EXPECT_EQ(output->getSelected(), output->getChildAt(2));
        choose(output, 0);
        EXPECT_EQ(page->getFeedbackDevice(), "");
        EXPECT_EQ(options(), (std::vector<std::string>{"none", "keys"}));

        // Undone to data that chose one, and to data that chose none.
        ASSERT_TRUE(page->restoreJson(saved));
        EXPECT_EQ(page->getFeedbackDevice(), "pads");
        EXPECT_EQ(output->getLabel(), "Feedback out: pads");
        ofJson none = saved;
        none.erase("midi feedback output");
        ASSERT_TRUE(page->restoreJson(none));
        EXPECT_EQ(page->getFeedbackDevice(), "");
        EXPECT_EQ(output->getLabel(), "Feedback out: none");

        // A device that is not a name refuses the data, which changes nothing.
        ofJson bad = saved;
        bad["midi feedback output"] = 7;
        EXPECT_FALSE(page->loadJson(bad));
        EXPECT_EQ(page->getFeedbackDevice(), "");
    }
}
