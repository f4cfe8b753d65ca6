// The Concatenate page: its panel and handlers driven by synthetic input, its
// outputs, its page data saved and loaded (with a table of malformed data),
// the export result and the file list through the save dialog's test hook.
// The view drawn within a box and left alone off screen is checked against a
// whole redraw, pixel for pixel.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "CBCSPage.h"
#include "CBCSPageData.h"
#include "FileText.h"
#include "GlTestWindow.h"
#include "GuiInput.h"
#include "LogCapture.h"
#include "PageTestHelpers.h"
#include "TempFolder.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

namespace {

// Lifts members of CBCSPage into the public section so the tests can drive the two runners, open
// the folders, reach the map directly and set the learn, mouse and sort-panel state without going
// through clicks.
class TestCBCSPage : public CBCSPage {
  public:
    using CBCSPage::analysis;
    using CBCSPage::arrangeFolder;
    using CBCSPage::controlFolder;
    using CBCSPage::controlLearn;
    using CBCSPage::exporter;
    using CBCSPage::map;
    using CBCSPage::mouseControl;
    using CBCSPage::selectedControl;
    using CBCSPage::settingsFolder;
    using CBCSPage::showSortGui;
};

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10). A small map keeps the software renderer quick.
std::unique_ptr<TestCBCSPage> makePage() {
    // Each call builds a page of its own, so no test sees another's units, panel state or queued
    // output.
    auto page = std::make_unique<TestCBCSPage>();
    page->setup("concatenate/1", 200, 200, 100, ofTrueTypeFont(), 50);
    // The page starts unselected, so its panel is hidden until a test calls frame; the set-up test
    // relies on this when it expects the panel not visible.
    page->setSelected(false);
    return page;
}

// One frame as the user sees it. Selecting the page before update makes update take the shown
// path, which is where clicks take effect and where finished runs are collected.
void frame(TestCBCSPage& page) {
    page.setSelected(true);
    page.update();
}

// Builds one unit in the form page data uses: the name, the place on the square, the position and
// the single-file position. The last two default to 0 for tests that only care where the unit
// stands.
ofJson unitObject(const std::string& name, double x, double y, double position = 0,
                  double singleFile = 0) {
    return {{"name", name},
            {"x", x},
            {"y", y},
            {"position", position},
            {"single-file-position", singleFile}};
}

// Page data of units placed along a line at y 0.5, named u0, u1, ...
ofJson pageData(int units, double radius = 0.2, double spacing = 0.01) {
    // For example, pageData(3) gives u0, u1 and u2 at x 0.1, 0.11 and 0.12, with positions 0, 10
    // and 20 and single-file positions 1000, 1001 and 1002. The two empty "selected" names mean no
    // feature places the units.
    ofJson data = {
        {"active", true}, {"radius", radius}, {"selected", {"", ""}}, {"points", ofJson::array()}};
    for (int i = 0; i < units; ++i)
        data["points"].push_back(
            unitObject("u" + std::to_string(i), 0.1 + spacing * i, 0.5, 10.0 * i, 1000.0 + i));
    return data;
}

// Answers every dialog with the path (or cancels when it is empty).
class DialogAnswer {
  public:
    // The hook records every request in asked, so a test can check the title, kind, default name
    // and filters of the dialog the page opened.
    explicit DialogAnswer(const std::string& path) {
        previous_ = ofSetFileDialogHook([path, this](const ofFileDialogRequest& r) {
            asked.push_back(r);
            ofFileDialogResult result;
            // An empty path reports a cancelled dialog; any other path reports success with that
            // path and its file name.
            result.bSuccess = !path.empty();
            result.filePath = path;
            result.fileName = std::filesystem::path(path).filename().string();
            return result;
        });
    }
    // Puts back the hook that was set before, so an answer given in one test cannot answer dialogs
    // in a later one.
    ~DialogAnswer() { ofSetFileDialogHook(previous_); }
    std::vector<ofFileDialogRequest> asked;

  private:
    ofFileDialogHook previous_;
};

// Collects the labels of a dropdown's children in their order, so tests can compare what the sort
// panel offers with the feature names.
std::vector<std::string> dropdownOptions(ofxDatGuiDropdown* d) {
    std::vector<std::string> options;
    for (int i = 0; i < d->size(); ++i)
        options.push_back(d->getChildAt(i)->getLabel());
    return options;
}

// A stand-in for the analysis program, /bin/sh in a folder of its own with
// tmp/ beside it: every start adds a line to "starts", and when an answer
// was given it becomes the run's result file; without one the run stays
// pending.
class FakeProgram {
  public:
    FakeProgram() {
        // The tmp folder sits beside the script, and the runners are expected to find it there.
        std::filesystem::create_directories(dir / "tmp");
        // The script takes its second argument, drops a trailing ".tmp" and adds "_o.tmp", so an
        // input named cbcs.tmp leads to a file named cbcs_o.tmp. It writes that file only when an
        // answer was given.
        std::ofstream(dir / "prog") << "#!/bin/sh\n"
                                       "here=$(dirname \"$0\")\n"
                                       "echo started >> \"$here/starts\"\n"
                                       "if [ -f \"$here/answer\" ]; then\n"
                                       "  cp \"$here/answer\" \"${2%.tmp}_o.tmp\"\n"
                                       "fi\n";
        // Replaces the file's permissions with read, write and execute for the owner alone, which
        // is enough for the runner to start the script.
        std::filesystem::permissions(dir / "prog", std::filesystem::perms::owner_all);
    }
    // Both runners of the page on this program, under names of their own.
    void serve(TestCBCSPage& page) const {
        // The names differ from those in the analysis tests, so tests running side by side do not
        // share request or result files.
        page.analysis.setup((dir / "prog").string(), "cbcs_fake_analysis", "");
        page.exporter.setup((dir / "prog").string(), "cbcs_fake_export", "");
    }
    // Writes the text the next run copies into its result. Text that is not JSON is allowed, to
    // test unreadable results.
    void answer(const std::string& text) const { std::ofstream(dir / "answer") << text; }
    // When nothing has started yet the starts file does not exist, the stream fails, the loop
    // never runs and the count is 0.
    int starts() const {
        std::ifstream in(dir / "starts");
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }

    // Holds the script, tmp/, the starts file and the answer file. It is the only member, so it is
    // made before the constructor body creates folders in it.
    TempFolder dir;
};

// Counts panel items that carry the name. A count of 1 shows that rebuilding the sort panel
// replaced its items rather than adding copies.
int countNamed(PagePanel& panel, const std::string& name) {
    int n = 0;
    for (auto* item : panel.getItems())
        n += item->getName() == name;
    return n;
}

}  // namespace

