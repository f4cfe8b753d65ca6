// The Interpolate page: its panel, handlers and mouse rules driven by
// synthetic input, its page data saved and loaded, and "Analyze" with the
// installed analysis program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "NNIPage.h"
#include "PageTestHelpers.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"
#include "ofMath.h"
#include "ofTime.h"

namespace fs = std::filesystem;

namespace {

// Brings the page's inner members into public reach with using-declarations and adds nothing else,
// so each test can read or set state such as the map, the learn flags or the axis picks, while
// every action still goes through NNIPage's own handlers.
class TestNNIPage : public NNIPage {
  public:
    using NNIPage::analysis;
    using NNIPage::arrangeFolder;
    using NNIPage::controlFolder;
    using NNIPage::controlLearn;
    using NNIPage::map;
    using NNIPage::parameterLearn;
    using NNIPage::pickAxisX;
    using NNIPage::pickAxisY;
    using NNIPage::selectedControl;
    using NNIPage::selectedPoint;
    using NNIPage::showSortGui;
};

// Holds the clock at a fixed millisecond count for one scope, so a time the page stamps (such as
// the map's select time) is known exactly. The destructor removes the override again; without it a
// later test would keep running on the frozen clock.
struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// A frame as the graph runs it for the page on screen.
void frame(TestNNIPage& page) {
    // The page is marked as shown before each update, because makePage leaves it unselected and
    // tests that need a laid-out panel rely on this frame to put it on screen.
    page.setSelected(true);
    page.update();
}

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10). A small map keeps the software renderer quick.
std::unique_ptr<TestNNIPage> makePage() {
    auto page = std::make_unique<TestNNIPage>();
    // Each test builds its page with these same arguments, so the pixel helpers and the 100-wide
    // panel column described above hold in every test.
    page->setup("interpolate/1", 200, 200, 100, ofTrueTypeFont(), 50);
    // A new page starts off screen, which keeps its panel hidden until a test runs a frame.
    page->setSelected(false);
    return page;
}

// Builds page data in the form loadJson takes. Point i stands at x = 0.2 + 0.25 i, y = 0.5 (so
// 0.2, 0.45, 0.7 for three points), and its k-th parameter is 0.1 (i + 1) + 0.01 k: point 0 gets
// 0.1 for the first name and point 1 gets 0.21 for the second. With zero points the "points" array
// stays empty.
ofJson pageData(const std::vector<std::string>& parameters, int points) {
    ofJson data = {{"active", false}, {"parameters", parameters}, {"points", ofJson::array()}};
    for (int i = 0; i < points; ++i) {
        ofJson values = ofJson::object();
        for (std::size_t k = 0; k < parameters.size(); ++k)
            values[parameters[k]] = 0.1 * (i + 1) + 0.01 * double(k);
        data["points"].push_back(
            {{"id", i}, {"pos", {{"x", 0.2 + 0.25 * i}, {"y", 0.5}}}, {"parameters", values}});
    }
    return data;
}

// The page on screen with the "Arrange" folder open.
void openArrange(TestNNIPage& page) {
    // The first frame shows the panel so the folder click lands on a live item; the frame after it
    // lets the page take in the opened folder before the test clicks its items.
    frame(page);
    click(page.arrangeFolder);
    frame(page);
}

}  // namespace

// Checks the page as setup leaves it: panel order, the look of the page's own items, what it
// sends, the map's flags and the analysis runner's arguments and files.
TEST(NNIPage, SetUpAddsItsItemsAfterTheCommonOnesAndConfiguresTheRunner) {
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    // Each entry is an item's label and name joined by "|"; the first three are shared by every
    // page and the page's own items follow in this order.
    EXPECT_EQ(itemNames(panel.getItems()),
              (std::vector<std::string>{
                  "Active|active", "Control|Control", "Arrange|Arrange", "Glide|Glide",
                  "Exclude point|excludePoint", "Parameters|Parameters", "Add|add",
                  "Learn parameters|parameterLearn", "Random values|randomParameters"}));
    EXPECT_EQ(itemNames(page->arrangeFolder->getItems()),
              (std::vector<std::string>{"Analyze|analyze", "Select features|showSortGui",
                                        "Randomize|randomize", "Generate|generate"}));
    // Each item the page adds to the top level of its panel gets a 240 border colour and a zero
    // border width; the "randomize" toggle inside the Arrange folder does not share that look.
    for (const char* name :
         {"Glide", "excludePoint", "Parameters", "add", "parameterLearn", "randomParameters"}) {
        ofxDatGuiComponent* item = nullptr;
        for (auto* c : panel.getItems())
            if (c->getName() == name) item = c;
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->getBorderColor(), ofColor(240, 255)) << name;
        EXPECT_EQ(item->getBorderWidth(), 0) << name;
    }
    EXPECT_NE(panel.getToggle("randomize")->getBorderColor(), ofColor(240, 255));
    // Hidden because makePage left the page unselected.
    EXPECT_FALSE(panel.getVisible());

    // The page sends single float values only, never lists or strings.
    EXPECT_TRUE(page->getSendsValues());
    EXPECT_FALSE(page->getSendsMultiValues());
    EXPECT_FALSE(page->getSendsStrings());
    EXPECT_TRUE(page->map.showCursorCell);
    EXPECT_TRUE(page->map.highlight);
    EXPECT_FALSE(page->map.active);
    // The cursor starts where the "x" and "y" sliders stand.
    EXPECT_EQ(page->map.cursor, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(page->getPanel()->getSlider("x")->getValue(), 0.5);
    EXPECT_EQ(page->getPanel()->getSlider("y")->getValue(), 0.5);

    // Only the last eight arguments are compared, so whatever the runner places before them may
    // vary without breaking the test.
    std::vector<std::string> args = page->analysis.getArguments();
    ASSERT_GE(args.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(args.end() - 8, args.end()),
              (std::vector<std::string>{"--iterations", "1000", "--learning_rate", "15",
                                        "--perplexity", "5", "--script", "1"}));
    EXPECT_EQ(fs::path(page->analysis.getInputFile()).filename(), "nni.tmp");
    EXPECT_EQ(fs::path(page->analysis.getToolPath()).filename(), "vrk_analysis.exe");
}

// Loads a given number of points and presses Analyze. Per the cases, 8 points become 9, 9 stay 9,
// 2 become 3, and 0 stay 0 with no "points" key written to the request at all.
TEST(NNIPage, AnalyzeTopsUpToNinePointsBeforeRunning) {
    struct Case {
        int before;
        std::size_t sent;  // points in the request
    };
    for (Case c : {Case{8, 9}, Case{9, 9}, Case{2, 3}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.before) + " points");
        auto page = makePage();
        // The case's count goes into the file names, so no case reads a request or result left by
        // another.
        useOwnRunnerFiles(*page, "nnipage_topup_" + std::to_string(c.before));
        ofJson data = pageData({"1/7"}, 0);
        for (int i = 0; i < c.before; ++i)
            data["points"].push_back({{"pos", {{"x", 0.05 + 0.1 * i}, {"y", 0.1 + 0.08 * i}}},
                                      {"parameters", {{"1/7", 0.1 * i}}}});
        ASSERT_TRUE(page->loadJson(data));
        openArrange(*page);
        click(page->getPanel()->getButton("analyze"));
        EXPECT_TRUE(page->analysis.isRunning());
        EXPECT_EQ(page->map.points.size(), c.sent);
        ofJson request = readJsonFile(page->analysis.getInputFile());
        if (c.sent == 0)
            EXPECT_FALSE(request.contains("points")) << request.dump();
        else
            EXPECT_EQ(request["points"].size(), c.sent);
        // The run is cancelled so no pending analysis outlives the case's page.
        page->analysis.cancel();
    }
}

