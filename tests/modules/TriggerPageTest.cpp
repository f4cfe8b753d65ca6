// The Trigger page: its panel, handlers and mouse rules driven by synthetic
// input, entries and exits leaving through the value queue, its page data
// saved and loaded, and "Analyze" with the installed analysis program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "LogCapture.h"
#include "PageTestHelpers.h"
#include "ToolSetup.h"
#include "TriggerPage.h"
#include "ofFileUtils.h"
#include "ofMath.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {

// Re-declares these TriggerPage members in a public section so the tests can read and set the
// page's fields directly; it adds no behaviour, so a test page runs the same code a real Trigger
// page does.
class TestTriggerPage : public TriggerPage {
  public:
    using TriggerPage::analysis;
    using TriggerPage::arrangeFolder;
    using TriggerPage::controlFolder;
    using TriggerPage::controlLearn;
    using TriggerPage::map;
    using TriggerPage::parameterLearn;
    using TriggerPage::pickAxisX;
    using TriggerPage::pickAxisY;
    using TriggerPage::radius;
    using TriggerPage::selectedControl;
    using TriggerPage::selectedPoint;
    using TriggerPage::settingsFolder;
    using TriggerPage::showSortGui;
    using TriggerPage::threshold;
};

// Holds the openFrameworks elapsed-time clock at a fixed millisecond value for its lifetime and
// clears the override when it goes out of scope. Tests that compare times, such as the select time
// of a new trigger, depend on the scope ending only after the checks.
struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// A frame as the graph runs it for the page on screen.
void frame(TestTriggerPage& page) {
    // Marking the page as selected first is what counts as the page being shown: hovering moves
    // the control only after such a frame.
    page.setSelected(true);
    page.update();
}

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10). A small map keeps the software renderer quick.
std::unique_ptr<TestTriggerPage> makePage() {
    auto page = std::make_unique<TestTriggerPage>();
    // Setup takes the name, the map's width and height (100 x 100 here), the panel column width of
    // 100, a font and 50.
    page->setup("trigger/1", 100, 100, 100, ofTrueTypeFont(), 50);
    // The page starts as not shown; a test that needs it shown runs frame() first.
    page->setSelected(false);
    return page;
}

// count triggers along y = 0.5 at x = 0.2, 0.45, 0.7, ..., each with the
// parameters given, valued 0.1 x (index + 1) + 0.01 x (parameter number).
ofJson pageData(const std::vector<std::string>& parameters, int count) {
    // "active" is false, so loading this data never starts entries or exits unless a test sets it.
    ofJson data = {{"active", false}, {"points", ofJson::array()}};
    for (int i = 0; i < count; ++i) {
        ofJson values = ofJson::object();
        for (std::size_t k = 0; k < parameters.size(); ++k)
            values[parameters[k]] = 0.1 * (i + 1) + 0.01 * double(k);
        // The ids follow the array order; loading ignores them and numbers the triggers by
        // position.
        ofJson point = {{"id", i},
                        {"pos", {{"x", 0.2 + 0.25 * i}, {"y", 0.5}}},
                        {"radius", 0.05},
                        {"threshold", 0.75},
                        {"switch", false}};
        // With no parameters the "parameters" key is left out entirely. The analysis test relies
        // on this: triggers without parameters make the program answer with "error".
        if (!parameters.empty()) point["parameters"] = values;
        data["points"].push_back(point);
    }
    return data;
}

// Runs a frame on each side of the click, so the folder header is laid out when it is clicked and
// the opened folder's items are in place for the clicks that follow.
void openFolder(TestTriggerPage& page, ofxDatGuiFolder* folder) {
    frame(page);
    click(folder);
    frame(page);
}

// ofToString prints values in short form, such as 0.5 and 0, so the expected queue strings read
// "1/7=0.5 ", unlike the fixed six decimals of the map tests.
std::string describe(const std::vector<ValueMessage>& out) {
    std::string text;
    for (const ValueMessage& m : out)
        text += m.name + "=" + ofToString(m.value) + " ";
    return text;
}

// The label reads "Parameters: n", where n is the index of the trigger whose parameters the panel
// shows.
std::string parametersLabel(TestTriggerPage& page) {
    return page.getPanel()->getLabel("Parameters")->getLabel();
}

}  // namespace

// Checks the panel's items and their order, the folders' contents and starting values, the border
// style of the common items, and the arguments the analysis runner is set up with.
TEST(TriggerPage, SetUpAddsItsItemsAfterTheCommonOnesAndConfiguresTheRunner) {
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    // Each entry is "label|name"; the page's own items follow the common Active, Control and
    // Arrange items.
    EXPECT_EQ(itemNames(panel.getItems()),
              (std::vector<std::string>{"Active|active", "Control|Control", "Arrange|Arrange",
                                        "Parameters|Parameters", "Settings|settings", "Glide|Glide",
                                        "Add|add", "Learn parameters|parameterLearn",
                                        "Random values|randomParameters"}));
    EXPECT_EQ(itemNames(page->arrangeFolder->getItems()),
              (std::vector<std::string>{"Analyze|analyze", "Select features|showSortGui",
                                        "Randomize|randomize", "Generate|generate"}));
    // Asserted, not expected, because the dereference on the next line would crash if the folder
    // were missing.
    ASSERT_NE(page->settingsFolder, nullptr);
    EXPECT_EQ(itemNames(page->settingsFolder->getItems()),
              (std::vector<std::string>{"Switch|Switch", "Radius|Radius", "Threshold|Threshold"}));
    // Collapsed at first, which is why later tests open it before they click Switch.
    EXPECT_FALSE(page->settingsFolder->getIsExpanded());
    EXPECT_DOUBLE_EQ(panel.getSlider("Radius")->getValue(), 0.05);
    EXPECT_DOUBLE_EQ(panel.getSlider("Threshold")->getValue(), 0.75);
    EXPECT_FALSE(panel.getToggle("Switch")->getChecked());
    // The six items share one border colour of 240 at full alpha and a border width of 0.
    for (const char* name :
         {"settings", "Parameters", "add", "parameterLearn", "randomParameters", "active"}) {
        ofxDatGuiComponent* item = nullptr;
        for (auto* c : panel.getItems())
            if (c->getName() == name) item = c;
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->getBorderColor(), ofColor(240, 255)) << name;
        EXPECT_EQ(item->getBorderWidth(), 0) << name;
    }
    // Hidden because makePage deselected the page.
    EXPECT_FALSE(panel.getVisible());

    EXPECT_TRUE(page->getSendsValues());
    EXPECT_FALSE(page->getSendsMultiValues());
    EXPECT_FALSE(page->getSendsStrings());
    EXPECT_TRUE(page->map.highlight);
    EXPECT_FALSE(page->map.active);
    EXPECT_EQ(page->map.driftSpeed, 0);
    EXPECT_EQ(page->map.getControls(), std::vector<glm::vec2>{glm::vec2(0, 0)});
    EXPECT_FLOAT_EQ(page->radius, 0.05f);
    EXPECT_FLOAT_EQ(page->threshold, 0.75f);

    std::vector<std::string> args = page->analysis.getArguments();
    // Asserted first so that taking the last eight arguments never reads before the start of the
    // vector.
    ASSERT_GE(args.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(args.end() - 8, args.end()),
              (std::vector<std::string>{"--iterations", "1000", "--learning_rate", "15",
                                        "--perplexity", "5", "--script", "1"}));
    // Only the file names are compared: the folders depend on where the tests run.
    EXPECT_EQ(fs::path(page->analysis.getInputFile()).filename(), "trg.tmp");
    EXPECT_EQ(fs::path(page->analysis.getToolPath()).filename(), "vrk_analysis.exe");
}