TEST(CBCSPage, SetUpBuildsThePanelInTheOrderOfItsItemsAndConfiguresBothRuns) {
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    EXPECT_EQ(
        itemNames(panel.getItems()),
        (std::vector<std::string>{
            "Active|active", "Control|Control", "Arrange|Arrange", "Settings|settings",
            "Trigger|Trigger", "Export single file|Export_file", "Export file list|Export_list"}));
    EXPECT_EQ(itemNames(page->controlFolder->getItems()),
              (std::vector<std::string>{
                  "Mouse control|Mouse Control", "x|x", "y|y", "MIDI learn|controlLearn",
                  "Clear MIDI mappings|clearMIDI", "MIDI feedback|midiFeedback",
                  "Pickup|midiPickup", "Relative 1|midiRelative1", "Relative 2|midiRelative2",
                  "Step|midiStep", "Feedback out: none|midiFeedbackOutput", "Radius|radius"}));
    EXPECT_EQ(itemNames(page->arrangeFolder->getItems()),
              (std::vector<std::string>{"Analyze|analyze", "Select features|showSortGui",
                                        "Analyze complete files|complete",
                                        "Unit length|--unit_length", "Normalize|Normalize"}));
    EXPECT_EQ(itemNames(page->settingsFolder->getItems()),
              (std::vector<std::string>{"Max units|units", "Address|address",
                                        "Export folder|Export_folder", "|break"}));
    // The settings folder starts collapsed, so tests that type into the address first expand it
    // and run a frame.
    EXPECT_FALSE(page->settingsFolder->getIsExpanded());
    EXPECT_TRUE(page->settingsFolder->getStripeVisible());
    EXPECT_EQ(page->settingsFolder->getStripeColor(), ofColor(255));

    ofxDatGuiSlider* radius = panel.getSlider("radius");
    EXPECT_EQ(radius->getMin(), 0);
    EXPECT_EQ(radius->getMax(), 1);
    // The slider holds 0.1 while the map holds 0.05, because the map's radius is half of the
    // page's, as the radius tests show.
    EXPECT_DOUBLE_EQ(radius->getValue(), 0.1);
    ofxDatGuiSlider* units = panel.getSlider("units");
    EXPECT_EQ(units->getPrecision(), 0);
    EXPECT_EQ(units->getMin(), 1);
    EXPECT_EQ(units->getMax(), 100);
    EXPECT_EQ(units->getValue(), 15);
    ofxDatGuiSlider* length = panel.getSlider("--unit_length");
    EXPECT_EQ(length->getMin(), 100);
    EXPECT_EQ(length->getMax(), 1000);
    EXPECT_EQ(length->getValue(), 500);
    // The checked toggle matches "--cbcs_mode" "1" in the analysis arguments; unchecking it gives
    // 0.
    EXPECT_TRUE(panel.getToggle("complete")->getChecked());
    EXPECT_EQ(panel.getTextInput("address")->getText(), "/cbcs");
    // Finds each top-level item by name; if two shared a name the last would win, and the
    // item-name check above rules that out.
    for (const char* name :
         {"active", "Control", "Arrange", "settings", "Export_file", "Export_list"}) {
        const ofxDatGuiComponent* item = nullptr;
        for (auto* c : panel.getItems())
            if (c->getName() == name) item = c;
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->getBorderColor(), ofColor(240, 255)) << name;
        EXPECT_EQ(item->getBorderWidth(), 0) << name;
    }
    EXPECT_FALSE(panel.getVisible());

    // The page queues multi-value and string output but never single values, which the selection
    // tests confirm by finding the value queue empty.
    EXPECT_FALSE(page->getSendsValues());
    EXPECT_TRUE(page->getSendsMultiValues());
    EXPECT_TRUE(page->getSendsStrings());
    EXPECT_EQ(page->getAddress(), "/cbcs");
    // The cursor starts where the "x" and "y" sliders stand.
    EXPECT_EQ(page->getMap().getCursor(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(page->getMap().getMaxUnits(), 15);
    EXPECT_FLOAT_EQ(page->getMap().getRadius(), 0.05f);
    EXPECT_TRUE(page->getMap().highlight);
    EXPECT_FALSE(page->getMap().active);

    // Only the last twelve arguments are checked, so arguments placed before them by the runner do
    // not matter. "--unit_length" "500" matches the slider's starting value.
    std::vector<std::string> args = page->analysis.getArguments();
    ASSERT_GE(args.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(args.end() - 12, args.end()),
              (std::vector<std::string>{"--cbcs_mode", "1", "--iterations", "1000",
                                        "--learning_rate", "200", "--perplexity", "30", "--script",
                                        "0", "--unit_length", "500"}));
    // The two runners read different input files, cbcs.tmp and export.tmp, so an export and an
    // analysis never write each other's request.
    EXPECT_EQ(std::filesystem::path(page->analysis.getInputFile()).filename(), "cbcs.tmp");
    args = page->exporter.getArguments();
    EXPECT_EQ(std::vector<std::string>(args.end() - 4, args.end()),
              (std::vector<std::string>{"--script", "2", "--unit_length", "500"}));
    EXPECT_EQ(std::filesystem::path(page->exporter.getInputFile()).filename(), "export.tmp");
}

TEST(CBCSPage, TheArrangeItemsSetTheAnalysisOptions) {
    auto page = makePage();
    frame(*page);
    click(page->arrangeFolder);
    frame(*page);
    // The toggle starts checked, so the first click unchecks it and sets mode 0, and the second
    // sets mode 1 again.
    click(page->getPanel()->getToggle("complete"));
    EXPECT_EQ(page->analysis.getArg("--cbcs_mode"), 0);
    click(page->getPanel()->getToggle("complete"));
    EXPECT_EQ(page->analysis.getArg("--cbcs_mode"), 1);
    // The true argument makes the slider report the change to the page the way a drag would; the
    // analysis option follows at once.
    page->getPanel()->getSlider("--unit_length")->setValue(250, true);
    EXPECT_EQ(page->analysis.getArg("--unit_length"), 250);
    // The export's unit length follows only when an analysis is collected.
    EXPECT_EQ(page->exporter.getArg("--unit_length"), 500);

    ASSERT_TRUE(page->loadJson(pageData(2)));
    // Normalizing scales each axis on its own from its lowest to its highest value: x from 0.1 and
    // 0.9 to 0 and 1, and y from 0.5 and 0.1 to 1 and 0.
    page->map.points[1].setPosition(0.9f, 0.1f);
    click(page->getPanel()->getButton("Normalize"));
    EXPECT_EQ(page->map.points[0].getPosition(), glm::vec2(0, 1));
    EXPECT_EQ(page->map.points[1].getPosition(), glm::vec2(1, 0));
}

TEST(CBCSPage, EachCursorSliderMovesItsOwnCoordinateOfANewPageAndSearchesThere) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(3)));  // at x 0.1 to 0.12, y 0.5
    frame(*page);
    EXPECT_TRUE(page->getMap().getSelection().empty()) << "none near the centre";
    PagePanel& panel = *page->getPanel();
    // Moving the slider also records it as the selected control, the one MIDI learn would map.
    panel.getSlider("x")->setValue(0.11, true);
    EXPECT_EQ(page->selectedControl, "slider/x");
    frame(*page);
    EXPECT_EQ(page->getMap().getCursor(), glm::vec2(0.11f, 0.5f));
    // The page radius 0.2 gives a search radius of 0.1 around x 0.11. All three units, at 0.1 to
    // 0.12, lie within 0.01.
    EXPECT_EQ(page->getMap().getSelection().size(), 3u);
    panel.getSlider("y")->setValue(0.9, true);
    EXPECT_EQ(page->selectedControl, "slider/y");
    frame(*page);
    // At y 0.9 the units are 0.4 away, far outside the 0.1 radius.
    EXPECT_TRUE(page->getMap().getSelection().empty());

    // With MIDI learn on a slider only picks itself.
    page->controlLearn = true;
    // With learning on, the slider is only picked as the control to map; the cursor keeps its x of
    // 0.11.
    panel.getSlider("x")->setValue(0.9, true);
    EXPECT_FLOAT_EQ(page->getMap().getCursor().x, 0.11f);
}

TEST(CBCSPage, AFreshCursorTakesOneCoordinateAtATimeAndSearchesAtTheEdges) {
    // A unit in the middle of each edge and one left of the centre; the
    // search radius (0.05) finds one at a time.
    ofJson data = {
        {"active", true},
        {"radius", 0.1},
        {"selected", {"", ""}},
        {"points",
         {unitObject("left", 0, 0.5), unitObject("right", 1, 0.5), unitObject("top", 0.5, 0),
          unitObject("bottom", 0.5, 1), unitObject("mid", 0.3, 0.5)}}};
    // The mappings tie slider x to channel 1, controller 1 and slider y to channel 1, controller
    // 2, so midiInput on those controllers moves the sliders.
    data["midi"] = ofJson::array(
        {{{"name", "slider/x"}, {"value", "1/1"}}, {{"name", "slider/y"}, {"value", "1/2"}}});
    struct Step {
        const char* axis;
        float value;
        const char* found;  // "" for none
    };
    // Each step changes one coordinate and keeps the other from before. A fresh cursor starts at
    // (0.5, 0.5), so the x steps search along y 0.5; at x 0.5 the nearest unit is "mid", 0.2 away,
    // so nothing is found.
    const Step steps[] = {{"x", 0.3f, "mid"}, {"x", 0, "left"}, {"x", 1, "right"},
                          {"x", 0.5f, ""},    {"y", 0, "top"},  {"y", 1, "bottom"}};
    // Through control addresses and through control changes mapped to the
    // sliders (CC 0 and 127).
    for (const bool midi : {false, true}) {
        SCOPED_TRACE(midi ? "mapped MIDI" : "control address");
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(data));
        frame(*page);
        // Drops whatever loading and the first frame queued, so each step sees only the output its
        // own change caused.
        page->clearQueues();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.axis) + " " + std::to_string(s.value));
            const bool x = s.axis[0] == 'x';
            // A MIDI value is 0 to 127, so the step's value is rounded to the nearest of 128
            // levels, for example 0.3 to 38/127, about 0.299, still within 0.05 of "mid".
            if (midi)
                page->midiInput("keys", 1, x ? 1 : 2, std::round(s.value * 127) / 127);
            else
                page->setControl(std::string("control/") + s.axis, s.value);
            frame(*page);
            const std::vector<int> selection = page->getMap().getSelection();
            if (*s.found == 0) {
                EXPECT_TRUE(selection.empty());
                continue;
            }
            ASSERT_EQ(selection.size(), 1u);
            EXPECT_EQ(page->getMap().points[std::size_t(selection[0])].getName(), s.found);
            const std::vector<std::string>& sent = page->stringOutputsView();
            ASSERT_FALSE(sent.empty()) << "the unit found is sent";
            // The string is rank, name and position joined by semicolons; every unit here has
            // position 0.
            EXPECT_EQ(sent[0], std::string("0;") + s.found + ";0");
            page->clearQueues();
        }
    }
}