// Drives a whole Analyze run over nine points and checks the result is taken in only on the second
// frame after the click, then lays the points out by the two new features.
TEST(NNIPage, AnalyzeLaysThePointsOutByTheProgramsResultInTheFrameAfterItEnds) {
    auto page = makePage();
    useOwnRunnerFiles(*page, "nnipage_layout");
    ASSERT_TRUE(page->loadJson(pageData({"1/1", "1/2"}, 9)));
    openArrange(*page);
    click(page->getPanel()->getButton("analyze"));
    ASSERT_TRUE(page->analysis.isRunning());
    // A second click while the run is pending starts nothing.
    click(page->getPanel()->getButton("analyze"));
    EXPECT_EQ(page->map.points.size(), 9u);

    frame(*page);  // sees the result file
    EXPECT_TRUE(page->map.featureNames.empty());
    frame(*page);  // loads it
    EXPECT_FALSE(page->analysis.isRunning());
    // The two returned feature names become both the feature list and the pair of axes.
    EXPECT_EQ(page->map.featureNames, (std::vector<std::string>{"tsne_x", "tsne_y"}));
    EXPECT_EQ(page->map.getAxes(), std::make_pair(std::string("tsne_x"), std::string("tsne_y")));
    ASSERT_EQ(page->map.points.size(), 9u);
    // Bounds start at opposite ends, so the first point sets both of each pair.
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const Point& p : page->map.points) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minY = std::min(minY, p.position.y);
        maxY = std::max(maxY, p.position.y);
        EXPECT_EQ(p.parameters.size(), 2u);
    }
    // The layout is normalised: on each axis the lowest point lands exactly at 0 and the highest
    // exactly at 1.
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 1);
    EXPECT_FLOAT_EQ(minY, 0);
    EXPECT_FLOAT_EQ(maxY, 1);
    // The sort panel gains one dropdown per axis, labelled "x:" or "y:" followed by the feature it
    // shows.
    ASSERT_NE(page->getSortPanel()->getDropdown("sort-x"), nullptr);
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x")->getLabel(), "x:tsne_x");
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-y")->getLabel(), "y:tsne_y");
}

// A result file holding "error" must leave the page exactly as Analyze left it.
TEST(NNIPage, AnAnalysisResultHoldingErrorChangesNothing) {
    auto page = makePage();
    useOwnRunnerFiles(*page, "nnipage_error");
    // Two points become three, too few for the perplexity: the program
    // answers with "error".
    ASSERT_TRUE(page->loadJson(pageData({"1/1"}, 2)));
    openArrange(*page);
    click(page->getPanel()->getButton("analyze"));
    ASSERT_EQ(page->map.points.size(), 3u);
    // Taken after Analyze has added its third point, so the comparison isolates the handling of
    // the error result.
    const ofJson before = page->saveJson();
    frame(*page);
    ASSERT_TRUE(readJsonFile(page->analysis.getOutputFile()).contains("error"));
    frame(*page);
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(page->saveJson(), before);
    // Still one parameter slider, the one for "1/1".
    EXPECT_EQ(page->getPanel()->sliderRects.size(), 1u);
}

// Types text into the "add" input. Accepted text yields a "channel/number" name: "12" means
// channel 1 and number 12, "3/45" keeps both parts, and empty text gives "1/0". Refused here:
// three parts, letters, a number of 200, a channel of 17 and an eleven-digit number, each leaving
// the table and sliders empty.
TEST(NNIPage, TheAddInputLearnsTheParameterOfTypedNumbers) {
    struct Case {
        std::string text;
        std::string learned;  // empty: nothing
        std::string label;
    };
    const std::vector<Case> cases = {{"12", "1/12", "ch1/cc12"},
                                     {"3/45", "3/45", "ch3/cc45"},
                                     {"", "1/0", "ch1/cc0"},
                                     {"1/2/3", "", ""},
                                     {"a", "", ""},
                                     {"3/x", "", ""},
                                     {"200", "", ""},
                                     {"17/1", "", ""},
                                     {"99999999999", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData({}, 2)));
        frame(*page);
        ofxDatGuiTextInput* add = page->getPanel()->getTextInput("add");
        typeInto(add, c.text);
        // The input is cleared after each entry, accepted or refused, and learning is left off
        // either way.
        EXPECT_EQ(add->getText(), "");
        EXPECT_FALSE(page->parameterLearn);
        if (c.learned.empty()) {
            EXPECT_TRUE(page->map.parameterTable.empty());
            EXPECT_TRUE(page->getPanel()->sliderRects.empty());
            continue;
        }
        // The table holds only the new name, at 0, and every point gets that name at 0 too.
        EXPECT_EQ(page->map.parameterTable, (std::map<std::string, float>{{c.learned, 0}}));
        for (const Point& p : page->map.points)
            EXPECT_EQ(p.getParameter(c.learned), 0);
        ofxDatGuiSlider* slider = page->getPanel()->getSlider(c.learned);
        ASSERT_NE(slider, nullptr);
        // The slider's label spells the name out as "ch<channel>/cc<number>".
        EXPECT_EQ(slider->getLabel(), c.label);
    }
}

// Learning through the input needs a selected point; with the selection cleared the table stays
// empty.
TEST(NNIPage, TheAddInputLearnsNothingWithoutASelectedPoint) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({}, 2)));
    page->map.selected = -1;
    frame(*page);
    typeInto(page->getPanel()->getTextInput("add"), "12");
    EXPECT_TRUE(page->map.parameterTable.empty());
}