TEST(TriggerPage, ADoubleClickCreatesASelectedSwitchModeTriggerAtThePointer) {
    // The clock is held so that the new trigger's select time can be checked as exactly 7000.
    HeldClock clock(7000);
    auto page = makePage();
    // pixel() turns a map position into a window pixel, so the created position matches only to
    // within 0.01 after rounding to whole pixels.
    const glm::ivec2 at = pixel({0.3f, 0.6f});
    // Button 0, double click: creates a trigger with the page's current radius and threshold and
    // selects it.
    page->mousePressed(at.x, at.y, 0, true);
    ASSERT_EQ(page->map.points.size(), 1u);
    const Trigger& t = page->map.points[0];
    EXPECT_NEAR(t.position.x, 0.3f, 0.01f);
    EXPECT_NEAR(t.position.y, 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(t.getRadius(), 0.05f);
    EXPECT_FLOAT_EQ(t.getThreshold(), 0.75f);
    // A created trigger starts in switch mode, and the panel's Switch toggle shows it.
    EXPECT_TRUE(t.getSwitchMode());
    // The first trigger takes the palette's first colour.
    EXPECT_EQ(t.getColor(), page->map.palette[0]);
    EXPECT_EQ(page->selectedPoint, 0);
    EXPECT_EQ(page->map.selected, 0);
    EXPECT_EQ(page->map.selectTime, 7000);
    EXPECT_EQ(parametersLabel(*page), "Parameters: 0");
    EXPECT_TRUE(page->getPanel()->getToggle("Switch")->getChecked());
    // Showing a trigger queues nothing.
    EXPECT_TRUE(page->valueQueueView().empty());

    // A right double click creates one too, but picks nothing.
    const glm::ivec2 far = pixel({0.8f, 0.2f});
    // Button 2 with a double click: the count rises to two while map.selected stays on trigger 0.
    page->mousePressed(far.x, far.y, 2, true);
    EXPECT_EQ(page->map.points.size(), 2u);
    EXPECT_EQ(page->map.selected, 0);
}

TEST(TriggerPage, APressOnAnEmptySquareClearsBothSelections) {
    auto page = makePage();
    // With nothing selected and an empty map, a single press finds no trigger to pick.
    page->selectedPoint = -1;
    const std::string label = parametersLabel(*page);
    page->mousePressed(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 0, false);
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->map.selected, -1);
    // The label is compared with its value before the press: clearing a selection leaves the
    // panel's text alone.
    EXPECT_EQ(parametersLabel(*page), label);
}

TEST(TriggerPage, AMissKeepsThePanelAndTheSettingsOnTheTriggerSelectedBefore) {
    auto page = makePage();
    // Two triggers of radius 0.05 at x 0.2 and 0.45 on y = 0.5.
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));  // at x 0.2 and 0.45
    // 0.01 from trigger 1, well inside its radius of 0.05: a hit, which selects it.
    page->mousePressed(pixel({0.46f, 0.5f}).x, pixel({0.46f, 0.5f}).y, 0, false);
    ASSERT_EQ(page->selectedPoint, 1);
    ASSERT_EQ(parametersLabel(*page), "Parameters: 1");
    // 0.15 from the nearest trigger: a miss.
    page->mousePressed(pixel({0.45f, 0.65f}).x, pixel({0.45f, 0.65f}).y, 0, false);
    // The miss clears selectedPoint, but map.selected stays 1, so the panel's items keep editing
    // trigger 1.
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(parametersLabel(*page), "Parameters: 1");

    PagePanel& panel = *page->getPanel();
    // Passing true makes the slider dispatch its event, just as a user's drag does.
    panel.getSlider("Radius")->setValue(0.2, true);
    panel.getSlider("Threshold")->setValue(0.4, true);
    panel.getSlider("1/7")->setValue(0.9, true);
    // The Switch toggle sits in the collapsed Settings folder, so the folder is opened before the
    // click.
    openFolder(*page, page->settingsFolder);
    click(panel.getToggle("Switch"));
    const Trigger& t = page->map.points[1];
    EXPECT_FLOAT_EQ(t.getRadius(), 0.2f);
    EXPECT_FLOAT_EQ(t.getThreshold(), 0.4f);
    EXPECT_FLOAT_EQ(t.getParameter("1/7"), 0.9f);
    EXPECT_TRUE(t.getSwitchMode());
    // Trigger 0 keeps its radius: the edits reach only the trigger the panel shows.
    EXPECT_FLOAT_EQ(page->map.points[0].getRadius(), 0.05f);
    // Later double clicks take the new radius and threshold.
    EXPECT_FLOAT_EQ(page->radius, 0.2f);
    EXPECT_FLOAT_EQ(page->threshold, 0.4f);
}

TEST(TriggerPage, RadiusAndSwitchWithNothingSelectedChangeNothingButTheTick) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({}, 1)));
    // With no trigger shown in the panel, the settings items have nothing to change.
    page->map.selected = -1;
    openFolder(*page, page->settingsFolder);
    PagePanel& panel = *page->getPanel();
    panel.getSlider("Radius")->setValue(0.5, true);
    panel.getSlider("Threshold")->setValue(0.5, true);
    click(panel.getToggle("Switch"));
    // The toggle is ticked all the same, while the page's radius and threshold keep their
    // defaults.
    EXPECT_TRUE(panel.getToggle("Switch")->getChecked());
    EXPECT_FLOAT_EQ(page->radius, 0.05f);
    EXPECT_FLOAT_EQ(page->threshold, 0.75f);
    EXPECT_FLOAT_EQ(page->map.points[0].getRadius(), 0.05f);
    EXPECT_FALSE(page->map.points[0].getSwitchMode());
    // Cleared again before the double click, so that the next check reads only the page's default
    // radius.
    page->map.selected = -1;
    const glm::ivec2 at = pixel({0.8f, 0.8f});
    // Button 1, double click: the trigger it makes has radius 0.05, which shows the slider move
    // above never reached the page's radius.
    page->mousePressed(at.x, at.y, 1, true);
    EXPECT_FLOAT_EQ(page->map.points.back().getRadius(), 0.05f);
}

TEST(TriggerPage, PressesAndDragsDoNothingWhileActiveButHoverStillMovesTheControl) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    // A press on trigger 1 while inactive selects it; the drag that follows moves it to (0.7,
    // 0.3).
    page->mousePressed(pixel({0.45f, 0.5f}).x, pixel({0.45f, 0.5f}).y, 0, false);
    ASSERT_EQ(page->selectedPoint, 1);
    page->mouseDragged(pixel({0.7f, 0.3f}).x, pixel({0.7f, 0.3f}).y, 0);
    EXPECT_NEAR(page->map.points[1].position.x, 0.7f, 0.01f);
    EXPECT_NEAR(page->map.points[1].position.y, 0.3f, 0.01f);

    // Once the map is active, a drag leaves the trigger where it was and a double click creates
    // nothing, so the count stays at two and the selection stays on 1.
    page->map.active = true;
    page->mouseDragged(pixel({0.1f, 0.1f}).x, pixel({0.1f, 0.1f}).y, 0);
    EXPECT_NEAR(page->map.points[1].position.x, 0.7f, 0.01f);
    page->mousePressed(pixel({0.9f, 0.9f}).x, pixel({0.9f, 0.9f}).y, 0, true);
    EXPECT_EQ(page->map.points.size(), 2u);
    EXPECT_EQ(page->selectedPoint, 1);

    // Hovering moves control 0 only while the page is shown.
    page->mouseMoved(pixel({0.25f, 0.75f}).x, pixel({0.25f, 0.75f}).y);
    // The page has not been shown yet, so the hover leaves control 0 at its start of (0, 0).
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0, 0));
    // After a shown frame the same hover moves control 0 to the pointer.
    frame(*page);
    page->mouseMoved(pixel({0.25f, 0.75f}).x, pixel({0.25f, 0.75f}).y);
    EXPECT_NEAR(page->map.getControls()[0].x, 0.25f, 0.01f);
    EXPECT_NEAR(page->map.getControls()[0].y, 0.75f, 0.01f);
}