TEST(CBCSPage, SelectedUnitsLeaveAsPositionsInTheSingleFileAndAsRankNamePositionStrings) {
    auto page = makePage();
    ofJson data = pageData(0, 0.2);
    // Around the cursor at (0.5, 0.5) with search radius 0.1, near.wav is 0.01 away and far.wav
    // 0.08 away, while out.wav, about 0.57 away, is left out.
    data["points"].push_back(unitObject("far.wav", 0.58, 0.5, 12.5, 3000));
    data["points"].push_back(unitObject("near.wav", 0.51, 0.5, 1234567, 77));
    data["points"].push_back(unitObject("out.wav", 0.9, 0.9, 1, 1));
    ASSERT_TRUE(page->loadJson(data));
    page->setControl("control/x", 0.5f);
    page->setControl("control/y", 0.5f);
    frame(*page);
    // The strings go nearest first, and the position 1234567 is written with six significant
    // digits, as 1.23457e+06.
    EXPECT_EQ(page->stringOutputsView(),
              (std::vector<std::string>{"0;near.wav;1.23457e+06", "1;far.wav;12.5"}));
    const std::vector<ValueMessage> values = page->multiValueQueueView();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "/cbcs/single-file-position");
    // The values are the single-file positions in the same nearest-first order: near.wav's 77,
    // then far.wav's 3000.
    EXPECT_EQ(values[0].value, 77);
    EXPECT_EQ(values[1].value, 3000);
    EXPECT_TRUE(page->valueQueueView().empty());

    // At rest nothing more is queued; a new address names the values.
    page->clearQueues();
    // With the cursor unchanged a frame queues nothing, so output is sent only when the search
    // result changes.
    frame(*page);
    EXPECT_TRUE(page->multiValueQueueView().empty());
    EXPECT_TRUE(page->stringOutputsView().empty());
    frame(*page);
    ofxDatGuiTextInput* addressInput = page->getPanel()->getTextInput("address");
    page->settingsFolder->expand();
    frame(*page);
    click(addressInput);
    typeText("/corpus");
    pressKey(OF_KEY_RETURN);
    EXPECT_EQ(page->getAddress(), "/corpus");
    // At x 0.56, far.wav is 0.02 away and near.wav 0.05 away, so far.wav comes first.
    page->setControl("control/x", 0.56f);  // far.wav comes first
    frame(*page);
    ASSERT_FALSE(page->multiValueQueueView().empty());
    EXPECT_EQ(page->multiValueQueueView()[0].name, "/corpus/single-file-position");
}

TEST(CBCSPage, EightyUnitsInTheCircleGiveEightyStringsAndTheLastFiftyValues) {
    auto page = makePage();
    // Eighty units from x 0.1 to 0.495 in steps of 0.005. The page radius 1.0 gives a search
    // radius of 0.5, which reaches all of them from x 0.1.
    ASSERT_TRUE(page->loadJson(pageData(80, 1.0, 0.005)));
    page->getPanel()->getSlider("units")->setValue(80, true);
    EXPECT_EQ(page->getMap().getMaxUnits(), 80);
    page->setControl("control/y", 0.5f);
    page->setControl("control/x", 0.1f);  // on u0: nearest first, u79 farthest
    frame(*page);
    const std::vector<std::string> strings = page->stringOutputsView();
    ASSERT_EQ(strings.size(), 80u);
    EXPECT_EQ(strings[0], "0;u0;0");
    EXPECT_EQ(strings[79], "79;u79;790");
    EXPECT_EQ(page->getMap().getSearchResults().size(), 80u);
    const std::vector<ValueMessage> values = page->multiValueQueueView();
    // Every found unit is sent as a string but only fifty values leave, those of the fifty
    // farthest: u30 to u79, single-file positions 1030 to 1079.
    ASSERT_EQ(values.size(), 50u);
    EXPECT_EQ(values.front().value, 1030);  // u30
    EXPECT_EQ(values.back().value, 1079);
}

TEST(CBCSPage, TheRadiusAddressSetsTheSliderAndTheMapAndIsSaved) {
    struct Case {
        float value;
        float radius;  // the page's afterwards
    };
    // A value in 0 to 1 but above 0 is taken; 0, values beyond the range and NaN leave the default
    // 0.1 in place.
    for (Case c : {Case{0.4f, 0.4f}, Case{1, 1}, Case{0, 0.1f}, Case{1.5f, 0.1f}, Case{-0.2f, 0.1f},
                   Case{std::nanf(""), 0.1f}}) {
        SCOPED_TRACE(c.value);
        auto page = makePage();
        page->setControl("radius", c.value);
        EXPECT_FLOAT_EQ(page->getRadius(), c.radius);
        EXPECT_FLOAT_EQ(page->getMap().getRadius(), c.radius / 2);
        EXPECT_NEAR(page->getPanel()->getSlider("radius")->getValue(), c.radius, 0.005);
        // Written in the float's own digits: 0.4, not 0.4000000059604645.
        EXPECT_EQ(page->saveJson()["radius"], ofJson(std::stod(ofToString(c.radius))));
    }
    // The slider moves the radius too.
    auto page = makePage();
    page->getPanel()->getSlider("radius")->setValue(0.3, true);
    EXPECT_FLOAT_EQ(page->getMap().getRadius(), 0.15f);
    // Other addresses still reach the map page: "active" and "point".
    ASSERT_TRUE(page->loadJson(pageData(2)));
    // A value of 0.5 turns the map off.
    page->setControl("active", 0.5f);
    EXPECT_FALSE(page->getMap().active);
    // "point/1/x" sets the x of unit 1 directly.
    page->setControl("point/1/x", 0.75f);
    EXPECT_FLOAT_EQ(page->getMap().points[1].getPosition().x, 0.75f);
}

TEST(CBCSPage, TheMouseMovesTheCursorOverTheSquareWhileShownAndARightReleaseDeletes) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(3)));
    const glm::ivec2 at = pixel({0.11f, 0.5f});
    // The page has not been shown yet, so the move is ignored and the cursor stays at its start.
    page->mouseMoved(at.x, at.y);  // not shown: ignored
    EXPECT_EQ(page->getMap().getCursor(), glm::vec2(0.5f, 0.5f));
    frame(*page);
    page->mouseMoved(at.x, at.y);
    // After one shown frame the pointer lands over the square and the cursor follows it to about x
    // 0.11.
    EXPECT_TRUE(page->isMouseInside());
    EXPECT_NEAR(page->getMap().getCursor().x, 0.11f, 0.005f);
    // Dragging only tells whether the pointer is inside.
    page->mouseDragged(pixel({0.8f, 0.8f}).x, pixel({0.8f, 0.8f}).y, 0);
    EXPECT_NEAR(page->getMap().getCursor().x, 0.11f, 0.005f);
    // (300, 100) is right of the 220-wide square, in the panel column, so the pointer counts as
    // outside.
    page->mouseDragged(300, 100, 0);
    EXPECT_FALSE(page->isMouseInside());
    // Mouse Control off, or the sort panel shown: the cursor stays.
    page->mouseControl = false;
    page->mouseMoved(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y);
    EXPECT_NEAR(page->getMap().getCursor().x, 0.11f, 0.005f);
    page->mouseControl = true;
    page->showSortGui = true;
    page->mouseMoved(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y);
    EXPECT_NEAR(page->getMap().getCursor().x, 0.11f, 0.005f);
    frame(*page);
    ASSERT_EQ(page->getMap().getSelection().size(), 3u);
    // Button 2 is the right button; deleting with it is blocked while the sort panel is shown.
    page->mouseReleased(at.x, at.y, 2);  // the sort panel is shown: ignored
    EXPECT_EQ(page->getMap().points.size(), 3u);
    page->showSortGui = false;
    // A right release outside the square and a left release inside both leave the units in place.
    page->mouseReleased(300, 100, 2);  // outside the square
    page->mouseReleased(at.x, at.y, 0);
    EXPECT_EQ(page->getMap().points.size(), 3u);
    // A right release over the square deletes the selection, here all three units.
    page->mouseReleased(at.x, at.y, 2);
    EXPECT_TRUE(page->getMap().points.empty());
}