// The "x" and "y" sliders each move one coordinate of the cursor and select themselves as the
// control, the mouse over the square sets both, and control learn makes a slider select itself
// without moving the cursor.
TEST(NNIPage, EachCursorSliderMovesItsOwnCoordinateOfANewPageAndTheMouseBoth) {
    auto page = makePage();
    frame(*page);
    ofxDatGuiSlider* x = page->getPanel()->getSlider("x");
    ofxDatGuiSlider* y = page->getPanel()->getSlider("y");
    x->setValue(0.3, true);
    EXPECT_EQ(page->map.getCursor(), glm::vec2(0.3f, 0.5f));
    EXPECT_EQ(page->selectedControl, "slider/x");
    x->setValue(0, true);  // the edge: just inside it
    // A slider at 0 puts the cursor at edgeInset rather than exactly on the border.
    EXPECT_EQ(page->map.getCursor(), glm::vec2(NNI::edgeInset, 0.5f));

    // Mouse Control on: the pointer over the square sets both coordinates.
    glm::ivec2 at = pixel({0.5f, 0.25f});
    // Mouse control is on for a new page, so hovering alone moves the cursor; the 0.01 tolerance
    // covers rounding to a pixel of the 220-wide square.
    page->mouseMoved(at.x, at.y);
    EXPECT_TRUE(page->isMouseInside());
    glm::vec2 c = page->map.getCursor();
    EXPECT_NEAR(c.x, 0.5f, 0.01f);
    EXPECT_NEAR(c.y, 0.25f, 0.01f);

    // Only y changes: x keeps the value the mouse set.
    y->setValue(0.75, true);
    EXPECT_EQ(page->selectedControl, "slider/y");
    EXPECT_NEAR(page->map.getCursor().x, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(page->map.getCursor().y, 0.75f);

    // With MIDI learn on the slider only picks itself.
    page->controlLearn = true;
    // With control learn on, moving x only marks it selected; the cursor keeps its x.
    x->setValue(0.9, true);
    EXPECT_NEAR(page->map.getCursor().x, 0.5f, 0.01f);
    EXPECT_EQ(page->selectedControl, "slider/x");
}

// Four points at the quarters: "1/1" is 0 on the left two and 1 on the right
// two, "1/2" 0 on the top two and 1 on the bottom two. Near an edge the
// cursor's cell lies within the two points beside it, so the edge's value of
// the parameter across it is exactly 0 or 1. "x" and "y" are mapped to the
// MIDI sources 1/1 and 1/2.
ofJson quarterPoints() {
    // Point i sits at column i % 2 and row i / 2: point 0 at (0.25, 0.25) holds 0 and 0, point 1
    // at (0.75, 0.25) holds 1 and 0, point 2 at (0.25, 0.75) holds 0 and 1, point 3 at (0.75,
    // 0.75) holds 1 and 1. The data marks the page active so moves send values.
    ofJson data = {{"active", true}, {"parameters", {"1/1", "1/2"}}, {"points", ofJson::array()}};
    for (int i = 0; i < 4; ++i) {
        const int right = i % 2, bottom = i / 2;
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.25 + 0.5 * right}, {"y", 0.25 + 0.5 * bottom}}},
                                  {"parameters", {{"1/1", right}, {"1/2", bottom}}}});
    }
    // Maps the cursor sliders to the control sources "1/1" and "1/2", which the MIDI branch of the
    // test drives.
    data["midi"] = ofJson::array(
        {{{"name", "slider/x"}, {"value", "1/1"}}, {{"name", "slider/y"}, {"value", "1/2"}}});
    return data;
}

TEST(NNIPage, AFreshCursorTakesOneCoordinateAtATimeAndReachesTheEdgesValues) {
    // Each step sends one coordinate, as a controller does; the values are
    // those of the two parameters, a range where the value is a blend.
    struct Range {
        float lo, hi;
    };
    struct Step {
        const char* axis;
        float value;
        glm::vec2 cursor;
        Range across, down;
    };
    // The edge position a cursor coordinate of 0 or 1 lands on.
    const float in = NNI::edgeInset;
    // Used while the cursor's y is still at its starting 0.5, where both rows weigh about evenly.
    const Range half = {0.49f, 0.51f};
    // Each step sets one axis; the other keeps the value from the previous step, so the first
    // step's y is still 0.5 and the last two steps reach the corners.
    const Step steps[] = {{"x", 0.25f, {0.25f, 0.5f}, {0.02f, 0.45f}, half},
                          {"y", 0.6f, {0.25f, 0.6f}, {0.02f, 0.45f}, {0.55f, 0.95f}},
                          {"x", 0, {in, 0.6f}, {0, 0.001f}, {0.55f, 0.95f}},
                          {"x", 1, {1 - in, 0.6f}, {0.999f, 1}, {0.55f, 0.95f}},
                          {"y", 0, {1 - in, in}, {0.999f, 1}, {0, 0.001f}},
                          {"y", 1, {1 - in, 1 - in}, {0.999f, 1}, {0.999f, 1}}};
    // Through control addresses ("control/x" from OSC, Noise or Gesture) and
    // through a control change mapped to the slider, CC 0 and 127 giving 0
    // and 1.
    for (const bool midi : {false, true}) {
        SCOPED_TRACE(midi ? "mapped MIDI" : "control address");
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(quarterPoints()));
        frame(*page);
        // Clears what the load queued, so each step counts only what its own move sent.
        page->clearQueues();
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.axis) + " " + std::to_string(s.value));
            const bool x = s.axis[0] == 'x';
            if (midi)
                page->midiInput("keys", 1, x ? 1 : 2, std::round(s.value * 127) / 127);
            else
                page->setControl(std::string("control/") + s.axis, s.value);
            // The control moves the cursor at once; the frame that follows is what sends the
            // values.
            EXPECT_EQ(page->map.getCursor(), s.cursor);
            frame(*page);
            const std::vector<ValueMessage> out = page->valueQueueView();
            // Both parameters are sent after each move, in name order, "1/1" first.
            ASSERT_EQ(out.size(), 2u) << "the move sends both values";
            EXPECT_EQ(out[0].name, "1/1");
            EXPECT_GE(out[0].value, s.across.lo);
            EXPECT_LE(out[0].value, s.across.hi);
            EXPECT_GE(out[1].value, s.down.lo);
            EXPECT_LE(out[1].value, s.down.hi);
            page->clearQueues();
        }
    }
}

// Loads three points at a held clock, so the first point is selected at exactly 5000 ms, and
// checks both the panel and the two queues.
TEST(NNIPage, LoadingThreePointsSelectsTheFirstAndQueuesItsValues) {
    HeldClock clock(5000);
    auto page = makePage();
    ofJson data = pageData({"1/7", "2/8"}, 3);
    data["points"][0]["parameters"] = {{"1/7", 0.123456}, {"2/8", 0.5}};
    ASSERT_TRUE(page->loadJson(data));

    EXPECT_EQ(page->map.points.size(), 3u);
    EXPECT_EQ(page->map.selected, 0);
    EXPECT_EQ(page->map.selectTime, 5000);
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 0");
    ofxDatGuiSlider* s17 = page->getPanel()->getSlider("1/7");
    ASSERT_NE(s17, nullptr);
    EXPECT_EQ(s17->getLabel(), "ch1/cc7");
    EXPECT_EQ(page->getPanel()->getSlider("2/8")->getLabel(), "ch2/cc8");
    // The slider shows 0.123456 as 0.12, while the queues below carry the unrounded value.
    EXPECT_DOUBLE_EQ(s17->getValue(), 0.12);
    EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("2/8")->getValue(), 0.5);

    const std::vector<ValueMessage> expected = {{"1/7", 0.123456f}, {"2/8", 0.5f}};
    // The value queue and the edit queue hold the same two messages.
    for (const auto& queue : {page->valueQueueView(), page->editQueueView()}) {
        ASSERT_EQ(queue.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(queue[i].name, expected[i].name);
            EXPECT_FLOAT_EQ(queue[i].value, expected[i].value);
        }
    }
    // The table gets every listed name at 0, not the selected point's values.
    EXPECT_EQ(page->map.parameterTable, (std::map<std::string, float>{{"1/7", 0}, {"2/8", 0}}));
}