TEST(TriggerPage, AnalyzeTopsUpTheTriggersBeforeRunning) {
    struct Case {
        int before;
        std::size_t sent;  // triggers in the request
    };
    // Each case pairs the triggers loaded with the triggers in the request: 0 stay 0, 1 stays 1, 2
    // become 3, 8 become 9, and 9 stay 9.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{8, 9}, Case{9, 9}}) {
        SCOPED_TRACE(std::to_string(c.before) + " triggers");
        auto page = makePage();
        // Each case has runner files of its own, named by its count, so no run reads another's
        // files.
        useOwnRunnerFiles(*page, "trgpage_topup_" + std::to_string(c.before));
        ofJson data = pageData({}, 0);
        // The loaded triggers sit at distinct places, each with a distinct 1/7 value.
        for (int i = 0; i < c.before; ++i)
            data["points"].push_back({{"pos", {{"x", 0.05 + 0.1 * i}, {"y", 0.1 + 0.08 * i}}},
                                      {"radius", 0.05},
                                      {"threshold", 0.75},
                                      {"switch", false},
                                      {"parameters", {{"1/7", 0.1 * i}}}});
        ASSERT_TRUE(page->loadJson(data));
        openFolder(*page, page->arrangeFolder);
        click(page->getPanel()->getButton("analyze"));
        EXPECT_TRUE(page->analysis.isRunning());
        EXPECT_EQ(page->map.points.size(), c.sent);
        ofJson request = readJsonFile(page->analysis.getInputFile());
        // With no triggers at all, the request holds no "points" key.
        if (c.sent == 0)
            EXPECT_FALSE(request.contains("points")) << request.dump();
        else
            EXPECT_EQ(request["points"].size(), c.sent);
        // Cancelled so that no run is left going when the page is destroyed at the end of the
        // case.
        page->analysis.cancel();
    }
}

TEST(TriggerPage, AnalyzeLaysTheTriggersOutByTheProgramsResultInTheFrameAfterItEnds) {
    auto page = makePage();
    useOwnRunnerFiles(*page, "trgpage_layout");
    ofJson data = pageData({"1/1", "1/2"}, 4);
    // Trigger 3's switch mode and trigger 2's radius differ from the rest, so the checks below
    // show that the result keeps each trigger's own settings.
    data["points"][3]["switch"] = true;
    data["points"][2]["radius"] = 0.2;
    ASSERT_TRUE(page->loadJson(data));
    openFolder(*page, page->arrangeFolder);
    click(page->getPanel()->getButton("analyze"));
    ASSERT_TRUE(page->analysis.isRunning());
    ASSERT_EQ(page->map.points.size(), 8u);  // 4 + generate(4)
    // A copy of the triggers as sent, compared one by one once the result has been laid out.
    const std::vector<Trigger> sent = page->map.points;
    // A second click while the run is pending tops up (generate(0) makes
    // one) but starts nothing.
    click(page->getPanel()->getButton("analyze"));
    EXPECT_EQ(page->map.points.size(), 9u);

    // The result needs two frames: the first only sees that the file exists, and the second loads
    // it.
    frame(*page);  // sees the result file
    EXPECT_TRUE(page->map.featureNames.empty());
    frame(*page);  // loads it
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(page->map.featureNames, (std::vector<std::string>{"tsne_x", "tsne_y"}));
    // The result replaces every trigger: the eight that were sent.
    ASSERT_EQ(page->map.points.size(), 8u);
    float minX = 1, maxX = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const Trigger& t = page->map.points[i];
        minX = std::min(minX, t.position.x);
        maxX = std::max(maxX, t.position.x);
        EXPECT_EQ(t.parameters, sent[i].parameters);
        EXPECT_FLOAT_EQ(t.getRadius(), sent[i].getRadius());
        EXPECT_EQ(t.getSwitchMode(), sent[i].getSwitchMode());
    }
    // The program's coordinates are scaled into the square, so the smallest x lands at 0 and the
    // largest at 1.
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 1);
    EXPECT_EQ(page->map.selected, 0);
    // The sort panel's x dropdown is now labelled with the first feature the result named.
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x")->getLabel(), "x:tsne_x");
}

TEST(TriggerPage, AnAnalysisResultHoldingErrorChangesNothing) {
    auto page = makePage();
    useOwnRunnerFiles(*page, "trgpage_error");
    // Triggers without parameters: the program answers with "error".
    ASSERT_TRUE(page->loadJson(pageData({}, 3)));
    openFolder(*page, page->arrangeFolder);
    click(page->getPanel()->getButton("analyze"));
    // The top-up runs before the program does, so the state saved next already includes the added
    // triggers.
    ASSERT_EQ(page->map.points.size(), 6u);
    const ofJson before = page->saveJson();
    frame(*page);
    // The program has written an answer holding "error"; the frame after this one must leave the
    // page as it was.
    ASSERT_TRUE(readJsonFile(page->analysis.getOutputFile()).contains("error"));
    frame(*page);
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(page->saveJson(), before);
}

TEST(TriggerPage, ANullResultRemovesTheTriggersAndTheSortItemsButKeepsTheRest) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 2);
    // Active, features, axes and a MIDI mapping are set so that the checks below can show which of
    // them a null result keeps.
    data["active"] = true;
    data["features"] = {"f"};
    data["selected"] = {"f", "f"};
    for (int i = 0; i < 2; ++i)
        data["points"][i]["features"] = {{"f", i}};
    data["midi"] = {{{"name", "slider/x"}, {"value", "2/10"}}};
    ASSERT_TRUE(page->loadJson(data));
    ASSERT_NE(page->getSortPanel()->getDropdown("sort-x"), nullptr);
    // Null counts as accepted: it removes the triggers, their sliders and the sort items, but
    // keeps the feature names, the axes, the MIDI mappings and the active state.
    EXPECT_TRUE(page->loadJson(nullptr));
    EXPECT_TRUE(page->map.points.empty());
    EXPECT_EQ(page->map.selected, -1);
    EXPECT_TRUE(page->getPanel()->sliderRects.empty());
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x"), nullptr);
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-y"), nullptr);
    EXPECT_EQ(page->getSortPanel()->getButton("closeSortGui"), nullptr);
    EXPECT_EQ(page->map.featureNames, std::vector<std::string>{"f"});
    EXPECT_EQ(page->map.getAxes().first, "f");
    EXPECT_EQ(page->getMidiMappings().size(), 1u);
    EXPECT_TRUE(page->map.active);
}