TEST(CBCSPage, SavedPageDataLoadsIntoAFreshPageAndSavesTheSame) {
    auto page = makePage();
    ofJson data = pageData(3, 0.35);
    data["features"] = {"loud", "bright"};
    for (int i = 0; i < 3; ++i) {
        data["points"][i]["loud"] = 0.5 * i;
        data["points"][i]["bright"] = 2 - i;
    }
    // "2/10" maps slider x to channel 2, controller 10, shown in its label as "ch2/cc10"; the
    // second entry maps the active toggle.
    data["midi"] = {{{"name", "slider/x"}, {"value", "2/10"}},
                    {{"name", "toggle/active"}, {"value", "1/1"}}};
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_TRUE(page->getMap().active);
    EXPECT_TRUE(page->getPanel()->getToggle("active")->getChecked());
    EXPECT_FLOAT_EQ(page->getRadius(), 0.35f);
    EXPECT_FLOAT_EQ(page->getMap().getRadius(), 0.175f);
    EXPECT_EQ(page->getPanel()->getSlider("x")->getShownLabel(), "x (ch2/cc10)");
    const ofJson saved = page->saveJson();
    // The radius saves as 0.35, not as the float's longer double expansion.
    EXPECT_EQ(saved["radius"], 0.35);
    // Each saved unit writes its five keys and then its features; u2 holds loud 1.0 and bright
    // 0.0.
    EXPECT_EQ(saved["points"][2], (ofJson{{"name", "u2"},
                                          {"x", 0.12},
                                          {"y", 0.5},
                                          {"position", 20.0},
                                          {"single-file-position", 1002.0},
                                          {"loud", 1.0},
                                          {"bright", 0.0}}));

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    // Loading the saved data into a fresh page and saving again gives the same text, so the round
    // trip neither loses nor adds anything.
    EXPECT_EQ(fresh->saveJson().dump(4), saved.dump(4));

    // An empty page writes "active", "radius" and "selected" alone.
    EXPECT_EQ(makePage()->saveJson(),
              (ofJson{{"active", false}, {"radius", 0.1}, {"selected", {"", ""}}}));
}