// Reloads replace the parameter sliders; the page's picked point survives while its index still
// exists, as index 1 does among two points, and is dropped when it does not, as among one point.
TEST(NNIPage, LoadingReplacesTheParameterSlidersAndKeepsAPickThatStillNamesAPoint) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/1", "1/2", "1/3"}, 3)));
    page->selectedPoint = 1;
    ASSERT_TRUE(page->loadJson(pageData({"4/4", "4/4"}, 2)));
    EXPECT_EQ(page->getPanel()->getSlider("1/1"), nullptr);
    EXPECT_EQ(page->getPanel()->sliderRects.size(), 1u);  // a name listed twice is one
    EXPECT_EQ(page->selectedPoint, 1);
    ASSERT_TRUE(page->loadJson(pageData({"4/4"}, 1)));
    EXPECT_EQ(page->selectedPoint, -1);
    // An empty object loads and clears every point and the map's selection.
    ASSERT_TRUE(page->loadJson(ofJson::object()));
    EXPECT_TRUE(page->map.points.empty());
    EXPECT_EQ(page->map.selected, -1);
}

// The held counts after the first load and frame are the baseline; twenty further loads must
// return to exactly those counts.
TEST(NNIPage, ReloadingFreesTheSlidersAndSortItemsTakenOut) {
    // A long performance reloads the page again and again: what a load
    // takes out of the panels must not stay held until the page goes.
    auto page = makePage();
    ofJson data = pageData({"1/1", "1/2", "1/3", "1/4", "1/5"}, 4);
    data["features"] = {"f", "g"};
    data["selected"] = {"f", "g"};
    for (int i = 0; i < 4; ++i)
        data["points"][i]["features"] = {{"f", i}, {"g", 3 - i}};
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    const std::size_t panelHeld = page->getPanel()->getHeldCount();
    const std::size_t sortHeld = page->getSortPanel()->getHeldCount();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(page->loadJson(data));
        frame(*page);
    }
    EXPECT_EQ(page->getPanel()->getHeldCount(), panelHeld);
    EXPECT_EQ(page->getSortPanel()->getHeldCount(), sortHeld);

    // A parameter removed with the right button frees its slider too.
    page->map.active = true;
    const ofRectangle r = page->getPanel()->sliderRects.at("1/3");
    // Button 2 is the right button; with the map active a release on a parameter slider removes
    // that parameter.
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
    frame(*page);
    EXPECT_EQ(page->getPanel()->getSlider("1/3"), nullptr);
    // Its slider and its "Lock" toggle.
    EXPECT_EQ(page->getPanel()->getHeldCount(), panelHeld - 2);
}

// Loads data with every optional part filled, saves it, and checks that a fresh page loading the
// save writes it back identically.
TEST(NNIPage, SavedPageDataLoadsIntoAFreshPageAndSavesTheSame) {
    auto page = makePage();
    ofJson data = pageData({"1/7", "2/8"}, 3);
    data["active"] = true;
    data["features"] = {"f1", "f2"};
    data["selected"] = {"f1", "f2"};
    for (int i = 0; i < 3; ++i)
        data["points"][i]["features"] = {{"f1", i}, {"f2", 3 - i}};
    data["midi"] = {{{"name", "slider/x"}, {"value", "2/10"}},
                    {{"name", "toggle/active"}, {"value", "1/1"}}};
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_TRUE(page->map.active);
    EXPECT_TRUE(page->getPanel()->getToggle("active")->getChecked());
    // A mapped slider shows its source after its name.
    EXPECT_EQ(page->getPanel()->getSlider("x")->getShownLabel(), "x (ch2/cc10)");
    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["selected"], (ofJson{"f1", "f2"}));
    EXPECT_EQ(saved["points"][2]["id"], 2);
    EXPECT_EQ(saved["midi"].size(), 2u);

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    // Compared as indented text, so any difference shows key by key in the failure message.
    EXPECT_EQ(fresh->saveJson().dump(4), saved.dump(4));

    // An empty page writes only "active" and "selected".
    EXPECT_EQ(makePage()->saveJson(), (ofJson{{"active", false}, {"selected", {"", ""}}}));
}

TEST(NNIPage, MalformedPageDataIsRefusedWholeAndLeavesThePageAsItWas) {
    // Wraps one point into otherwise good data with the single parameter "1/7", so each case below
    // breaks exactly one thing.
    auto withPoint = [](const ofJson& point) {
        ofJson d = pageData({"1/7"}, 0);
        d["points"].push_back(point);
        return d;
    };
    // A point that loads on its own; cases copy its parts and change one.
    const ofJson good = {{"pos", {{"x", 0.5}, {"y", 0.5}}}, {"parameters", {{"1/7", 0.5}}}};
    // Valid feature data except that it lacks "selected"; the cases below build from it.
    ofJson features = pageData({"1/7"}, 1);
    features["features"] = {"f"};
    features["points"][0]["features"] = {{"f", 1}};
    struct Case {
        const char* what;
        ofJson data;
    };
    // Each case names the one fault its data holds.
    std::vector<Case> cases = {
        {"null", nullptr},
        {"an array", ofJson::array()},
        {"active 1", {{"active", 1}}},
        {"parameters a string", {{"parameters", "1/7"}}},
        {"a parameter name a number", {{"parameters", {1}}}},
        {"points an object", {{"points", ofJson::object()}}},
        {"a point not an object", withPoint(3)},
        {"a point without pos", withPoint({{"parameters", {{"1/7", 0.5}}}})},
        {"pos x a string",
         withPoint({{"pos", {{"x", "0.5"}, {"y", 0.5}}}, {"parameters", {{"1/7", 0.5}}}})},
        {"a listed parameter missing",
         withPoint({{"pos", good["pos"]}, {"parameters", {{"1/8", 0.5}}}})},
        {"a parameter beyond a float",
         withPoint({{"pos", good["pos"]}, {"parameters", {{"1/7", 1e300}}}})},
        {"features without selected",
         [&] {
             // Kept as is: without "selected" the feature data must be refused.
             ofJson d = features;
             return d;
         }()},
        {"selected of one name",
         [&] {
             ofJson d = features;
             d["selected"] = {"f"};
             return d;
         }()},
        {"selected not strings",
         [&] {
             ofJson d = features;
             d["selected"] = {1, 2};
             return d;
         }()},
        {"a feature name not a string",
         [&] {
             ofJson d = features;
             d["features"] = {1};
             // Two empty names are given so only the feature name's type is at fault.
             d["selected"] = {"", ""};
             return d;
         }()},
        {"a point lacking a feature",
         [&] {
             ofJson d = features;
             // The axis names are valid, so only the point's missing features fail.
             d["selected"] = {"f", "f"};
             d["points"][0].erase("features");
             return d;
         }()},
        {"midi not an array",
         [&] {
             ofJson d = withPoint(good);
             d["midi"] = "x";
             return d;
         }()},
        {"a midi value without a slash",
         [&] {
             ofJson d = withPoint(good);
             d["midi"] = {{{"name", "slider/x"}, {"value", "17"}}};
             return d;
         }()},
        {"locked an array",
         [&] {
             ofJson d = withPoint(good);
             d["locked"] = {"1/7"};
             return d;
         }()},
        {"a locked value a string",
         [&] {
             ofJson d = withPoint(good);
             d["locked"] = {{"1/7", "0.5"}};
             return d;
         }()},
        {"excluded a number",
         [&] {
             ofJson point = good;
             point["excluded"] = 1;
             return withPoint(point);
         }()},
        {"a glide time a string",
         [&] {
             ofJson d = withPoint(good);
             d["glide time"] = "100";
             return d;
         }()},
        {"an unknown glide curve",
         [&] {
             ofJson d = withPoint(good);
             d["glide curve"] = "cubic";
             return d;
         }()},
    };
    // Every case starts from a page holding "2/2" and three points; a refused load must return
    // false and leave the saved data, that slider and an empty value queue behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData({"2/2"}, 3)));
        // Emptied first, so any value found afterwards could only come from the refused load.
        page->clearQueues();
        const ofJson before = page->saveJson();
        EXPECT_FALSE(page->loadJson(c.data));
        EXPECT_EQ(page->saveJson(), before);
        EXPECT_NE(page->getPanel()->getSlider("2/2"), nullptr);
        EXPECT_TRUE(page->valueQueueView().empty());
    }
}