TEST(TriggerPage, ARightClickInTheSquareRemovesTheNearestTriggerHoweverFar) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 3)));  // x 0.2, 0.45, 0.7
    // Trigger 0 is selected so that its removal also shows the selection being cleared.
    page->selectedPoint = 0;
    // The release at (0.1, 0.95) is about 0.46 from trigger 0 and 0.57 from trigger 1, so trigger
    // 0 is removed although the pointer is far from it.
    page->mouseReleased(pixel({0.1f, 0.95f}).x, pixel({0.1f, 0.95f}).y, 2);
    ASSERT_EQ(page->map.points.size(), 2u);
    EXPECT_FLOAT_EQ(page->map.points[0].position.x, 0.45f);
    EXPECT_EQ(page->selectedPoint, -1);
    // The panel now shows the trigger at 0.7, index 1 after the removal, whose 1/7 value of 0.3
    // comes from pageData's 0.1 x 3.
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(page->map.selectTime, 0);
    EXPECT_EQ(parametersLabel(*page), "Parameters: 1");
    EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("1/7")->getValue(), 0.3);

    // With two, one is left: nothing selected, the panel as it was.
    page->mouseReleased(pixel({0.9f, 0.5f}).x, pixel({0.9f, 0.5f}).y, 2);
    ASSERT_EQ(page->map.points.size(), 1u);
    EXPECT_FLOAT_EQ(page->map.points[0].position.x, 0.45f);
    EXPECT_EQ(page->map.selected, -1);
    EXPECT_EQ(parametersLabel(*page), "Parameters: 1");
    // (10, 20) lies inside the square at (0, 10); the first release removes the last trigger, and
    // the second finds an empty map and changes nothing.
    page->mouseReleased(10, 20, 2);
    page->mouseReleased(10, 20, 2);
    EXPECT_TRUE(page->map.points.empty());
}

TEST(TriggerPage, ARightClickOnAParameterSliderWhileActiveRemovesTheParameter) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7", "1/8"}, 2)));
    page->map.active = true;
    // A frame lays the panel out, which fills sliderRects with each slider's screen rectangle.
    frame(*page);
    const ofRectangle r = page->getPanel()->sliderRects.at("1/7");
    // A right release at the centre of the 1/7 slider, while the map is active.
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
    // Only trigger 0, the one the panel shows after loading, loses the parameter; trigger 1 keeps
    // its own.
    EXPECT_FALSE(page->map.points[0].hasParameter("1/7"));
    EXPECT_TRUE(page->map.points[1].hasParameter("1/7"));
    EXPECT_EQ(page->getPanel()->getSlider("1/7"), nullptr);
    EXPECT_EQ(page->map.points.size(), 2u);
    // The 1/8 slider moves up into the space the removed slider left.
    EXPECT_LT(page->getPanel()->getSlider("1/8")->getY(), int(r.y) + 1);
}

TEST(TriggerPage, TheYSliderCountsFromTheTopWhileTheAddressCountsFromTheBottom) {
    auto page = makePage();
    frame(*page);
    ofxDatGuiSlider* x = page->getPanel()->getSlider("x");
    ofxDatGuiSlider* y = page->getPanel()->getSlider("y");
    // Slider y at 1 is the top of the square, which is control y 0, so the control does not move.
    y->setValue(1, true);
    EXPECT_EQ(page->selectedControl, "slider/y");
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0, 0));
    x->setValue(0.25, true);
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0.25f, 0));
    // The address takes y counted from the bottom, so a value of 1 sets the control's y to 1.
    page->controlInput("control/y", 1);
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0.25f, 1));
    page->controlInput("control/x", 0.5f);
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0.5f, 1));

    // With MIDI learn on a slider only picks itself.
    page->controlLearn = true;
    x->setValue(0.9, true);
    EXPECT_EQ(page->selectedControl, "slider/x");
    EXPECT_EQ(page->map.getControls()[0], glm::vec2(0.5f, 1));
}

TEST(TriggerPage, AParameterSliderSetsTheSelectedTriggerAndQueuesEvenWithoutOne) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    // Loading may queue values, so the queues are emptied before the slider moves.
    page->clearQueues();
    ofxDatGuiSlider* slider = page->getPanel()->getSlider("1/7");
    // After loading, the panel edits trigger 0, so only that trigger takes 0.75.
    slider->setValue(0.75, true);
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/7"), 0.75f);
    EXPECT_FLOAT_EQ(page->map.points[1].getParameter("1/7"), 0.2f);
    // With no trigger selected the value goes nowhere, but both queues still take it.
    page->map.selected = -1;
    slider->setValue(0.5, true);
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/7"), 0.75f);
    EXPECT_EQ(describe(page->valueQueueView()), "1/7=0.75 1/7=0.5 ");
    EXPECT_EQ(describe(page->editQueueView()), "1/7=0.75 1/7=0.5 ");
}

TEST(TriggerPage, RandomGivesThePickedTriggersParametersNewValuesOnlyWhenOneIsPicked) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7", "1/8"}, 2)));
    frame(*page);
    page->clearQueues();
    ofxDatGuiButton* random = page->getPanel()->getButton("randomParameters");
    // No trigger is picked yet, so nothing changes and the edit queue stays empty.
    click(random);
    EXPECT_TRUE(page->editQueueView().empty());

    page->selectedPoint = 0;
    // A slider reports only a change of its shown value, and a draw may land
    // on the value a slider already shows: a fixed seed keeps the draws apart
    // from the sliders' values.
    ofSeedRandom(5);
    click(random);
    std::vector<ValueMessage> edits = page->editQueueView();
    // One edit for each of trigger 0's two parameters, each in 0..1 and stored on the trigger.
    ASSERT_EQ(edits.size(), 2u);
    for (const ValueMessage& m : edits) {
        EXPECT_GE(m.value, 0);
        EXPECT_LE(m.value, 1);
        EXPECT_FLOAT_EQ(page->map.points[0].getParameter(m.name), m.value);
    }
}

TEST(TriggerPage, TheAddInputGivesTheSelectedTriggerAParameterOfTypedNumbers) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({}, 2)));
    frame(*page);
    ofxDatGuiTextInput* add = page->getPanel()->getTextInput("add");
    // A name of numbers joined by a slash adds that parameter, valued 0, to the selected trigger 0
    // only.
    typeInto(add, "3/45");
    // Text that is not such a name adds nothing; either way the input is left empty.
    typeInto(add, "a");
    EXPECT_EQ(add->getText(), "");
    EXPECT_FALSE(page->parameterLearn);
    EXPECT_EQ(page->map.points[0].parameters, (std::map<std::string, float>{{"3/45", 0}}));
    EXPECT_TRUE(page->map.points[1].parameters.empty());
    ASSERT_NE(page->getPanel()->getSlider("3/45"), nullptr);
    // A name of two numbers is labelled as channel and controller.
    EXPECT_EQ(page->getPanel()->getSlider("3/45")->getLabel(), "ch3/cc45");
    EXPECT_EQ(page->saveJson()["parameters"], (ofJson{"3/45"}));
}