// The undo history takes a page's data as text: written straight, it must
// be the dump of saveJson to the byte, whatever the units hold.
TEST(CBCSPage, ItsTextIsTheDumpOfItsDataWhateverTheUnitsHold) {
    struct Case {
        const char* what;
        std::vector<std::string> features;
        std::function<void(Point&, int)> unit;
    };
    // A fixed seed makes the random features and places the same on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
    const Case cases[] = {
        {"no features, plain names",
         {},
         [](Point& u, int i) { u.setName("u" + std::to_string(i)); }},
        {"features in any order, numbers of every size",
         {"zeta", "loud", "bright"},
         [&](Point& u, int i) {
             u.setName("u" + std::to_string(i));
             u.setFeature("zeta", any(random));
             // Scaling by 2 to the power -40 gives very small numbers, which test how tiny values
             // are written.
             u.setFeature("loud", std::ldexp(any(random), -40));
             u.setFeature("bright", float(i));
             // A y of negative zero tests that its sign is written the same way as in the dump.
             u.setPosition(any(random), -0.0f);
         }},
        {"features named as the unit's own keys",
         {"position", "x", "name", "single-file-position"},
         [](Point& u, int i) {
             // Features named like the unit's own keys must still be written exactly as the dump
             // writes them.
             u.setName("u");
             u.setFeature("position", 10.0f * float(i));
             u.setFeature("x", 3.0f);
             u.setFeature("name", 4.0f);
         }},
        {"names to escape, numbers that are not finite, features missing",
         {"a \"b\"", "caf\xc3\xa9", "nan"},
         [](Point& u, int i) {
             // Names with a quote, a backslash, a tab, a control byte and multibyte UTF-8 check
             // that escaping matches the dump.
             u.setName(i % 2 ? "quote \" back\\ tab\t \x01" : "caf\xc3\xa9 \xe2\x82\xac");
             // NaN and infinity cannot be JSON numbers; the dump writes them as null, and saveText
             // has to write the same.
             u.setFeature("nan", i % 2 ? NAN : INFINITY);
             u.setPosition(-1, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        page->map.featureNames = c.features;
        for (int i = 0; i < 50; ++i) {
            Point unit;
            c.unit(unit, i);
            page->map.points.push_back(unit);
        }
        // The text is compared with the dump to the byte, so any difference in key order, escaping
        // or number digits fails the case.
        EXPECT_EQ(page->saveText(), page->saveJson().dump());
    }
    auto empty = makePage();
    EXPECT_EQ(empty->saveText(), empty->saveJson().dump());
}

TEST(CBCSPage, ReloadingPlacedUnitsKeepsTheirPlacesButNotTheAxisNames) {
    auto page = makePage();
    ofJson data = pageData(2);
    data["features"] = {"loud"};
    data["selected"] = {"loud", "loud"};
    data["points"][0]["loud"] = 3;
    data["points"][1]["loud"] = 4;
    ASSERT_TRUE(page->loadJson(data));
    // With "x" and "y" present the units keep their saved places, unit 1 at (0.11, 0.5).
    EXPECT_EQ(page->getMap().points[1].getPosition(), glm::vec2(0.11f, 0.5f));
    PagePanel& sort = *page->getSortPanel();
    EXPECT_EQ(sort.getDropdown("sort-x")->getLabel(), "x:");
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:");
    EXPECT_EQ(dropdownOptions(sort.getDropdown("sort-x")), (std::vector<std::string>{"loud"}));
    // The axis names in "selected" are not kept when units arrive placed; the page saves two empty
    // names again.
    EXPECT_EQ(page->saveJson()["selected"], (ofJson{"", ""}));

    // Without "x" the units stand at their raw "selected" features.
    for (auto& unit : data["points"]) {
        unit.erase("x");
        unit.erase("y");
    }
    data["features"] = {"loud", "bright"};
    // Without a saved place each unit stands at its features: x from "bright", y from "loud", so
    // unit 0 stands at (-7, 3), with no scaling.
    data["selected"] = {"bright", "loud"};
    data["points"][0]["bright"] = -7;
    data["points"][1]["bright"] = 12;
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(page->getMap().points[0].getPosition(), glm::vec2(-7, 3));
    EXPECT_EQ(page->getMap().points[1].getPosition(), glm::vec2(12, 4));
    EXPECT_EQ(sort.getDropdown("sort-x")->getLabel(), "x:bright");
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:loud");
    // After a second load the sort panel still holds one dropdown for each axis and one close
    // button.
    EXPECT_EQ(countNamed(sort, "sort-x"), 1);
    EXPECT_EQ(countNamed(sort, "closeSortGui"), 1);
}

TEST(CBCSPage, FeaturesArrivingAfterAFeaturelessResultReplaceItsEmptyDropdowns) {
    auto page = makePage();
    ofJson featureless = {{"points", {unitObject("a.wav", 0.5, 0.5)}}};
    // A result with no features still builds the sort panel, but with empty dropdowns.
    ASSERT_TRUE(page->readAnalysis(featureless));
    PagePanel& sort = *page->getSortPanel();
    ASSERT_NE(sort.getDropdown("sort-x"), nullptr);
    EXPECT_EQ(sort.getDropdown("sort-x")->size(), 0);

    ofJson featured = {
        {"features", {"loud"}},
        {"selected", {"loud", "loud"}},
        {"points",
         {{{"name", "a.wav"}, {"position", 0}, {"single-file-position", 0}, {"loud", 0.25}}}}};
    // The map is emptied first, so the second result fills an empty corpus.
    page->map.clear();
    ASSERT_TRUE(page->readAnalysis(featured));
    EXPECT_EQ(countNamed(sort, "sort-x"), 1);
    EXPECT_EQ(countNamed(sort, "sort-y"), 1);
    EXPECT_EQ(countNamed(sort, "closeSortGui"), 1);
    EXPECT_EQ(dropdownOptions(sort.getDropdown("sort-y")), (std::vector<std::string>{"loud"}));
    EXPECT_EQ(sort.getDropdown("sort-x")->getLabel(), "x:loud");
    // The unit has no x or y and both axes use "loud", so it stands at (0.25, 0.25).
    EXPECT_EQ(page->getMap().points[0].getPosition(), glm::vec2(0.25f, 0.25f));
}

TEST(CBCSPage, ChoosingAFeatureInTheSortPanelPlacesTheUnitsByIt) {
    auto page = makePage();
    ofJson data = pageData(2);
    data["features"] = {"loud", "bright"};
    for (int i = 0; i < 2; ++i) {
        data["points"][i]["loud"] = 0.2 + 0.5 * i;
        data["points"][i]["bright"] = 0.9 - 0.5 * i;
    }
    ASSERT_TRUE(page->loadJson(data));
    page->showSortGui = true;
    frame(*page);
    PagePanel& sort = *page->getSortPanel();
    // A dropdown opens on a click, the next frame lays out its options, and then an option can be
    // clicked; each click is followed by a frame.
    auto choose = [&](const char* dropdown, int option) {
        ofxDatGuiDropdown* d = sort.getDropdown(dropdown);
        click(d);
        frame(*page);
        click(d->getChildAt(option));
        frame(*page);
    };
    // Option 1 is "bright", the second feature in the list.
    choose("sort-x", 1);
    EXPECT_EQ(sort.getDropdown("sort-x")->getLabel(), "x:bright");
    // The y feature is still "": every unit at -1 on y.
    EXPECT_EQ(page->getMap().points[0].getPosition(), glm::vec2(0.9f, -1));
    choose("sort-y", 0);
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:loud");
    // Unit 1 has bright 0.4 and loud 0.7, and it stands at those values with no scaling.
    EXPECT_EQ(page->getMap().points[1].getPosition(), glm::vec2(0.4f, 0.7f));
    // Closing the panel also unchecks its toggle, so the two cannot disagree.
    click(sort.getButton("closeSortGui"));
    EXPECT_FALSE(page->showSortGui);
    EXPECT_FALSE(page->getPanel()->getToggle("showSortGui")->getChecked());
}

TEST(CBCSPage, MalformedPageDataIsRefusedWholeAndLeavesThePageAsItWas) {
    auto withUnit = [](const ofJson& unit) {
        ofJson d = pageData(0);
        d["points"].push_back(unit);
        return d;
    };
    auto without = [](const char* key) {
        ofJson d = pageData(1);
        d["points"][0].erase(key);
        return d;
    };
    auto edited = [](const char* key, const ofJson& value) {
        ofJson d = pageData(1);
        d[key] = value;
        return d;
    };
    // Units without a place need "selected" to place them, so dropping it makes the data unusable.
    ofJson unplaced = pageData(1);
    unplaced["points"][0].erase("x");
    unplaced["points"][0].erase("y");
    unplaced.erase("selected");
    ofJson featured = pageData(1);
    // A feature that is listed but held by no unit makes the data malformed.
    featured["features"] = {"loud"};
    struct Case {
        const char* what;
        ofJson data;
    };
    const std::vector<Case> cases = {
        {"null", nullptr},
        {"an array", ofJson::array()},
        {"a number", 3},
        {"no radius",
         [] {
             ofJson d = pageData(1);
             d.erase("radius");
             return d;
         }()},
        {"radius a string", edited("radius", "0.2")},
        {"radius beyond a float", edited("radius", 1e300)},
        {"active 1", edited("active", 1)},
        {"features a string", edited("features", "loud")},
        {"a feature name a number", edited("features", {1})},
        {"a feature named x", edited("features", {"x"})},
        {"selected of one name", edited("selected", {"a"})},
        {"selected not strings", edited("selected", {1, 2})},
        {"points an object", edited("points", ofJson::object())},
        {"a unit not an object", withUnit(3)},
        {"a unit without name", without("name")},
        {"a name not a string",
         [] {
             ofJson d = pageData(1);
             d["points"][0]["name"] = 7;
             return d;
         }()},
        {"a unit without position", without("position")},
        {"a unit without single-file-position", without("single-file-position")},
        {"x without y", without("y")},
        {"y without x", without("x")},
        {"x a string",
         [] {
             ofJson d = pageData(1);
             d["points"][0]["x"] = "0.5";
             return d;
         }()},
        {"a listed feature missing", featured},
        {"unplaced units without selected", unplaced},
        {"midi not an array", edited("midi", "x")},
        {"a midi value without a slash", edited("midi", {{{"name", "slider/x"}, {"value", "17"}}})},
        {"max units a string", edited("max units", "40")},
        {"max units beyond a float", edited("max units", 1e300)},
        {"max units true", edited("max units", true)},
        {"address a number", edited("address", 3)},
        {"address null", edited("address", nullptr)},
        {"trigger mode a number", edited("trigger mode", 1)},
        {"trigger mode of no mode", edited("trigger mode", "loop")},
        {"trigger mode in capitals", edited("trigger mode", "Metronome")},
        {"period a string", edited("period", "250")},
        {"period beyond a float", edited("period", 1e300)},
        {"chance true", edited("chance", true)},
        {"no repeat a string", edited("no repeat", "2")},
        {"farthest first 1", edited("farthest first", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        // Every case starts from the same page: the page radius 0.3 gives a search radius of 0.15
        // around (0.11, 0.5), which selects all three units.
        ASSERT_TRUE(page->loadJson(pageData(3, 0.3)));
        page->setControl("control/y", 0.5f);
        page->setControl("control/x", 0.11f);
        frame(*page);
        // The queues are emptied so the last frame can show that a refused load caused no new
        // output.
        page->clearQueues();
        const ofJson before = page->saveJson();
        const std::vector<int> selection = page->getMap().getSelection();
        EXPECT_FALSE(page->loadJson(c.data));
        // Saved data, selection, index and positions are all compared, so a refusal cannot leave
        // part of the data taken.
        EXPECT_EQ(page->saveJson(), before);
        EXPECT_EQ(page->getMap().getSelection(), selection);
        EXPECT_EQ(page->getMap().indexedUnits(), 3u);
        EXPECT_EQ(page->getMap().getPositions().size(), 3u);
        frame(*page);
        // No strings after the frame shows that the refused load did not make the page search and
        // send again.
        EXPECT_TRUE(page->stringOutputsView().empty());
    }
}

TEST(CBCSPage, ACorpusOfMoreUnitsThanAPageHoldsIsRefusedOnItsCountWithALoggedLine) {
    // The elements are no units at all: a count past the bound is refused
    // before any of them is read, and says so.
    ofJson d = pageData(1);
    d["points"] = ofJson::array();
    // One more element than the bound, all null, so only the count can cause the refusal.
    for (std::size_t i = 0; i <= kCbcsMaxUnits; ++i)
        d["points"].push_back(nullptr);
    CbcsPageData data;
    LogCapture log;
    EXPECT_FALSE(readCbcsPageData(d, CbcsDataKind::PageData, data));
    EXPECT_TRUE(log.contains("a page holds at most 200000")) << "the refusal is logged";
    // Removing one element leaves exactly the bound; then the elements are read, and the first
    // null is refused as no unit, with no count line logged.
    d["points"].erase(d["points"].begin());
    LogCapture quiet;
    EXPECT_FALSE(readCbcsPageData(d, CbcsDataKind::PageData, data)) << "null is no unit";
    EXPECT_FALSE(quiet.contains("a page holds at most")) << "at the bound the units are read";
}

TEST(CBCSPage, DataHoldingErrorIsIgnoredAndAMalformedResultIsRefused) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(3)));
    const ofJson before = page->saveJson();
    // An "error" key makes both loading and reading a result succeed while changing nothing,
    // whatever it holds and even with "points" beside it.
    for (const ofJson& error : {ofJson{{"error", "no sound folder"}}, ofJson{{"error", nullptr}},
                                ofJson{{"error", 1}, {"points", ofJson::array()}}}) {
        EXPECT_TRUE(page->loadJson(error));
        EXPECT_TRUE(page->readAnalysis(error));
        EXPECT_EQ(page->saveJson(), before);
    }
    // What an unreadable result file gives: refused, nothing taken.
    EXPECT_FALSE(page->readAnalysis(nullptr));
    // A unit holding only a name lacks its positions, so the result is refused as a whole.
    EXPECT_FALSE(page->readAnalysis({{"points", {{{"name", "a.wav"}}}}}));
    EXPECT_EQ(page->saveJson(), before);
    // A result needs no radius and its "midi" is not read.
    EXPECT_TRUE(page->readAnalysis(
        {{"selected", {"", ""}}, {"midi", 5}, {"points", {unitObject("a.wav", 0.5, 0.5)}}}));
    // The page radius stays at the 0.2 it loaded with, because a result does not set it.
    EXPECT_FLOAT_EQ(page->getRadius(), 0.2f);
}

TEST(CBCSPage, AnExportResultMovesEachUnitByItsFilesOffset) {
    auto page = makePage();
    ofJson data = pageData(0);
    // Two units share a.wav, so one offset moves both. Positions 12.7 and -0.5 test how fractions
    // are cut.
    data["points"] = {unitObject("a.wav", 0.1, 0.1, 12.7, 5), unitObject("b.wav", 0.2, 0.1, 3, 6),
                      unitObject("c.wav", 0.3, 0.1, 4, 7), unitObject("a.wav", 0.4, 0.1, -0.5, 8),
                      unitObject("d.wav", 0.5, 0.1, 9, 9)};
    ASSERT_TRUE(page->loadJson(data));
    // A unit added without the feature keeps lacking it.
    Point bare({0.6f, 0.1f});
    bare.setName("a.wav");
    // Added after loading and without the feature, the unit tests that the export does not create
    // the feature.
    page->map.addUnit(bare);
    page->map.rebuild();
    page->applyExport(
        {{"files", {{"a.wav", 1000}, {"b.wav", "10"}, {"d.wav", 1e12}, {"x.wav", 5}}}});
    const auto& units = page->getMap().points;
    // 12.7 plus 1000 is 1012.7, cut to 1012.
    EXPECT_EQ(units[0].getFeature("single-file-position"), 1012);
    EXPECT_EQ(units[1].getFeature("single-file-position"), 6);  // not a number
    EXPECT_EQ(units[2].getFeature("single-file-position"), 7);  // not listed
    // -0.5 plus 1000 is 999.5, cut toward zero to 999.
    EXPECT_EQ(units[3].getFeature("single-file-position"), 999);
    EXPECT_EQ(units[4].getFeature("single-file-position"), 9);  // beyond an int
    EXPECT_FALSE(units[5].hasFeature("single-file-position"));

    // Results that are null, an error, or hold "files" that is not an object of offsets change
    // nothing.
    for (const ofJson& result : {ofJson(nullptr), ofJson{{"error", "x"}}, ofJson{{"files", 3}},
                                 ofJson{{"files", {"a.wav"}}}}) {
        page->applyExport(result);
        EXPECT_EQ(units[0].getFeature("single-file-position"), 1012) << result.dump();
    }
}

TEST(CBCSPage, TheFileListNamesEachFileOnceInTheOrderOfItsFirstUnit) {
    auto page = makePage();
    // With no units there is no list, and null is returned.
    EXPECT_TRUE(page->fileListJson().is_null());
    ofJson data = pageData(0);
    data["points"] = {unitObject("a.wav", 0.1, 0.1), unitObject("b.wav", 0.2, 0.1),
                      unitObject("a.wav", 0.3, 0.1)};
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(page->fileListJson(), (ofJson{{"files", {"a.wav", "b.wav"}}}));
}

TEST(CBCSPage, ExportFileListWritesADotCbcsFileWhereTheDialogSays) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "my.sets");
    struct Case {
        std::string chosen;
        std::string written;
    };
    // The chosen name loses all after its first dot and ends in .cbcs, while a dot in a folder
    // name stays.
    const std::vector<Case> cases = {
        {(dir / "list.txt").string(), (dir / "list.cbcs").string()},
        {(dir / "list").string(), (dir / "list.cbcs").string()},
        {(dir / "my.sets" / "list.a.b").string(), (dir / "my.sets" / "list.cbcs").string()},
    };
    auto page = makePage();
    ofJson data = pageData(0);
    data["points"] = {unitObject("a.wav", 0.1, 0.1), unitObject("b.wav", 0.2, 0.1)};
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        DialogAnswer answer(c.chosen);
        click(page->getPanel()->getButton("Export_list"));
        ASSERT_EQ(answer.asked.size(), 1u);
        EXPECT_EQ(answer.asked[0].kind, ofFileDialogRequest::Save);
        EXPECT_EQ(answer.asked[0].defaultName, "untitled.cbcs");
        EXPECT_EQ(answer.asked[0].title, "Export list of files");
        EXPECT_EQ(answer.asked[0].filters.at(0).name, "File lists (*.cbcs)");
        // The list is written as JSON indented by four spaces.
        EXPECT_EQ(readFile(c.written),
                  "{\n    \"files\": [\n        \"a.wav\",\n        \"b.wav\"\n    ]\n}");
        // Each written file is removed, so the cancel check below can expect the folder empty.
        std::filesystem::remove(c.written);
    }
    // Backslashes separate folders here too, so only the file name's extension changes.
    EXPECT_EQ(fileListPath("C:\\sets\\my.list"), "C:\\sets\\my.cbcs");
    {
        DialogAnswer cancel("");
        page->exportFileList();
        // A cancelled dialog writes no file.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "my.sets"));
    }
    // No units: the file holds null.
    auto empty = makePage();
    DialogAnswer answer((dir / "none.cbcs").string());
    empty->exportFileList();
    // A page with no units writes its null list as the text "null".
    EXPECT_EQ(readFile(dir / "none.cbcs"), "null");
}