// Data holding an "error" key is accepted and changes nothing, whatever the key's value, and other
// keys beside it, such as an empty "points", are not read either.
TEST(NNIPage, PageDataHoldingErrorIsIgnoredWhole) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"2/2"}, 3)));
    const ofJson before = page->saveJson();
    for (const ofJson& error : {ofJson{{"error", "too few points"}}, ofJson{{"error", nullptr}},
                                ofJson{{"error", 1}, {"points", ofJson::array()}}}) {
        EXPECT_TRUE(page->loadJson(error));
        EXPECT_EQ(page->saveJson(), before);
    }
}

// Features named with exactly one slash are left out of the axis dropdowns; names with none or two
// slashes are offered, followed by "select cc".
TEST(NNIPage, FeaturesWithExactlyOneSlashAreNotOfferedForTheAxes) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 3);
    data["features"] = {"1/2", "a/b/c", "loud"};
    data["selected"] = {"a/b/c", "loud"};
    for (int i = 0; i < 3; ++i)
        data["points"][i]["features"] = {{"1/2", 0}, {"a/b/c", i}, {"loud", 2 * (2 - i)}};
    ASSERT_TRUE(page->loadJson(data));
    PagePanel& sort = *page->getSortPanel();
    ofxDatGuiDropdown* x = sort.getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> options;
    for (int i = 0; i < x->size(); ++i)
        options.push_back(x->getChildAt(i)->getLabel());
    EXPECT_EQ(options, (std::vector<std::string>{"a/b/c", "loud", "select cc"}));
    EXPECT_EQ(x->getLabel(), "x:a/b/c");
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:loud");
    ASSERT_NE(sort.getButton("closeSortGui"), nullptr);
    EXPECT_EQ(sort.getButton("closeSortGui")->getLabel(), "Close");
    // Placed by the two features, normalised.
    EXPECT_EQ(page->map.points[0].position, glm::vec2(0, 1));
    EXPECT_EQ(page->map.points[2].position, glm::vec2(1, 0));

    // Data without "features" keeps the names and axes but not the items.
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    EXPECT_EQ(page->map.featureNames.size(), 3u);
    EXPECT_EQ(page->map.getAxes().first, "a/b/c");
    EXPECT_EQ(sort.getDropdown("sort-x"), nullptr);
    EXPECT_EQ(sort.getDropdown("sort-y"), nullptr);
    EXPECT_EQ(sort.getButton("closeSortGui"), nullptr);
    EXPECT_EQ(page->map.points[0].position, glm::vec2(0.2f, 0.5f));
}

// Choosing "select cc" on an axis arms or disarms it; an armed axis is then set by the next left
// release on a parameter slider.
TEST(NNIPage, SelectCcArmsAnAxisThatTheNextReleaseOnAParameterSliderArranges) {
    auto page = makePage();
    ofJson data = pageData({"1/7", "1/8"}, 3);
    data["features"] = {"f"};
    data["selected"] = {"f", "f"};
    for (int i = 0; i < 3; ++i) {
        data["points"][i]["features"] = {{"f", i}};
        // "1/8" falls from 0.9 through 0.5 to 0.1 across the points, so point 0 has the largest
        // value and point 2 the smallest.
        data["points"][i]["parameters"]["1/8"] = 0.9 - 0.4 * i;
    }
    ASSERT_TRUE(page->loadJson(data));
    page->showSortGui = true;
    frame(*page);
    PagePanel& sort = *page->getSortPanel();
    // Opens a dropdown and picks one of its options, with a frame after each click so the opened
    // list is laid out before it is clicked.
    auto choose = [&](const char* dropdown, int option) {
        ofxDatGuiDropdown* d = sort.getDropdown(dropdown);
        click(d);
        frame(*page);
        click(d->getChildAt(option));
        frame(*page);
    };
    const int selectCc = 1;  // "f", then "select cc"
    // A second choice of "select cc" on the same axis disarms it again.
    choose("sort-x", selectCc);
    EXPECT_TRUE(page->pickAxisX);
    choose("sort-x", selectCc);
    EXPECT_FALSE(page->pickAxisX);
    choose("sort-x", selectCc);
    choose("sort-y", selectCc);
    EXPECT_TRUE(page->pickAxisX && page->pickAxisY);
    // Choosing a feature on one axis disarms both and sets that axis's label.
    choose("sort-y", 0);
    EXPECT_FALSE(page->pickAxisX || page->pickAxisY);
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:f");

    // Armed for x: a left release on the slider "1/8" places x by it.
    choose("sort-x", selectCc);
    // The sort panel is hidden so the release below reaches the main panel's slider.
    page->showSortGui = false;
    frame(*page);
    const ofRectangle r = page->getPanel()->sliderRects.at("1/8");
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 0);
    EXPECT_FALSE(page->pickAxisX);
    EXPECT_EQ(sort.getDropdown("sort-x")->getLabel(), "x:1/8");
    // Placed by "1/8" and normalised: point 0 with 0.9 goes to x 1 and point 2 with 0.1 to x 0.
    EXPECT_FLOAT_EQ(page->map.points[0].position.x, 1);
    EXPECT_FLOAT_EQ(page->map.points[2].position.x, 0);

    // A release on the map leaves the pick armed; one on the panel off the
    // sliders only disarms.
    page->pickAxisY = true;
    // (5, 200) lies inside the square, which spans x 0 to 220 and y 10 to 230.
    page->mouseReleased(5, 200, 0);
    EXPECT_TRUE(page->pickAxisY);
    ofxDatGuiLabel* label = page->getPanel()->getLabel("Parameters");
    page->mouseReleased(label->getX() + 5, label->getY() + 5, 0);
    EXPECT_FALSE(page->pickAxisY);
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:f");
}