TEST(TriggerPage, EntriesAndExitsLeaveThroughTheValueQueueAndEqualOutputsAreQueuedOnce) {
    auto page = makePage();
    // Entry radius 0.05 x 0.75 = 0.0375 and exit radius 0.05 around x 0.2, 0.45 and 0.7; the third
    // trigger keeps 1/7 = 0.3 and leaves in switch mode.
    ofJson data = pageData({"1/7"}, 3);  // x 0.2, 0.45, 0.7
    data["points"][0]["parameters"] = {{"1/7", 0.5}};
    data["points"][1]["parameters"] = {{"1/7", 0.5}};
    data["points"][2]["switch"] = true;
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    page->clearQueues();
    // Each step moves the control, runs one shown frame and returns what was queued, then empties
    // the queues.
    auto step = [&](float x) {
        page->controlInput("control/x", x);
        page->controlInput("control/y", 0.5f);
        frame(*page);
        std::string out = describe(page->valueQueueView());
        page->clearQueues();
        return out;
    };
    EXPECT_EQ(step(0.2f), "1/7=0.5 ");
    // Out of the first and into the second in consecutive frames: the
    // zeros, then the same entry as the first one's, which is queued.
    EXPECT_EQ(step(0.3f), "1/7=0 ");
    EXPECT_EQ(step(0.45f), "1/7=0.5 ");
    // 0.01 from trigger 1's centre the control is still inside: no transition, nothing queued.
    EXPECT_EQ(step(0.46f), "");
    // From 0.46 to 0.7 the control leaves trigger 1 and enters trigger 2 in one frame: the zeros,
    // then 0.3.
    EXPECT_EQ(step(0.7f), "1/7=0 1/7=0.3 ");
    // Leaving the switch-mode trigger sends nothing.
    EXPECT_EQ(step(0.9f), "");

    // Two triggers with equal values entered in consecutive frames: the
    // second, equal output is not queued again.
    auto twin = makePage();
    ofJson twins = pageData({"1/7"}, 2);
    twins["points"][0]["parameters"] = {{"1/7", 0.5}};
    twins["points"][1]["parameters"] = {{"1/7", 0.5}};
    twins["points"][1]["pos"] = {{"x", 0.3}, {"y", 0.5}};
    // A radius of 0.2 gives an entry radius of 0.15: at x 0.1 the control is 0.1 from trigger 0
    // but 0.2 from trigger 1.
    twins["points"][0]["radius"] = 0.2;
    twins["points"][1]["radius"] = 0.2;
    twins["active"] = true;
    ASSERT_TRUE(twin->loadJson(twins));
    twin->controlInput("control/y", 0.5f);
    twin->controlInput("control/x", 0.1f);
    frame(*twin);  // enters trigger 0 only (entry radius 0.15)
    EXPECT_EQ(describe(twin->valueQueueView()), "1/7=0.5 ");
    twin->clearQueues();
    // At 0.2 the control is 0.1 from trigger 1, so it enters, while it stays inside trigger 0.
    twin->controlInput("control/x", 0.2f);
    frame(*twin);  // enters trigger 1: the same output
    EXPECT_TRUE(twin->map.points[1].isInside());
    EXPECT_TRUE(twin->valueQueueView().empty());
}

// An analysis result (or any page data) replacing the triggers while the
// map is active: the entered triggers send their zeros first, and the
// zeros count as the last output, so the same entry made again afterwards
// is sent again.
TEST(TriggerPage, TriggersReplacedWhileActiveSendTheirZerosBeforeTheyGo) {
    auto page = makePage();
    // Trigger 0 carries 0.1 and 0.11, trigger 1 carries 0.2 and 0.21.
    ofJson data = pageData({"1/7", "1/8"}, 2);  // 0.1, 0.11 and 0.2, 0.21
    // Moved to 0.21, trigger 1 also holds the control at 0.2, so both triggers are entered at
    // once.
    data["points"][1]["pos"] = {{"x", 0.21}, {"y", 0.5}};
    data["points"][1]["switch"] = true;
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    page->controlInput("control/x", 0.2f);
    page->controlInput("control/y", 0.5f);
    frame(*page);
    ASSERT_EQ(describe(page->valueQueueView()), "1/7=0.1 1/8=0.11 1/7=0.2 1/8=0.21 ");
    page->clearQueues();

    // Refused data sends nothing: the triggers stay.
    EXPECT_FALSE(page->loadJson(ofJson::array()));
    EXPECT_TRUE(page->valueQueueView().empty());

    // The switch-mode trigger sends nothing on leaving, as ever.
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(describe(page->valueQueueView()), "1/7=0 1/8=0 ");
    page->clearQueues();
    // With the zeros as the last output, entering both triggers again queues their values once
    // more.
    frame(*page);
    EXPECT_EQ(describe(page->valueQueueView()), "1/7=0.1 1/8=0.11 1/7=0.2 1/8=0.21 ");
    page->clearQueues();

    // Inactive, nothing is sent: the page sends nothing while inactive.
    page->controlInput("active", 0);
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 1)));
    EXPECT_TRUE(page->valueQueueView().empty());
}

// Triggers made on a page laid out by features have none of their own: the
// page writes the -1 they read as, and what it writes loads again.
TEST(TriggerPage, GeneratedAndPlacedTriggersOnAPageWithFeaturesSaveAndLoadAgain) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 2);
    // Listed features and selected axes make the page place triggers by their features.
    data["features"] = {"f1", "f2"};
    data["selected"] = {"f1", "f2"};
    for (int i = 0; i < 2; ++i)
        data["points"][i]["features"] = {{"f1", i}, {"f2", 1 - i}};
    ASSERT_TRUE(page->loadJson(data));
    openFolder(*page, page->arrangeFolder);
    click(page->getPanel()->getButton("generate"));
    const glm::ivec2 at = pixel({0.3f, 0.7f});
    // One trigger is generated and one is placed by a double click, making four, neither of which
    // has features of its own.
    page->mousePressed(at.x, at.y, 0, true);
    ASSERT_EQ(page->map.points.size(), 4u);

    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["points"][0]["features"], (ofJson{{"f1", 0}, {"f2", 1}}));
    for (int i : {2, 3})
        EXPECT_EQ(saved["points"][i]["features"], (ofJson{{"f1", -1}, {"f2", -1}})) << i;
    // Loaded, the page places every trigger by its features again (the new
    // ones at the -1 corner), and from then on saves the same.
    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    EXPECT_EQ(fresh->map.points.size(), 4u);
    const ofJson again = fresh->saveJson();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again["points"][i]["features"], saved["points"][i]["features"]) << i;
    // -1 is the lowest value of both features, so once scaled into the square the last trigger
    // lands at (0, 0).
    EXPECT_EQ(fresh->map.points[3].position, glm::vec2(0, 0));
    auto third = makePage();
    ASSERT_TRUE(third->loadJson(again));
    EXPECT_EQ(third->saveJson(), again);
}

// Two triggers at the edge of the float range: "generate" averaged them to
// an infinity, which the set file cannot hold and the reader refuses.
TEST(TriggerPage, ATriggerGeneratedBetweenHugeValuesSavesAndLoadsAgain) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 2);
    for (int i = 0; i < 2; ++i) {
        // 3e38 is close to the largest float, so an average worked out in float would overflow.
        data["points"][i]["radius"] = 3e38;
        data["points"][i]["threshold"] = 3e38;
        data["points"][i]["parameters"]["1/7"] = 3e38;
        data["points"][i]["pos"]["y"] = -3e38;
    }
    ASSERT_TRUE(page->loadJson(data));
    openFolder(*page, page->arrangeFolder);
    click(page->getPanel()->getButton("generate"));
    ASSERT_EQ(page->map.points.size(), 3u);
    // ofJson writes a non-finite number as null, so text without "null" means every saved value is
    // finite.
    const std::string text = page->saveJson().dump(4);
    EXPECT_EQ(text.find("null"), std::string::npos);
    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(ofJson::parse(text)));
    // The generated trigger is read back at the same huge radius.
    EXPECT_FLOAT_EQ(fresh->map.points[2].getRadius(), 3e38f);
}

TEST(TriggerPage, PageDataWithMoreTriggersThanAMapHoldsIsRefusedWholeWithALoggedLine) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"2/2"}, 3)));
    // The state is saved first, to show that the refused load below changes nothing at all.
    const ofJson before = page->saveJson();
    {
        LogCapture log;
        // One trigger more than a map holds refuses the whole data and logs the counts.
        EXPECT_FALSE(page->loadJson(pageData({}, TriggerMap::maxTriggers + 1)));
        EXPECT_TRUE(log.contains("1001 triggers, more than the 1000 a map holds"));
    }
    EXPECT_EQ(page->saveJson(), before);
    // Exactly the limit is accepted.
    ASSERT_TRUE(page->loadJson(pageData({}, TriggerMap::maxTriggers)));
    EXPECT_EQ(int(page->map.points.size()), TriggerMap::maxTriggers);
}