TEST(CBCSPage, ExportSingleFileNeedsUnitsAndNoPendingRun) {
    FakeProgram program;  // gives no answer: a run stays pending
    auto page = makePage();
    program.serve(*page);
    frame(*page);
    auto exportFile = [&] {
        click(page->getPanel()->getButton("Export_file"));
        frame(*page);
    };
    // With no units the click starts nothing, and the program's start count stays 0.
    exportFile();  // no units
    EXPECT_FALSE(page->exporter.isRunning());
    EXPECT_EQ(program.starts(), 0);

    ASSERT_TRUE(page->loadJson(pageData(2)));
    // The fake program gives no answer, so this analysis stays pending.
    page->analysis.launch();
    ASSERT_EQ(program.starts(), 1);
    // A pending analysis blocks the export, and nothing new starts.
    exportFile();  // the analysis is pending
    EXPECT_FALSE(page->exporter.isRunning());
    EXPECT_EQ(program.starts(), 1);

    page->analysis.cancel();
    exportFile();
    ASSERT_TRUE(page->exporter.isRunning());
    EXPECT_EQ(program.starts(), 2);
    // The export's request is the file list, each unit name once, here u0 and u1.
    EXPECT_EQ(ofLoadJson(page->exporter.getInputFile()), (ofJson{{"files", {"u0", "u1"}}}));
    exportFile();  // the export itself is pending
    EXPECT_EQ(program.starts(), 2);
    // Neither does "Analyze" start while the export is pending.
    click(page->arrangeFolder);
    frame(*page);
    click(page->getPanel()->getButton("analyze"));
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(program.starts(), 2);
    // Cancelling leaves no pending run behind when the test ends.
    page->exporter.cancel();
}

TEST(CBCSPage, AMalformedAnalysisResultLeavesTheCorpusAsItWasWhereAnErrorEmptiesIt) {
    struct Case {
        const char* what;
        std::string answer;
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"a unit holding a null feature",
         R"({"features": ["loud"], "selected": ["loud", "loud"], "points": [
             {"name": "a.wav", "position": 0, "single-file-position": 0, "loud": 0.5},
             {"name": "b.wav", "position": 0, "single-file-position": 0, "loud": null}]})",
         false},
        {"a unit without a name",
         R"({"selected": ["", ""], "points": [{"position": 0, "single-file-position": 0}]})",
         false},
        {"a result file that is not JSON", R"({"points": [)", false},
        {"a result that is not an object", "[1, 2]", false},
        {"a failed run", R"({"error": "no readable sound files"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProgram program;
        program.answer(c.answer);
        auto page = makePage();
        program.serve(*page);
        ofJson data = pageData(3, 0.3);
        data["features"] = {"bright"};
        for (auto& unit : data["points"])
            unit["bright"] = 1;
        ASSERT_TRUE(page->loadJson(data));
        page->setControl("control/y", 0.5f);
        page->setControl("control/x", 0.11f);
        frame(*page);
        page->clearQueues();
        const ofJson before = page->saveJson();
        const std::vector<int> selection = page->getMap().getSelection();
        ofxDatGuiDropdown* sortX = page->getSortPanel()->getDropdown("sort-x");

        click(page->arrangeFolder);
        frame(*page);
        click(page->getPanel()->getButton("analyze"));
        // The click starts the program once; the two frames that follow see the run end and
        // collect its result.
        ASSERT_EQ(program.starts(), 1);
        frame(*page);
        frame(*page);
        ASSERT_FALSE(page->analysis.isRunning());

        // In every case the sort panel keeps the same dropdown object, so a pointer held to it
        // stays valid.
        EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x"), sortX);
        if (c.emptied) {
            EXPECT_TRUE(page->getMap().points.empty());
            EXPECT_EQ(page->getMap().indexedUnits(), 0u);
            continue;
        }
        EXPECT_EQ(page->saveJson(), before);
        EXPECT_EQ(page->getMap().getSelection(), selection);
        EXPECT_EQ(page->getMap().indexedUnits(), 3u);
        // A refused result leaves the dropdown offering the old feature "bright".
        EXPECT_EQ(dropdownOptions(sortX), (std::vector<std::string>{"bright"}));
    }
}

TEST(CBCSPage, ReloadingFreesTheSortPanelsOldDropdowns) {
    auto page = makePage();
    ofJson data = pageData(2);
    data["features"] = {"loud"};
    for (auto& unit : data["points"])
        unit["loud"] = 0.5;
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    PagePanel& sort = *page->getSortPanel();
    // The number of items the sort panel holds after the first load must not grow as reloading
    // replaces its dropdowns.
    const std::size_t held = sort.getHeldCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(page->loadJson(data));
        frame(*page);
    }
    EXPECT_EQ(sort.getHeldCount(), held);
    EXPECT_EQ(countNamed(sort, "sort-x"), 1);
    EXPECT_EQ(countNamed(sort, "sort-y"), 1);
    EXPECT_EQ(countNamed(sort, "closeSortGui"), 1);
}