TEST(NNIPage, ADoubleClickAddsAPointAndPicksItAtOnce) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 1)));
    page->map.parameterTable["1/7"] = 0.25f;
    page->clearQueues();
    glm::ivec2 at = pixel({0.8f, 0.2f});
    // The last argument marks a double click; (0.8, 0.2) is far from both loaded points, so a new
    // point is added with the table's values.
    page->mousePressed(at.x, at.y, 0, true);
    ASSERT_EQ(page->map.points.size(), 2u);
    EXPECT_EQ(page->selectedPoint, 1);
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(page->map.points[1].parameters, page->map.parameterTable);
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 1");
    EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("1/7")->getValue(), 0.25);
    // The new point's one parameter is sent at once.
    ASSERT_EQ(page->valueQueueView().size(), 1u);

    // A press far from every point drops the pick but not the map's selection.
    page->mousePressed(pixel({0.5f, 0.9f}).x, pixel({0.5f, 0.9f}).y, 0, false);
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->map.selected, 1);
}

// A left press on a point picks it and a drag moves it; with the map active, dragging and adding
// by double click both do nothing.
TEST(NNIPage, DraggingMovesThePickedPointOnlyWhileTheMapIsInactive) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));  // at (0.2, 0.5), (0.45, 0.5)
    glm::ivec2 at = pixel({0.45f, 0.5f});
    page->mousePressed(at.x, at.y, 0, false);
    ASSERT_EQ(page->selectedPoint, 1);
    glm::ivec2 to = pixel({0.7f, 0.3f});
    page->mouseDragged(to.x, to.y, 0);
    EXPECT_NEAR(page->map.points[1].position.x, 0.7f, 0.01f);
    EXPECT_NEAR(page->map.points[1].position.y, 0.3f, 0.01f);

    page->map.active = true;
    page->mouseDragged(pixel({0.1f, 0.1f}).x, pixel({0.1f, 0.1f}).y, 0);
    EXPECT_NEAR(page->map.points[1].position.x, 0.7f, 0.01f);
    page->mousePressed(pixel({0.2f, 0.5f}).x, pixel({0.2f, 0.5f}).y, 0, true);
    EXPECT_EQ(page->map.points.size(), 2u);
}

// A right release inside the square removes whichever point is nearest, however far away; on an
// empty map it only leaves the pick at -1.
TEST(NNIPage, ARightClickInTheSquareRemovesTheNearestPointHoweverFar) {
    auto page = makePage();
    page->mouseReleased(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 2);
    EXPECT_EQ(page->selectedPoint, -1);

    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 3)));  // x 0.2, 0.45, 0.7
    page->selectedPoint = 0;
    page->clearQueues();
    // From (0.1, 0.95) point 0 at (0.2, 0.5) lies about 0.46 away and point 1 at (0.45, 0.5) about
    // 0.57, so point 0 is removed and the one at 0.45 moves to index 0.
    page->mouseReleased(pixel({0.1f, 0.95f}).x, pixel({0.1f, 0.95f}).y, 2);
    ASSERT_EQ(page->map.points.size(), 2u);
    EXPECT_FLOAT_EQ(page->map.points[0].position.x, 0.45f);
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(page->map.selectTime, 0);
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 1");
    EXPECT_EQ(page->valueQueueView().size(), 1u);

    // (10, 20) is inside the square; two releases remove the two points left.
    page->mouseReleased(10, 20, 2);
    page->mouseReleased(10, 20, 2);
    EXPECT_TRUE(page->map.points.empty());
    EXPECT_EQ(page->map.selected, -1);
}

// With the map active, a right release on a parameter slider removes the parameter from the table,
// from every point and from the panel, and leaves the points themselves in place.
TEST(NNIPage, ARightClickOnAParameterSliderWhileActiveRemovesTheParameter) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7", "1/8"}, 2)));
    page->map.active = true;
    frame(*page);
    const ofRectangle r = page->getPanel()->sliderRects.at("1/7");
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
    EXPECT_EQ(page->map.parameterTable.count("1/7"), 0u);
    for (const Point& p : page->map.points)
        EXPECT_FALSE(p.hasParameter("1/7"));
    EXPECT_EQ(page->getPanel()->getSlider("1/7"), nullptr);
    EXPECT_EQ(page->map.points.size(), 2u);
    // The slider below moved up into the freed row.
    EXPECT_LT(page->getPanel()->getSlider("1/8")->getY(), int(r.y) + 1);
}

// A parameter slider always sets the table and queues both a value and an edit; only with a point
// selected does it also write that point.
TEST(NNIPage, AParameterSliderSetsTheTableAndTheSelectedPointAndQueuesTheEdit) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    page->map.selected = -1;
    page->clearQueues();
    ofxDatGuiSlider* slider = page->getPanel()->getSlider("1/7");
    slider->setValue(0.75, true);
    EXPECT_FLOAT_EQ(page->map.parameterTable.at("1/7"), 0.75f);
    // Point 0 keeps the 0.1 pageData gave it.
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/7"), 0.1f);
    ASSERT_EQ(page->editQueueView().size(), 1u);
    ASSERT_EQ(page->valueQueueView().size(), 1u);
    EXPECT_FLOAT_EQ(page->valueQueueView()[0].value, 0.75f);

    // Now point 1 is written and point 0 still is not.
    page->map.selected = 1;
    slider->setValue(0.5, true);
    EXPECT_FLOAT_EQ(page->map.points[1].getParameter("1/7"), 0.5f);
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/7"), 0.1f);
}

// "Random values" changes nothing without a picked point; with one, each of its parameters gets a
// value in [0, 1], queued as an edit and written to the point.
TEST(NNIPage, RandomGivesThePickedPointsParametersNewValuesOnlyWhenOneIsPicked) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7", "1/8"}, 2)));
    frame(*page);
    page->clearQueues();
    ofxDatGuiButton* random = page->getPanel()->getButton("randomParameters");
    click(random);
    EXPECT_TRUE(page->editQueueView().empty());

    page->selectedPoint = 0;
    // Both the page's pick and the map's selection are set, as picking a point with the mouse
    // would.
    page->map.selected = 0;
    // A slider reports only a change of its shown value, and a draw may land
    // on the value a slider already shows: a fixed seed keeps the draws apart
    // from the sliders' values.
    ofSeedRandom(5);
    click(random);
    std::vector<ValueMessage> edits = page->editQueueView();
    ASSERT_EQ(edits.size(), 2u);
    for (const ValueMessage& m : edits) {
        EXPECT_GE(m.value, 0);
        EXPECT_LE(m.value, 1);
        EXPECT_FLOAT_EQ(page->map.points[0].getParameter(m.name), m.value);
    }
}