TEST(TriggerPage, SavingAnEmptyPageWritesOnlyActiveAndSelected) {
    // With no triggers the page writes no points, parameters or features, and the axes are two
    // empty names.
    EXPECT_EQ(makePage()->saveJson(), (ofJson{{"active", false}, {"selected", {"", ""}}}));
}

TEST(TriggerPage, SavedPageDataLoadsIntoAFreshPageAndSavesTheSame) {
    auto page = makePage();
    ofJson data = pageData({"1/7", "2/8"}, 3);
    data["active"] = true;
    data["features"] = {"f1", "f2"};
    data["selected"] = {"f1", "f2"};
    for (int i = 0; i < 3; ++i)
        data["points"][i]["features"] = {{"f1", i}, {"f2", 3 - i}};
    data["points"][1]["switch"] = true;
    // Trigger 2's parameters are replaced, so the page's parameter names come from more than one
    // trigger.
    data["points"][2]["parameters"] = {{"3/3", 1}};
    data["midi"] = {{{"name", "slider/x"}, {"value", "2/10"}},
                    {{"name", "toggle/active"}, {"value", "1/1"}}};
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_TRUE(page->map.active);
    EXPECT_TRUE(page->getPanel()->getToggle("active")->getChecked());
    const ofJson saved = page->saveJson();
    // The saved list joins every trigger's parameter names once each.
    EXPECT_EQ(saved["parameters"], (ofJson{"1/7", "2/8", "3/3"}));
    EXPECT_EQ(saved["points"][1]["switch"], true);
    EXPECT_EQ(saved["points"][2]["id"], 2);
    EXPECT_FALSE(saved["points"][0].contains("name"));
    EXPECT_EQ(saved["midi"].size(), 2u);

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    // Compared as indented text, so a difference in any field or its order shows.
    EXPECT_EQ(fresh->saveJson().dump(4), saved.dump(4));
}

TEST(TriggerPage, LoadingWithFeaturesPlacesByThemAndHidesOneSlashNamesFromTheAxes) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 3);
    // "1/2" has a single slash and is kept off the axes; "a/b/c" has two slashes and is offered.
    data["features"] = {"1/2", "a/b/c", "loud"};
    data["selected"] = {"a/b/c", "loud"};
    for (int i = 0; i < 3; ++i)
        data["points"][i]["features"] = {{"1/2", 0}, {"a/b/c", i}, {"loud", 2 * (2 - i)}, {"x", 1}};
    ASSERT_TRUE(page->loadJson(data));
    PagePanel& sort = *page->getSortPanel();
    ofxDatGuiDropdown* x = sort.getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> options;
    for (int i = 0; i < x->size(); ++i)
        options.push_back(x->getChildAt(i)->getLabel());
    // The offered axes, followed by the dropdown's own "select cc" entry.
    EXPECT_EQ(options, (std::vector<std::string>{"a/b/c", "loud", "select cc"}));
    EXPECT_EQ(x->getLabel(), "x:a/b/c");
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:loud");
    ASSERT_NE(sort.getButton("closeSortGui"), nullptr);
    EXPECT_EQ(sort.getButton("closeSortGui")->getLabel(), "Close");
    // Trigger 0 has the lowest a/b/c (0) and the highest loud (4), which gives (0, 1); trigger 2
    // has a/b/c 2 and loud 0, which gives (1, 0).
    EXPECT_EQ(page->map.points[0].position, glm::vec2(0, 1));
    EXPECT_EQ(page->map.points[2].position, glm::vec2(1, 0));
    // Only listed features are kept.
    EXPECT_EQ(page->map.points[0].features.size(), 3u);

    // Loading again builds one set of items, not a second.
    ASSERT_TRUE(page->loadJson(data));
    // Counted by name, so a second dropdown added on reload would show here.
    int dropdowns = 0;
    for (auto* item : sort.getItems())
        if (item->getName() == "sort-x") ++dropdowns;
    EXPECT_EQ(dropdowns, 1);
}

TEST(TriggerPage, IdsAreIgnoredOnLoadTheArrayOrderNumbersTheTriggers) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 2);
    // The array now holds id 1 first.
    std::swap(data["points"][0], data["points"][1]);  // ids 1, 0
    ASSERT_TRUE(page->loadJson(data));
    // The trigger first in the array becomes trigger 0, whatever its id says.
    EXPECT_FLOAT_EQ(page->map.points[0].position.x, 0.45f);
    EXPECT_EQ(page->saveJson()["points"][0]["id"], 0);
    // Colours follow the index too: trigger 1 takes the palette's second colour.
    EXPECT_EQ(page->map.points[1].getColor(), page->map.palette[1]);
}

TEST(TriggerPage, ParameterSlidersAreLabelledByChannelAndControlOrByTheirName) {
    EXPECT_EQ(triggerParameterLabel("1/7"), "ch1/cc7");
    EXPECT_EQ(triggerParameterLabel("loud"), "loud");
    // Only a name with exactly one slash is relabelled: "1/2/3" keeps its name, while "/" becomes
    // "ch/cc" with both parts empty.
    EXPECT_EQ(triggerParameterLabel("1/2/3"), "1/2/3");
    EXPECT_EQ(triggerParameterLabel("/"), "ch/cc");
    auto page = makePage();
    ofJson data = pageData({"loud", "1/7"}, 1);
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(page->getPanel()->getSlider("loud")->getLabel(), "loud");
    EXPECT_EQ(page->getPanel()->getSlider("1/7")->getLabel(), "ch1/cc7");
}