TEST(CBCSPage, MaxUnitsAndTheAddressAreSavedAndAbsentMeansFifteenAndSlashCbcs) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(3)));
    page->getPanel()->getSlider("units")->setValue(40, true);
    page->settingsFolder->expand();
    frame(*page);
    click(page->getPanel()->getTextInput("address"));
    typeText("/corpus");
    pressKey(OF_KEY_RETURN);
    ASSERT_EQ(page->getAddress(), "/corpus");
    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["max units"], 40);
    EXPECT_EQ(saved["address"], "/corpus");

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    EXPECT_EQ(fresh->getMap().getMaxUnits(), 40);
    EXPECT_EQ(fresh->getPanel()->getSlider("units")->getValue(), 40);
    EXPECT_EQ(fresh->getAddress(), "/corpus");
    EXPECT_EQ(fresh->getPanel()->getTextInput("address")->getText(), "/corpus");
    EXPECT_EQ(fresh->saveJson().dump(4), saved.dump(4));
    fresh->setControl("control/y", 0.5f);
    fresh->setControl("control/x", 0.1f);
    frame(*fresh);
    const std::vector<ValueMessage> values = fresh->multiValueQueueView();
    // The page radius 0.2 gives a search radius of 0.1 from x 0.1, which reaches all three units,
    // so three values come out under the new address.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "/corpus/single-file-position");

    // Data without the keys (every set saved before they were) gives the
    // defaults, and a page at the defaults writes neither.
    ASSERT_TRUE(fresh->loadJson(pageData(3)));
    EXPECT_EQ(fresh->getMap().getMaxUnits(), 15);
    EXPECT_EQ(fresh->getPanel()->getSlider("units")->getValue(), 15);
    EXPECT_EQ(fresh->getAddress(), "/cbcs");
    EXPECT_EQ(fresh->getPanel()->getTextInput("address")->getText(), "/cbcs");
    // Both keys are written only when they differ from the defaults.
    EXPECT_FALSE(fresh->saveJson().contains("max units"));
    EXPECT_FALSE(fresh->saveJson().contains("address"));

    // Kept to the slider's range and cut to a whole number, as the slider would.
    struct Case {
        double stored;
        int taken;
    };
    for (Case c :
         {Case{40.7, 40}, Case{1, 1}, Case{100, 100}, Case{0, 1}, Case{-3, 1}, Case{500, 100}}) {
        SCOPED_TRACE(c.stored);
        ofJson data = pageData(1);
        data["max units"] = c.stored;
        ASSERT_TRUE(fresh->loadJson(data));
        EXPECT_EQ(fresh->getMap().getMaxUnits(), c.taken);
    }
}