// Turning either learn toggle on turns the other off, and while a learn is on, clicking "active"
// makes it the selected control and leaves its tick off.
TEST(NNIPage, TheLearnTogglesExcludeEachOtherAndActiveIsPickedWhileLearning) {
    auto page = makePage();
    frame(*page);
    click(page->controlFolder);
    frame(*page);
    PagePanel& panel = *page->getPanel();
    click(panel.getToggle("parameterLearn"));
    EXPECT_TRUE(page->parameterLearn);
    click(panel.getToggle("controlLearn"));
    EXPECT_TRUE(page->controlLearn);
    EXPECT_FALSE(page->parameterLearn);
    EXPECT_FALSE(panel.getToggle("parameterLearn")->getChecked());

    click(panel.getToggle("active"));
    EXPECT_EQ(page->selectedControl, "toggle/active");
    EXPECT_FALSE(panel.getToggle("active")->getChecked());
    EXPECT_TRUE(page->map.active);

    click(panel.getToggle("parameterLearn"));
    EXPECT_FALSE(page->controlLearn);
    click(panel.getToggle("active"));  // ticks it: the map was on, the toggle off
    EXPECT_TRUE(page->map.active);
    EXPECT_FALSE(page->parameterLearn);
    EXPECT_FALSE(panel.getToggle("parameterLearn")->getChecked());
}

// An active map sends its interpolated values only when they change: nothing at rest, and nothing
// once the map is inactive.
TEST(NNIPage, AnActiveMapSendsTheInterpolatedValuesWhenTheyChange) {
    auto page = makePage();
    ofJson data = pageData({"1/7"}, 2);  // at x 0.2 and 0.45
    data["points"][0]["parameters"]["1/7"] = 0;
    data["points"][1]["parameters"]["1/7"] = 1;
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    // Sets only x; y stays at the starting 0.5.
    page->setControl("control/x", 0.3f);
    EXPECT_EQ(page->map.getCursor(), glm::vec2(0.3f, 0.5f));
    frame(*page);
    page->clearQueues();
    frame(*page);
    EXPECT_TRUE(page->valueQueueView().empty());  // at rest

    // Moves the mouse to p, runs one frame and returns the one value sent, or -1 when none was
    // sent.
    auto valueAt = [&](glm::vec2 p) {
        page->mouseMoved(pixel(p).x, pixel(p).y);
        page->clearQueues();
        frame(*page);
        std::vector<ValueMessage> out = page->valueQueueView();
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? -1.0f : out[0].value;
    };
    // Point 0 at x 0.2 holds 0 and point 1 at 0.45 holds 1, so 0.25 gives below one half and 0.42
    // above.
    EXPECT_LT(valueAt({0.25f, 0.5f}), 0.5f);
    EXPECT_GT(valueAt({0.42f, 0.5f}), 0.5f);
    page->map.active = false;
    page->mouseMoved(pixel({0.25f, 0.5f}).x, pixel({0.25f, 0.5f}).y);
    page->clearQueues();
    frame(*page);
    EXPECT_TRUE(page->valueQueueView().empty());
}

// "Randomize" switches the map's drift between 1 and 0, "Generate" adds a point, and the sort
// panel's "Close" hides that panel and unticks its toggle.
TEST(NNIPage, TheArrangeItemsDriftTheMapGenerateAPointAndCloseTheSortPanel) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 2)));
    openArrange(*page);
    PagePanel& panel = *page->getPanel();
    click(panel.getToggle("randomize"));
    EXPECT_EQ(page->map.driftSpeed, 1.0f);
    click(panel.getToggle("randomize"));
    EXPECT_EQ(page->map.driftSpeed, 0.0f);

    click(panel.getButton("generate"));
    ASSERT_EQ(page->map.points.size(), 3u);
    // The generated point stands at the mean of the two x positions: (0.2 + 0.45) / 2 = 0.325.
    EXPECT_FLOAT_EQ(page->map.points[2].position.x, (0.2f + 0.45f) / 2);

    click(panel.getToggle("showSortGui"));
    EXPECT_TRUE(page->showSortGui);
    ofJson data = pageData({"1/7"}, 1);
    data["features"] = {"f"};
    data["selected"] = {"f", "f"};
    data["points"][0]["features"] = {{"f", 1}};
    // Loading feature data gives the sort panel its "Close" button.
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    click(page->getSortPanel()->getButton("closeSortGui"));
    EXPECT_FALSE(page->showSortGui);
    EXPECT_FALSE(panel.getToggle("showSortGui")->getChecked());
}

// Both parameters run 0 to 1 between the two points; the one locked keeps its value while the
// other follows the cursor.
TEST(NNIPage, ALockedParameterStaysWhileTheCursorMovesAndItsSliderStillSetsIt) {
    auto page = makePage();
    ofJson data = pageData({"1/7", "2/8"}, 2);  // at x 0.2 and 0.45
    data["points"][0]["parameters"] = {{"1/7", 0}, {"2/8", 0}};
    data["points"][1]["parameters"] = {{"1/7", 1}, {"2/8", 1}};
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    page->setControl("control/x", 0.3f);
    frame(*page);
    // output[1] is "2/8", the second name in order; its value at x 0.3 is the one to be held.
    const float held = page->map.output[1].value;
    ASSERT_EQ(page->map.output[1].name, "2/8");
    ofxDatGuiToggle* lock = page->getPanel()->getToggle("lock/2/8");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getLabel(), "Lock ch2/cc8");
    lock->setChecked(true, true);
    EXPECT_TRUE(page->map.isLocked("2/8"));

    // The other parameter follows the cursor; the locked one never moves.
    std::set<float> seen17;
    for (float x : {0.22f, 0.3f, 0.38f, 0.44f, 0.25f}) {
        SCOPED_TRACE(x);
        page->mouseMoved(pixel({x, 0.5f}).x, pixel({x, 0.5f}).y);
        page->clearQueues();
        frame(*page);
        for (const ValueMessage& m : page->valueQueueView()) {
            if (m.name == "2/8") {
                EXPECT_EQ(m.value, held);
            }
            if (m.name == "1/7") seen17.insert(m.value);
        }
        EXPECT_EQ(page->map.output[1].value, held);
    }
    // Five positions give at least four distinct values of "1/7", so the cursor did move the
    // unlocked parameter.
    EXPECT_GE(seen17.size(), 4u);

    // Showing a point leaves it where it stands.
    page->clearQueues();
    // Showing a point does not send the locked parameter, and its slider keeps the held value.
    page->showPoint(1, page->map.points[1]);
    for (const ValueMessage& m : page->valueQueueView())
        EXPECT_NE(m.name, "2/8");
    EXPECT_FLOAT_EQ(float(page->getPanel()->getSlider("2/8")->getValue()), held);

    // Its slider (and so its MIDI mapping) sets the value it stands at, not
    // the selected point's.
    page->map.selected = 0;
    page->getPanel()->getSlider("2/8")->setValue(0.8, true);
    frame(*page);
    EXPECT_FLOAT_EQ(page->map.output[1].value, 0.8f);
    EXPECT_EQ(page->map.points[0].getParameter("2/8"), 0.0f);

    // Given back, it follows the cursor again.
    page->setControl("lock/2/8", 0);
    EXPECT_FALSE(lock->getChecked());
    frame(*page);
    EXPECT_EQ(page->map.output[1].value, page->map.output[0].value);

    // A parameter learnt later has its toggle too.
    page->map.active = false;
    // A point is selected and the map inactive so learning can add a parameter; the control change
    // on channel 4, number 40 is learnt as "4/40" and gets its own lock toggle.
    page->map.select(0);
    page->parameterLearn = true;
    page->midiInput("port", 4, 40, 0.5f);
    page->parameterLearn = false;
    ASSERT_NE(page->getPanel()->getToggle("lock/4/40"), nullptr);
    EXPECT_EQ(page->getPanel()->getToggle("lock/4/40")->getLabel(), "Lock ch4/cc40");
}