TEST(TriggerPage, MalformedPageDataIsRefusedWholeAndLeavesThePageAsItWas) {
    // A valid point, which each case below spoils in one way.
    const ofJson good = pageData({"1/7"}, 1)["points"][0];
    // Page data holding just the changed point and no other field.
    auto withPoint = [&](auto change) {
        ofJson point = good;
        change(point);
        ofJson d = pageData({}, 0);
        d["points"].push_back(point);
        return d;
    };
    // Valid page data with one listed feature, which each feature case spoils in one way.
    ofJson features = pageData({"1/7"}, 1);
    features["features"] = {"f"};
    features["selected"] = {"f", "f"};
    features["points"][0]["features"] = {{"f", 1}};
    auto withFeatures = [&](auto change) {
        ofJson d = features;
        change(d);
        return d;
    };
    struct Case {
        const char* what;
        ofJson data;
    };
    // A radius of 1e300 and a parameter of -1e39 both lie beyond the float range, so they are
    // refused rather than stored as infinities.
    std::vector<Case> cases = {
        {"an array", ofJson::array()},
        {"a number", 3},
        {"active 1", {{"active", 1}}},
        {"points an object", {{"points", ofJson::object()}}},
        {"a point not an object", {{"points", {3}}}},
        {"a point without pos", withPoint([](ofJson& p) { p.erase("pos"); })},
        {"pos x a string", withPoint([](ofJson& p) { p["pos"]["x"] = "0.5"; })},
        {"pos without y", withPoint([](ofJson& p) { p["pos"].erase("y"); })},
        {"no radius", withPoint([](ofJson& p) { p.erase("radius"); })},
        {"threshold a string", withPoint([](ofJson& p) { p["threshold"] = "0.75"; })},
        {"no switch", withPoint([](ofJson& p) { p.erase("switch"); })},
        {"switch a number", withPoint([](ofJson& p) { p["switch"] = 1; })},
        {"radius beyond a float", withPoint([](ofJson& p) { p["radius"] = 1e300; })},
        {"parameters an array", withPoint([](ofJson& p) { p["parameters"] = {0.5}; })},
        {"a parameter a string", withPoint([](ofJson& p) { p["parameters"]["1/7"] = "x"; })},
        {"a parameter beyond a float",
         withPoint([](ofJson& p) { p["parameters"]["1/7"] = -1e39; })},
        {"features without selected", withFeatures([](ofJson& d) { d.erase("selected"); })},
        {"selected of one name", withFeatures([](ofJson& d) { d["selected"] = {"f"}; })},
        {"selected not strings", withFeatures([](ofJson& d) {
             // Two axes, but not names.
             d["selected"] = {1, 2};
         })},
        {"a feature name not a string", withFeatures([](ofJson& d) { d["features"] = {1}; })},
        {"a point lacking features",
         withFeatures([](ofJson& d) { d["points"][0].erase("features"); })},
        {"a point lacking a listed feature", withFeatures([](ofJson& d) {
             // The point's only feature is not the listed "f".
             d["points"][0]["features"] = {{"g", 1}};
         })},
        {"midi not an array", withFeatures([](ofJson& d) { d["midi"] = "x"; })},
        {"a midi value without a slash", withFeatures([](ofJson& d) {
             // A MIDI value must be two parts joined by a slash.
             d["midi"] = {{{"name", "slider/x"}, {"value", "17"}}};
         })},
    };
    // Each case starts from three triggers, trigger 2 picked and the panel showing trigger 0;
    // after the refused load the saved data, the 2/2 slider, the pick and the label must all be as
    // they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData({"2/2"}, 3)));
        page->selectedPoint = 2;
        page->clearQueues();
        const ofJson before = page->saveJson();
        EXPECT_FALSE(page->loadJson(c.data));
        EXPECT_EQ(page->saveJson(), before);
        EXPECT_NE(page->getPanel()->getSlider("2/2"), nullptr);
        EXPECT_EQ(page->selectedPoint, 2);
        EXPECT_EQ(parametersLabel(*page), "Parameters: 0");
    }
}

TEST(TriggerPage, PageDataHoldingErrorIsIgnoredWhole) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"2/2"}, 3)));
    const ofJson before = page->saveJson();
    // Any data holding "error", whatever its value and whatever else it holds, is accepted and
    // ignored.
    for (const ofJson& error : {ofJson{{"error", "too few points"}}, ofJson{{"error", nullptr}},
                                ofJson{{"error", 1}, {"points", ofJson::array()}}}) {
        EXPECT_TRUE(page->loadJson(error));
        EXPECT_EQ(page->saveJson(), before);
    }
}

TEST(TriggerPage, TheArrangeItemsDriftTheTriggersGenerateOneAndCloseTheSortPanel) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    openFolder(*page, page->arrangeFolder);
    PagePanel& panel = *page->getPanel();
    // The toggle sets the drift speed to 1 when ticked and back to 0 when unticked.
    click(panel.getToggle("randomize"));
    EXPECT_EQ(page->map.driftSpeed, 1.0f);
    click(panel.getToggle("randomize"));
    EXPECT_EQ(page->map.driftSpeed, 0.0f);

    // Generated between the two triggers: x is their mean, (0.2 + 0.45) / 2 = 0.325.
    click(panel.getButton("generate"));
    ASSERT_EQ(page->map.points.size(), 3u);
    EXPECT_FLOAT_EQ(page->map.points[2].position.x, (0.2f + 0.45f) / 2);

    click(panel.getToggle("showSortGui"));
    EXPECT_TRUE(page->showSortGui);
    ofJson data = pageData({"1/7"}, 1);
    data["features"] = {"f"};
    data["selected"] = {"f", "f"};
    data["points"][0]["features"] = {{"f", 1}};
    // The close button exists only once features are loaded; the frame after the load lays it out
    // before the click.
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    click(page->getSortPanel()->getButton("closeSortGui"));
    // Closing from the sort panel also unticks the panel's toggle.
    EXPECT_FALSE(page->showSortGui);
    EXPECT_FALSE(panel.getToggle("showSortGui")->getChecked());
}

TEST(TriggerPage, TheLearnTogglesExcludeEachOtherAndActiveIsPickedWhileLearning) {
    auto page = makePage();
    openFolder(*page, page->controlFolder);
    PagePanel& panel = *page->getPanel();
    click(panel.getToggle("parameterLearn"));
    EXPECT_TRUE(page->parameterLearn);
    // Turning control learning on turns parameter learning off, tick included.
    click(panel.getToggle("controlLearn"));
    EXPECT_TRUE(page->controlLearn);
    EXPECT_FALSE(page->parameterLearn);
    EXPECT_FALSE(panel.getToggle("parameterLearn")->getChecked());

    // While learning controls, clicking Active picks it as the control to map and clears its tick,
    // and the map is turned on all the same.
    click(panel.getToggle("active"));
    EXPECT_EQ(page->selectedControl, "toggle/active");
    EXPECT_FALSE(panel.getToggle("active")->getChecked());
    EXPECT_TRUE(page->map.active);

    // Turning parameter learning on turns control learning off.
    click(panel.getToggle("parameterLearn"));
    EXPECT_FALSE(page->controlLearn);
    // Once learning controls is off, Active is an ordinary toggle, and the click also turns
    // parameter learning off.
    click(panel.getToggle("active"));
    EXPECT_TRUE(page->map.active);
    EXPECT_FALSE(page->parameterLearn);
}

namespace {

// Reads the map's own frame buffer, before any scaling into the page or a grid tile.
ofPixels mapPixels(const TestTriggerPage& page) {
    ofPixels px;
    page.map.fbo.readToPixels(px);
    return px;
}

}  // namespace