TEST(CBCSPage, ChangingTheCircleSearchesAgainWithoutTheCursorMoving) {
    struct Case {
        const char* what;
        std::function<void(TestCBCSPage&)> narrow;
        std::function<void(TestCBCSPage&)> widen;
    };
    const std::vector<Case> cases = {
        {"the radius address", [](TestCBCSPage& p) { p.setControl("radius", 0.05f); },
         [](TestCBCSPage& p) { p.setControl("radius", 0.3f); }},
        {"the Radius slider",
         [](TestCBCSPage& p) { p.getPanel()->getSlider("radius")->setValue(0.05, true); },
         [](TestCBCSPage& p) { p.getPanel()->getSlider("radius")->setValue(0.3, true); }},
        {"max units", [](TestCBCSPage& p) { p.getPanel()->getSlider("units")->setValue(1, true); },
         [](TestCBCSPage& p) { p.getPanel()->getSlider("units")->setValue(15, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        // Units at x 0.1, 0.15 and 0.2; the circle's radius 0.15 holds all three.
        ASSERT_TRUE(page->loadJson(pageData(3, 0.3, 0.05)));
        page->setControl("control/y", 0.5f);
        page->setControl("control/x", 0.1f);
        frame(*page);
        ASSERT_EQ(page->stringOutputsView().size(), 3u);
        page->clearQueues();

        c.narrow(*page);
        frame(*page);
        // A search radius of 0.025, or a limit of one unit, leaves only u0. The frame searches
        // again though the cursor did not move.
        EXPECT_EQ(page->getMap().getSelection(), (std::vector<int>{0}));
        EXPECT_EQ(page->stringOutputsView(), (std::vector<std::string>{"0;u0;0"}));
        const std::vector<ValueMessage> values = page->multiValueQueueView();
        ASSERT_EQ(values.size(), 1u);
        // The single value sent is u0's single-file position, 1000.
        EXPECT_EQ(values[0].value, 1000);
        page->clearQueues();

        c.widen(*page);
        frame(*page);
        EXPECT_EQ(page->getMap().getSelection(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(page->stringOutputsView().size(), 3u);
    }
}

TEST(CBCSPage, TheActiveToggleIsPickedWhileLearningAndSwitchesTheMapInEveryCase) {
    auto page = makePage();
    frame(*page);
    click(page->controlFolder);
    frame(*page);
    PagePanel& panel = *page->getPanel();
    click(panel.getToggle("controlLearn"));
    EXPECT_TRUE(page->controlLearn);
    // While learning, the click picks the toggle as the control to map and leaves it unchecked,
    // yet the map turns on.
    click(panel.getToggle("active"));
    EXPECT_EQ(page->selectedControl, "toggle/active");
    EXPECT_FALSE(panel.getToggle("active")->getChecked());
    EXPECT_TRUE(page->getMap().active);
    click(panel.getToggle("controlLearn"));
    EXPECT_FALSE(page->controlLearn);
    // With learning off the toggle checks, and the map, already on, stays on; the next click turns
    // both off.
    click(panel.getToggle("active"));
    EXPECT_TRUE(panel.getToggle("active")->getChecked());
    EXPECT_TRUE(page->getMap().active);
    click(panel.getToggle("active"));
    EXPECT_FALSE(page->getMap().active);
}

namespace {

ofPixels viewPixels(const TestCBCSPage& page) {
    ofPixels px;
    // Reads the map's view as it stands, for comparison with the view of the page that redraws
    // everything.
    page.getMap().getView().readToPixels(px);
    return px;
}

// Turns the messages into text, so a mismatch shows names and values in the test's message.
std::string describeOutput(const std::vector<ValueMessage>& out) {
    std::string text;
    for (const ValueMessage& m : out)
        text += m.name + "=" + std::to_string(m.value) + " ";
    return text;
}

}  // namespace

// The view drawn only within the box of the circle and the selection, the
// layer drawn without blending and both left alone off screen show, in the
// page view and in the grid tile, the same pixels as clearing and drawing
// everything every frame; the output is the same whether the page is shown
// or not.
TEST(CBCSPage, TheBoxedViewShowsWhatAWholeRedrawShowsThroughUnitChangesMovesAndRadii) {
    // A fixed seed places the 300 units the same way in both pages on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(0, 1);
    ofJson data = {
        {"active", true}, {"radius", 0.1}, {"selected", {"", ""}}, {"points", ofJson::array()}};
    for (int i = 0; i < 300; ++i)
        data["points"].push_back(
            unitObject("u" + std::to_string(i), place(random), place(random), i, 1000 + i));
    auto boxed = makePage();
    auto whole = makePage();
    for (TestCBCSPage* page : {boxed.get(), whole.get()})
        ASSERT_TRUE(page->loadJson(data));
    // The page that redraws everything every frame is the reference the boxed page is compared
    // with.
    whole->map.fullRedraw = true;

    enum View { pageView, gridTile, offScreen };
    struct Step {
        const char* what;
        View view;
        std::function<void(TestCBCSPage&)> act;
    };
    auto cursor = [](float x, float y) {
        return [x, y](TestCBCSPage& p) {
            p.controlInput("control/x", x);
            p.controlInput("control/y", y);
        };
    };
    // Setting the radius on the map itself bypasses the page's range check, so a radius wider than
    // the square can be tested.
    auto radius = [](float r) { return [r](TestCBCSPage& p) { p.map.setRadius(r); }; };
    auto nothing = [](TestCBCSPage&) {};
    const std::vector<Step> steps = {
        {"first frame", pageView, nothing},
        {"the cursor moves a little", pageView, cursor(0.52f, 0.48f)},
        {"and again", pageView, cursor(0.55f, 0.47f)},
        {"nothing changed", pageView, nothing},
        {"across the square", gridTile, cursor(0.1f, 0.9f)},
        {"over the corner", pageView, cursor(0.0f, 0.0f)},
        {"over the far edge", pageView, cursor(1.0f, 0.6f)},
        {"a wide circle", pageView, radius(0.5f)},
        {"a circle wider than the square", gridTile, radius(3.0f)},
        {"a narrow one", pageView, radius(0.03f)},
        {"fewer units", pageView, [](TestCBCSPage& p) { p.map.setMaxUnits(3); }},
        {"the cursor in the middle", pageView, cursor(0.5f, 0.5f)},
        {"the selected units deleted", pageView, [](TestCBCSPage& p) { p.map.deleteSelected(); }},
        {"the cursor back over them", gridTile, cursor(0.51f, 0.5f)},
        {"a unit moved by a control", pageView,
         [](TestCBCSPage& p) {
             p.map.setPosition(p.map.getSelection().front(), {0.3f, 0.3f});
         }},
        {"off screen: the cursor moves", offScreen, cursor(0.3f, 0.7f)},
        {"off screen: a unit added and the layer rebuilt", offScreen,
         [](TestCBCSPage& p) {
             p.map.addUnit(Point({0.31f, 0.69f}));
             p.map.rebuild();
         }},
        {"back on screen", gridTile, nothing},
        {"normalized", pageView, [](TestCBCSPage& p) { p.map.normalize(); }},
        {"a wide circle again", pageView, radius(0.4f)},
        {"inactive: the circle goes, the selection stays", pageView,
         [](TestCBCSPage& p) { p.controlInput("active", 0); }},
        {"inactive, the cursor moves", gridTile, cursor(0.8f, 0.2f)},
        {"active again", pageView, [](TestCBCSPage& p) { p.controlInput("active", 1); }},
        {"the corpus cleared", pageView, [](TestCBCSPage& p) { p.map.clear(); }},
    };
    ofPixels shownBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (TestCBCSPage* page : {boxed.get(), whole.get()}) {
            step.act(*page);
            // Pages are shown in page view steps only; the grid-tile steps leave them unselected.
            page->setSelected(step.view == pageView);
            // The reference page always counts as on screen; the boxed page is off screen only in
            // the off-screen steps.
            page->setOnScreen(page == whole.get() || step.view != offScreen);
            page->update();
        }
        // Output is compared in every step, including off screen, so hiding the page cannot change
        // what is sent.
        EXPECT_EQ(describeOutput(boxed->map.output), describeOutput(whole->map.output));
        EXPECT_EQ(describeOutput(boxed->multiValueQueueView()),
                  describeOutput(whole->multiValueQueueView()));
        EXPECT_EQ(boxed->stringOutputsView(), whole->stringOutputsView());
        boxed->clearQueues();
        whole->clearQueues();
        if (step.view == offScreen) {
            // The view keeps what the last frame on screen showed.
            EXPECT_EQ(firstDifference(viewPixels(*boxed), shownBefore), "");
            continue;
        }
        EXPECT_EQ(firstDifference(viewPixels(*boxed), viewPixels(*whole)), "");
        auto show = [&](TestCBCSPage& p) {
            // Both pages are drawn the same way into a 320 by 240 image, the whole page or a
            // thumbnail.
            return renderToPixels(320, 240, [&] {
                if (step.view == pageView)
                    p.draw();
                else
                    p.drawThumbnail(10, 10, 90, 90, 6);
            });
        };
        EXPECT_EQ(firstDifference(show(*boxed), show(*whole)), "");
        // Keeps this frame's view for the off-screen steps that follow.
        shownBefore = viewPixels(*boxed);
    }
}

// Page data taken while nobody sees the page (as a set is read, before its
// graph view) leaves the units layer undrawn; the first frame on screen draws
// it, and shows what a page drawing everything at once shows.
TEST(CBCSPage, PageDataLoadedOffScreenIsDrawnAtTheFirstFrameShown) {
    ofJson data = {
        {"active", true}, {"radius", 0.2}, {"selected", {"", ""}}, {"points", ofJson::array()}};
    for (int i = 0; i < 40; ++i)
        data["points"].push_back(
            unitObject("u" + std::to_string(i), 0.02 + 0.024 * i, 0.3 + 0.01 * i, i, 1000 + i));
    auto offScreen = makePage();
    auto whole = makePage();
    whole->map.fullRedraw = true;
    ofPixels blank;
    // The layer is read before anything is loaded, so its pixels show what undrawn looks like.
    offScreen->getMap().getUnitsLayer().readToPixels(blank);
    offScreen->setOnScreen(false);
    ASSERT_TRUE(offScreen->loadJson(data));
    ASSERT_TRUE(whole->loadJson(data));
    ofPixels layer;
    offScreen->getMap().getUnitsLayer().readToPixels(layer);
    // Loading off screen leaves the layer as it was before any units.
    EXPECT_EQ(firstDifference(layer, blank), "") << "the layer was drawn while off screen";

    for (TestCBCSPage* page : {offScreen.get(), whole.get()}) {
        page->controlInput("control/x", 0.4f);
        page->controlInput("control/y", 0.45f);
        page->setSelected(true);
        page->setOnScreen(true);
        page->update();
    }
    // After one frame on screen, with the cursor moved, the view equals that of a page that
    // redraws everything.
    EXPECT_EQ(firstDifference(viewPixels(*offScreen), viewPixels(*whole)), "");
    auto show = [](TestCBCSPage& p) { return renderToPixels(320, 240, [&] { p.draw(); }); };
    EXPECT_EQ(firstDifference(show(*offScreen), show(*whole)), "");
}

TEST(CBCSPage, EachFinishedExportIsToldWithWhereItWent) {
    TempFolder dir;
    auto page = makePage();
    ofJson data = pageData(0);
    data["points"] = {unitObject("a.wav", 0.1, 0.1, 12.7, 5), unitObject("b.wav", 0.2, 0.1, 3, 6)};
    ASSERT_TRUE(page->loadJson(data));
    std::vector<std::string> notices;
    ofLogSink previous =
        ofSetLogSink([&](ofLogLevel level, const std::string&, const std::string& text) {
            // Only notices are kept, so other log lines do not count.
            if (level == OF_LOG_NOTICE) notices.push_back(text);
        });
    page->applyExport({{"files", {{"a.wav", 1000}, {"b.wav", 2000}}}});
    page->applyExport({{"error", "no sound files"}});  // the runner tells that one
    {
        DialogAnswer answer((dir / "list.cbcs").string());
        page->exportFileList();
    }
    ofSetLogSink(previous);
    // Two notices: one for the export's offsets, one for the file list. The error result adds none
    // from the page.
    ASSERT_EQ(notices.size(), 2u);
    // Only the start is checked, because the line goes on with where the file went.
    EXPECT_EQ(
        notices[0].rfind("exported 2 files into one sound file, orvane_single_file.wav, in ", 0),
        0u)
        << notices[0];
    // The notice names the path the dialog gave.
    EXPECT_EQ(notices[1], "exported the list of files to " + (dir / "list.cbcs").string());
}

// Page data writes a float as the double that its shortest text reads as
// (0.1f as 0.1), worked out without reading the text where that is exact:
// every kind of float gives what reading the text gives.
TEST(CBCSPageData, AFloatIsWrittenAsTheDoubleItsShortestTextReadsAs) {
    // Reference: writes the float as its shortest text and reads that text back as a double.
    auto byText = [](float value) {
        char text[32];
        auto [end, error] = std::to_chars(text, text + sizeof text, value);
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    };
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.1f,
                                 -0.1f,
                                 1.0f,
                                 512.0f,
                                 51200000.0f,
                                 1e-5f,
                                 3.14159265f,
                                 16777216.0f,
                                 16777217.0f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::epsilon()};
    // Every power of ten a float reaches, and the floats beside each.
    for (int e = -45; e <= 38; ++e) {
        // Powers of ten from 1e-45 to 1e38, with the float just below and just above each.
        const float p = std::pow(10.0f, float(e));
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0f));
        values.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
    }
    std::mt19937 random(11);
    for (int i = 0; i < 300000; ++i) {
        // Random bits taken as a float reach every exponent, subnormals included; infinities and
        // NaN are skipped.
        const float bits = std::bit_cast<float>(std::uint32_t(random()));
        if (std::isfinite(bits)) values.push_back(bits);
        values.push_back(std::uniform_real_distribution<float>(0, 1)(random));
        // Decimal fractions with five digits test values whose short text is exact in decimal.
        values.push_back(float(random() % 100000) / 100000.0f);
    }
    for (float value : values) {
        const ofJson written = jsonNumber(value);
        ASSERT_TRUE(written.is_number_float()) << value;
        const double expected = byText(value);
        // The bit patterns are compared, so 0.0 and -0.0 must also match.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(written.get<double>()),
                  std::bit_cast<std::uint64_t>(expected))
            << value;
    }
    // NaN stays NaN and infinity stays infinity, since neither has a shortest text to read.
    EXPECT_TRUE(std::isnan(jsonNumber(std::nanf("")).get<double>()));
    EXPECT_EQ(jsonNumber(std::numeric_limits<float>::infinity()).get<double>(),
              std::numeric_limits<double>::infinity());
}