// The "Exclude point" toggle sets the selected point's state and shows each shown point's; control
// addresses reach any point by index, and control learn can map the toggle.
TEST(NNIPage, ExcludePointActsOnTheSelectedPointAndShowsEachPointsState) {
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData({"1/7"}, 3)));
    ofxDatGuiToggle* exclude = page->getPanel()->getToggle("excludePoint");
    ASSERT_NE(exclude, nullptr);
    page->map.select(1);
    exclude->setChecked(true, true);
    EXPECT_TRUE(page->map.isExcluded(1));
    // Showing a point sets the toggle to that point's state without changing it.
    page->showPoint(0, page->map.points[0]);
    EXPECT_FALSE(exclude->getChecked());
    page->showPoint(1, page->map.points[1]);
    EXPECT_TRUE(exclude->getChecked());

    // Control addresses: exactly 1 excludes; a point that is not there is
    // passed over.
    page->setControl("point/2/exclude", 1);
    EXPECT_TRUE(page->map.isExcluded(2));
    page->setControl("point/2/exclude", 0.9f);
    EXPECT_FALSE(page->map.isExcluded(2));
    // Index 7 does not exist, so nothing changes.
    page->setControl("point/7/exclude", 1);
    EXPECT_EQ(page->map.points.size(), 3u);
    // The point stays where it is: "exclude" is no axis.
    EXPECT_EQ(page->map.points[2].getPosition(), glm::vec2(0.7f, 0.5f));

    // Without a selected point the toggle goes back.
    page->showPoint(0, page->map.points[0]);
    // With no point selected the toggle refuses to stay ticked.
    page->map.deselect();
    exclude->setChecked(true, true);
    EXPECT_FALSE(exclude->getChecked());

    // While control learn is on it is picked and goes back.
    page->map.select(0);
    page->controlLearn = true;
    exclude->setChecked(true, true);
    EXPECT_EQ(page->selectedControl, "toggle/excludePoint");
    EXPECT_FALSE(page->map.isExcluded(0));
    // The control change on channel 3, number 30 is learnt for the toggle while learn is on and
    // its 0 changes nothing; after learn its 1 excludes the selected point 0.
    page->midiInput("port", 3, 30, 0);
    page->controlLearn = false;
    page->midiInput("port", 3, 30, 1);
    EXPECT_TRUE(page->map.isExcluded(0));

    // One lock entry per parameter and one exclude entry per point, each with 1 or 0: point 1 from
    // the toggle, point 0 from MIDI, point 2 taken back in by 0.9.
    std::vector<ControlState> listed;
    page->listControls(listed);
    std::vector<std::string> addresses;
    for (const ControlState& state : listed)
        if (state.address.kind == ControlAddress::Kind::lock || state.address.name == "exclude")
            addresses.push_back(formatControlAddress(state.address) + "=" +
                                std::to_string(int(state.value)));
    EXPECT_EQ(addresses, (std::vector<std::string>{"lock/1/7=0", "point/0/exclude=1",
                                                   "point/1/exclude=1", "point/2/exclude=0"}));
}

// Locks, exclusions, glide time and glide curve are written only when set, come back whole in a
// fresh page, and leave again when restored data lacks them.
TEST(NNIPage, LocksExclusionsAndTheGlideAreSavedOnlyWhenSetAndComeBackWhole) {
    auto page = makePage();
    const ofJson plain = pageData({"1/7", "2/8"}, 3);
    ASSERT_TRUE(page->loadJson(plain));
    const ofJson before = page->saveJson();
    for (const char* key : {"locked", "glide time", "glide curve"})
        EXPECT_FALSE(before.contains(key)) << key;
    for (const ofJson& point : before["points"])
        EXPECT_FALSE(point.contains("excluded"));

    // The slider value is what the lock then holds and saves: 0.25.
    page->getPanel()->getSlider("2/8")->setValue(0.25, true);
    page->setParameterLocked("2/8", true);
    page->setPointExcluded(1, true);
    page->setGlideTime(120);
    page->setGlideCurve(GlideCurve::linear);
    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["locked"], (ofJson{{"2/8", 0.25f}}));
    EXPECT_EQ(saved["points"][1]["excluded"], true);
    EXPECT_FALSE(saved["points"][0].contains("excluded"));
    EXPECT_EQ(saved["glide time"], 120.0);
    EXPECT_EQ(saved["glide curve"], "linear");

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    EXPECT_EQ(fresh->saveJson().dump(), saved.dump());
    EXPECT_TRUE(fresh->getPanel()->getToggle("lock/2/8")->getChecked());
    EXPECT_FLOAT_EQ(float(fresh->getPanel()->getSlider("2/8")->getValue()), 0.25f);
    EXPECT_EQ(fresh->getPanel()->getSlider("glideTime")->getValue(), 120);
    EXPECT_TRUE(fresh->map.isExcluded(1));

    // As an undo puts the data back: what it leaves out goes.
    ASSERT_TRUE(fresh->restoreJson(before));
    EXPECT_EQ(fresh->saveJson().dump(), before.dump());
    EXPECT_FALSE(fresh->map.isLocked("2/8"));
    EXPECT_FALSE(fresh->getPanel()->getToggle("lock/2/8")->getChecked());
    EXPECT_EQ(fresh->getGlideSettings().timeMs, 0);

    // A removed parameter takes its lock and toggle with it; one locked
    // name that is no parameter is passed over.
    ofJson stray = plain;
    // A lock on "9/9", which is no parameter, is dropped on load and gets no toggle, while the
    // lock on "1/7" keeps its value.
    stray["locked"] = {{"9/9", 0.5}, {"1/7", 0.75}};
    ASSERT_TRUE(page->loadJson(stray));
    EXPECT_EQ(page->saveJson()["locked"], (ofJson{{"1/7", 0.75}}));
    EXPECT_EQ(page->getPanel()->getToggle("lock/9/9"), nullptr);
    page->map.active = true;
    frame(*page);
    const ofRectangle r = page->getPanel()->sliderRects.at("1/7");
    // Removing "1/7" with a right release takes its lock and toggle too, and with no lock left
    // "locked" is no longer saved.
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
    frame(*page);
    EXPECT_EQ(page->getPanel()->getToggle("lock/1/7"), nullptr);
    EXPECT_FALSE(page->saveJson().contains("locked"));
}