// The map's zones kept in a layer of their own (each changed zone's box
// drawn again from the triangles reaching into it), the cross-hair's last
// bands taken from it again, the labels drawn in one call, and the buffers
// left alone off screen show, in the page view and in the grid tile, the same
// pixels as clearing and drawing everything every frame; the values leave
// the same way whether the page is shown or not.
TEST(TriggerPage, TheLayeredMapShowsWhatAWholeRedrawShowsThroughEditsMovesDriftAndViews) {
    // The held clock sets the start time and clears the override when the test ends; each step
    // advances the time by 17 ms.
    HeldClock clock(100000);
    std::uint64_t ms = 100000;
    // Both pages are built the same way; only whole redraws everything every frame, so its pixels
    // are the reference.
    auto cached = std::make_unique<TestTriggerPage>();
    auto whole = std::make_unique<TestTriggerPage>();
    for (TestTriggerPage* page : {cached.get(), whole.get()}) {
        page->setup("trigger/1", 200, 200, 100, ofTrueTypeFont(), 50);
        page->setSendsValues(true);
        // The second colour has alpha 180, so overlapping zones blend and any zone drawn in the
        // wrong order shows.
        page->setPalette({ofColor(200, 30, 30), ofColor(30, 200, 30, 180), ofColor(30, 30, 200)});
        // Twelve overlapping zones, each with one parameter of its own.
        for (int i = 0; i < 12; ++i) {
            // Steps of 0.52 radians put the twelve zones around a circle of radius 0.3 about the
            // centre, so neighbours overlap; radii run from 0.06 to 0.09, and every third zone is
            // in switch mode.
            const float a = float(i) * 0.52f;
            const int k =
                page->map.createTrigger({0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a)},
                                        0.06f + 0.01f * float(i % 4), 0.7f, i % 3 == 0);
            page->map.points[std::size_t(k)].setParameter("1/" + std::to_string(i), 0.5f);
        }
    }
    // Redrawing everything every frame.
    whole->map.fullRedraw = true;

    enum View { pageView, gridTile, offScreen };
    struct Step {
        const char* what;
        View view;
        std::function<void(TestTriggerPage&)> act;
    };
    // A step that moves control 0 by its two addresses.
    auto control = [](float x, float y) {
        return [x, y](TestTriggerPage& p) {
            p.controlInput("control/x", x);
            p.controlInput("control/y", y);
        };
    };
    auto nothing = [](TestTriggerPage&) {};
    // The steps move, add, resize and remove zones, change the number of controls, and move the
    // control to the corners, beyond the map and to not a number, in each of the three views.
    const std::vector<Step> steps = {
        {"first frame", pageView, nothing},
        {"active, the control into zone 0", pageView,
         [](TestTriggerPage& p) {
             p.controlInput("active", 1);
             p.controlInput("control/x", 0.8f);
             p.controlInput("control/y", 0.5f);
         }},
        {"nothing changed", pageView, nothing},
        {"the control across to zone 6", gridTile, control(0.2f, 0.55f)},
        {"one zone dragged", pageView,
         [](TestTriggerPage& p) {
             p.map.setPosition(3, {0.4f, 0.45f});
         }},
        {"one zone dragged over the edge", pageView,
         [](TestTriggerPage& p) {
             // Near a corner, so the zone's box reaches past the map's edges.
             p.map.setPosition(5, {0.99f, 0.01f});
         }},
        {"a radius and a threshold", gridTile,
         [](TestTriggerPage& p) {
             p.map.setRadius(2, 0.15f);
             p.map.setThreshold(8, 0.3f);
         }},
        {"off screen: the control leaves, a zone moves", offScreen,
         [](TestTriggerPage& p) {
             p.controlInput("control/x", 0.5f);
             p.controlInput("control/y", 0.9f);
             p.map.setPosition(7, {0.6f, 0.6f});
         }},
        {"off screen: into zone 1", offScreen, control(0.76f, 0.73f)},
        {"back on screen", gridTile, nothing},
        {"a zone added", pageView,
         [](TestTriggerPage& p) {
             p.map.createTrigger({0.5f, 0.5f}, 0.2f, 0.5f, false);
         }},
        {"drift starts", pageView, [](TestTriggerPage& p) { p.map.driftSpeed = 2; }},
        {"drifting", pageView, nothing},
        {"drifting in the grid", gridTile, nothing},
        {"drifting off screen", offScreen, nothing},
        {"drifting back on screen", pageView, nothing},
        {"drift stops, generated zones", pageView,
         [](TestTriggerPage& p) {
             p.map.driftSpeed = 0;
             std::srand(3);
             p.map.generate(3);
         }},
        {"a zone larger than the map", pageView,
         [](TestTriggerPage& p) { p.map.setRadius(0, 1e30f); }},
        {"and back", gridTile, [](TestTriggerPage& p) { p.map.setRadius(0, 0.05f); }},
        {"inactive, the control moves", pageView,
         [](TestTriggerPage& p) {
             p.controlInput("active", 0);
             p.controlInput("control/x", 0.1f);
         }},
        // The cross-hair's last bands taken from the layer again: moves by
        // less than its width, along one axis, to the edges and beyond.
        {"the control a few pixels on", pageView, control(0.12f, 0.51f)},
        {"the control along x only", gridTile, control(0.3f, 0.51f)},
        {"the control at the corner", pageView, control(0, 0)},
        {"the control at the far corner", gridTile, control(1, 1)},
        {"the control beyond the map", pageView,
         [](TestTriggerPage& p) {
             // Set on the map directly, since these coordinates lie outside 0..1.
             p.map.setControl({1.3f, -0.2f}, 0);
         }},
        {"the control not a number", pageView,
         [](TestTriggerPage& p) {
             p.map.setControl({std::nanf(""), 0.5f}, 0);
         }},
        {"the control back from not a number", gridTile, control(0.4f, 0.4f)},
        {"active again, the control into a zone as another moves", pageView,
         [](TestTriggerPage& p) {
             p.controlInput("active", 1);
             p.controlInput("control/x", 0.8f);
             p.controlInput("control/y", 0.5f);
             p.map.setPosition(4, {0.25f, 0.3f});
         }},
        {"two controls", pageView,
         [](TestTriggerPage& p) {
             p.map.setControls({{0.3f, 0.6f}, {0.7f, 0.2f}});
         }},
        {"the second control moves", gridTile,
         [](TestTriggerPage& p) {
             p.map.setControl({0.65f, 0.25f}, 1);
         }},
        {"back to one control", pageView,
         [](TestTriggerPage& p) {
             p.map.setControls({{0.5f, 0.5f}});
         }},
        {"every zone removed", pageView, [](TestTriggerPage& p) { p.map.clearPoints(); }},
        {"the control moves over no zone", gridTile, control(0.2f, 0.3f)},
        {"a zone again", pageView,
         [](TestTriggerPage& p) {
             p.map.createTrigger({0.3f, 0.3f}, 0.1f, 0.5f, false);
         }},
        // Only whether a control is inside changes: the entry disc's box
        // alone is drawn again. A negative radius and threshold enter and
        // leave by turns, each frame.
        {"the control into the zone", gridTile, control(0.31f, 0.29f)},
        {"a zone of negative radius and threshold under the control", pageView,
         [](TestTriggerPage& p) {
             // A negative radius and threshold give an entry test that changes its answer every
             // frame, which the next two steps rely on.
             p.map.createTrigger({0.33f, 0.3f}, -0.08f, -0.5f, false);
         }},
        {"left by turns", pageView, nothing},
        {"entered by turns", gridTile, nothing},
        {"the control out of both", pageView, control(0.7f, 0.7f)},
    };
    ofPixels shownBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ms += 17;
        ofSetElapsedTimeMillis(ms);
        for (TestTriggerPage* page : {cached.get(), whole.get()}) {
            step.act(*page);
            page->setSelected(step.view == pageView);
            // The reference page is always on screen, so it redraws even in the off-screen steps,
            // while the cached page is then left alone.
            page->setOnScreen(page == whole.get() || step.view != offScreen);
            page->update();
        }
        // Equal queues show that values leave the same way on and off screen.
        EXPECT_EQ(describe(cached->valueQueueView()), describe(whole->valueQueueView()));
        cached->clearQueues();
        whole->clearQueues();
        if (step.view == offScreen) {
            // The buffer keeps what the last frame on screen showed.
            EXPECT_EQ(firstDifference(mapPixels(*cached), shownBefore), "");
            continue;
        }
        // On screen the map buffers must match to the pixel; firstDifference returns an empty
        // string when they do.
        EXPECT_EQ(firstDifference(mapPixels(*cached), mapPixels(*whole)), "");
        // The page view draws the whole page, while the grid tile draws the thumbnail at (10, 10)
        // sized 90 x 90.
        auto show = [&](TestTriggerPage& p) {
            return renderToPixels(320, 240, [&] {
                if (step.view == pageView)
                    p.draw();
                else
                    p.drawThumbnail(10, 10, 90, 90, 6);
            });
        };
        EXPECT_EQ(firstDifference(show(*cached), show(*whole)), "");
        // Kept for the next off-screen step to compare against.
        shownBefore = mapPixels(*cached);
    }
}
