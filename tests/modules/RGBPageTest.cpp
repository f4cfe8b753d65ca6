// The Draw page: its panel, handlers and mouse rules driven by synthetic
// input, PNG files chosen through the file dialog's test hook, damaged
// images, its page data saved and loaded, and "Analyze" with the installed
// analysis program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "LogCapture.h"
#include "PageTestHelpers.h"
#include "RGBPage.h"
#include "RGBTestSupport.h"
#include "TempFolder.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"
#include "ofMath.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

namespace fs = std::filesystem;

namespace {

// The value queue as it stood; then the queues are emptied, as a routing
// pass leaves them.
std::vector<ValueMessage> takeValues(Page& page) {
    // The queue is copied before it is cleared, so the caller keeps what was queued and the page
    // starts empty for the next step.
    std::vector<ValueMessage> queue = page.valueQueueView();
    page.clearQueues();
    return queue;
}

// Lifts protected members into public view, so tests can read and set the page's internal state
// directly.
class TestRGBPage : public RGBPage {
  public:
    using RGBPage::analysis;
    using RGBPage::arrangeFolder;
    using RGBPage::controlFolder;
    using RGBPage::controlLearn;
    using RGBPage::map;
    using RGBPage::parameterLearn;
    using RGBPage::pickAxisX;
    using RGBPage::pickAxisY;
    using RGBPage::selectedControl;
    using RGBPage::selectedPoint;
    using RGBPage::settingsFolder;
    using RGBPage::showSortGui;
};

// Fixes the elapsed time while it lives; the destructor removes the override so that later tests
// see the real clock.
struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// Answers every file dialog with the path (empty: cancelled) and keeps the
// requests.
class DialogAnswer {
  public:
    // The hook answers in place of any dialog and records each request; for an empty path it
    // returns the result as constructed, meaning cancelled, and otherwise it reports success with
    // the path and its file name.
    explicit DialogAnswer(std::string path) : path_(std::move(path)) {
        previous_ = ofSetFileDialogHook([this](const ofFileDialogRequest& request) {
            requests.push_back(request);
            ofFileDialogResult result;
            if (path_.empty()) return result;
            result.bSuccess = true;
            result.filePath = path_;
            result.fileName = fs::path(path_).filename().string();
            return result;
        });
    }
    // Puts back the hook that was installed before, so these answers do not leak into later tests.
    ~DialogAnswer() { ofSetFileDialogHook(previous_); }
    std::vector<ofFileDialogRequest> requests;

  private:
    std::string path_;
    ofFileDialogHook previous_;
};

void frame(TestRGBPage& page) {
    // The page is selected before update, so it runs this frame as the page being shown.
    page.setSelected(true);
    page.update();
}

// The test window is 320 x 240: with a panel column of 100 the square is
// 220 wide at (0, 10).
std::unique_ptr<TestRGBPage> makePage(int mapSize = 200) {
    auto page = std::make_unique<TestRGBPage>();
    // The map is mapSize square and the panel column is 100 wide.
    page->setup("draw/1", mapSize, mapSize, 100, ofTrueTypeFont(), 50);
    // The page starts unselected, and its panel is expected to be hidden until a frame selects it.
    page->setSelected(false);
    return page;
}

ofJson imageJson(const std::string& path, glm::vec2 pos, int w, int h,
                 const std::map<std::string, float>& parameters = {}) {
    ofJson j = {{"pos", {{"x", pos.x}, {"y", pos.y}}},
                {"width", w},
                {"height", h},
                {"trigger", false},
                {"image_path", path}};
    // The key is written only when there are parameters, so without them the point has no
    // "parameters" entry at all.
    if (!parameters.empty()) j["parameters"] = parameters;
    return j;
}

// Page data with n images of the file, in a row.
ofJson pageData(const std::string& path, int n) {
    ofJson data = {{"active", false}, {"radius", 0.01}, {"points", ofJson::array()}};
    // Image i sits at x 0.1 + 0.3 i and y 0.5, 20 x 20, with parameter "1/(i+1)" at 0.1 (i+1):
    // three images give x 0.1, 0.4 and 0.7, and 1/1 = 0.1, 1/2 = 0.2, 1/3 = 0.3.
    for (int i = 0; i < n; ++i)
        data["points"].push_back(imageJson(path, {0.1f + 0.3f * i, 0.5f}, 20, 20,
                                           {{"1/" + std::to_string(i + 1), 0.1f * (i + 1)}}));
    return data;
}

// A folder with a white PNG named photo.PNG, a copy named photo.jpg and a
// black one.
struct Images {
    Images() {
        // photo.PNG has an upper-case extension; photo.jpg holds the same PNG bytes under another
        // name, so only the name sets the two apart.
        writePng(folder / "photo.PNG", 40, 30, [](int, int) { return 255; });
        fs::copy_file(folder / "photo.PNG", folder / "photo.jpg");
        writePng(folder / "black.png", 20, 20, [](int, int) { return 0; });
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    TempFolder folder;
};

}  // namespace

TEST(RGBPage, SetUpAddsItsItemsAfterTheCommonOnesAndConfiguresTheMapAndRunner) {
    auto page = makePage();
    PagePanel& panel = *page->getPanel();
    // These are the page's own items, in order, after the items every page has.
    EXPECT_EQ(itemNames(panel.getItems()),
              (std::vector<std::string>{"Active|active", "Control|Control", "Arrange|Arrange",
                                        "Parameters|Parameters", "Settings|settings", "Glide|Glide",
                                        "Add|add", "Learn parameters|parameterLearn",
                                        "Random values|randomParameters"}));
    EXPECT_EQ(itemNames(page->settingsFolder->getItems()),
              (std::vector<std::string>{"Trigger|Trigger", "x|posX", "y|posY", "Width|Width",
                                        "Height|Height"}));
    EXPECT_EQ(itemNames(page->controlFolder->getItems()).back(), "Radius|Radius");
    // The Radius slider starts at the page's default radius of 0.01.
    EXPECT_DOUBLE_EQ(panel.getSlider("Radius")->getValue(), 0.01);
    EXPECT_FALSE(page->settingsFolder->getIsExpanded());
    EXPECT_EQ(page->settingsFolder->getStripeColor(), ofColor(255));
    for (ofxDatGuiComponent* item : {static_cast<ofxDatGuiComponent*>(page->settingsFolder),
                                     static_cast<ofxDatGuiComponent*>(panel.getTextInput("add"))}) {
        EXPECT_EQ(item->getBorderColor(), ofColor(240, 255)) << item->getName();
        EXPECT_EQ(item->getBorderWidth(), 0) << item->getName();
    }
    EXPECT_FALSE(panel.getVisible());

    // The page sends single values only, neither multi-values nor strings.
    EXPECT_TRUE(page->getSendsValues());
    EXPECT_FALSE(page->getSendsMultiValues());
    EXPECT_FALSE(page->getSendsStrings());
    EXPECT_TRUE(page->map.highlight);
    EXPECT_FALSE(page->map.active);
    EXPECT_FLOAT_EQ(page->map.radius, 0.01f);
    EXPECT_FLOAT_EQ(page->getRadius(), 0.01f);
    // One control, at the origin.
    EXPECT_EQ(page->map.getControls(), (std::vector<glm::vec2>{{0, 0}}));
    EXPECT_EQ(page->map.sizeLabel, "(200x200)");

    std::vector<std::string> args = page->analysis.getArguments();
    ASSERT_GE(args.size(), 8u);
    // Only the last eight arguments are checked; whatever comes before them is left open.
    EXPECT_EQ(std::vector<std::string>(args.end() - 8, args.end()),
              (std::vector<std::string>{"--iterations", "1000", "--learning_rate", "15",
                                        "--perplexity", "5", "--script", "1"}));
    EXPECT_EQ(fs::path(page->analysis.getInputFile()).filename(), "rgb.tmp");
}

TEST(RGBPage, ADoubleClickAddsAChosenPngWithItsCornerUnderThePointer) {
    Images images;
    struct Case {
        const char* file;  // empty: cancelled
        bool added;
    };
    // The chooser opens where an image was last chosen, once one was.
    ofSetFileDialogFolders({});
    std::string lastFolder;
    for (Case c : {Case{"photo.PNG", true}, Case{"photo.jpg", false}, Case{"", false},
                   Case{"missing.png", false}}) {
        SCOPED_TRACE(c.file);
        auto page = makePage();
        DialogAnswer answer(*c.file ? images.path(c.file) : "");
        // The screen pixel over map point (0.5, 0.25); the new image's corner is expected there
        // within 0.005, about one pixel of the 220-wide square.
        const glm::ivec2 at = pixel({0.5f, 0.25f});
        // The last argument marks a double click, which opens the chooser.
        page->mousePressed(at.x, at.y, 0, true);
        ASSERT_EQ(answer.requests.size(), 1u);
        EXPECT_EQ(answer.requests[0].title, "load image");
        EXPECT_EQ(answer.requests[0].kind, ofFileDialogRequest::Load);
        EXPECT_FALSE(answer.requests[0].folderSelection);
        EXPECT_EQ(answer.requests[0].startFolder, lastFolder);
        EXPECT_EQ(answer.requests[0].filters.at(0).name, "PNG images");
        // Updated for every named file, refused ones included.
        if (*c.file) lastFolder = std::filesystem::path(images.path(c.file)).parent_path().string();
        if (!c.added) {
            EXPECT_TRUE(page->map.points.empty());
            EXPECT_EQ(page->selectedPoint, -1);
            continue;
        }
        ASSERT_EQ(page->map.points.size(), 1u);
        const RGBPoint& p = page->map.points[0];
        EXPECT_NEAR(p.getPosition().x, 0.5f, 0.005f);
        EXPECT_NEAR(p.getPosition().y, 0.25f, 0.005f);
        EXPECT_EQ(p.getImagePath(), images.path("photo.PNG"));
        // The image keeps its file's size of 40 x 30.
        EXPECT_EQ(p.getWidth(), 40);
        EXPECT_EQ(p.getHeight(), 30);
        EXPECT_FALSE(p.getTriggerMode());
        // Picked at once: the press after the dialog finds it under the pointer.
        EXPECT_EQ(page->selectedPoint, 0);
        EXPECT_EQ(page->map.selected, 0);
        EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 0");
        // 40 px on the 200-wide map shows as 0.2.
        EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("Width")->getValue(), 0.2);
    }
}

TEST(RGBPage, DamagedImagesAreRefusedByTheDialogAndStandInGreyFromPageData) {
    TempFolder folder;
    // Each damaged file is tried first through the dialog and then through page data.
    for (const auto& [name, make] : badImageFiles()) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        make(path);
        LogCapture log;
        auto page = makePage();
        {
            DialogAnswer answer(path);
            page->mousePressed(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 0, true);
        }
        EXPECT_TRUE(page->map.points.empty());
        // The huge file's header declares 100000 x 100000; it is refused, and the log says so.
        if (name == "huge.png") {
            EXPECT_TRUE(log.contains("declares 100000 x 100000"));
        }

        ofJson data = pageData(path, 1);
        // The declared size of 300 x 50 must survive even though the file cannot be read.
        data["points"][0]["width"] = 300;
        data["points"][0]["height"] = 50;
        ASSERT_TRUE(page->loadJson(data));
        ASSERT_EQ(page->map.points.size(), 1u);
        const RGBPoint& p = page->map.points[0];
        EXPECT_EQ(p.image.getWidth(), 100);
        EXPECT_EQ(p.image.getPixels().getColor(50, 50).r, 200);
        EXPECT_EQ(p.getWidth(), 300);
        EXPECT_EQ(p.getHeight(), 50);
        EXPECT_EQ(p.getImagePath(), path);
        EXPECT_EQ(page->saveJson()["points"][0]["image_path"], path);
        // The control at (0.2, 0.55) is pixel (40, 110), inside the image's 20..319 x 100..149;
        // with half side 0.05 x 200 = 10, the window 30..49 x 100..119 is all grey 200, so 1/1
        // sends 0.1 x (1 - 200/255).
        page->map.setControls({{0.2f, 0.55f}});
        page->map.setRadius(0.05f);
        page->map.active = true;
        page->map.computeOutput();
        ASSERT_EQ(page->map.output.size(), 1u);
        EXPECT_NEAR(page->map.output[0].value, 0.1f * (1 - 200.0f / 255), 1e-6f);
    }
}

TEST(RGBPage, TheSliderYRunsUpwardsAndTheControlAddressDoesNot) {
    auto page = makePage();
    frame(*page);
    // The panel's y slider runs upwards: 0.25 on the slider puts the control at 0.75 from the top,
    // and the slider becomes the selected control.
    page->getPanel()->getSlider("y")->setValue(0.25, true);
    EXPECT_FLOAT_EQ(page->map.getControls()[0].y, 0.75f);
    EXPECT_EQ(page->selectedControl, "slider/y");
    page->getPanel()->getSlider("x")->setValue(0.4, true);
    EXPECT_FLOAT_EQ(page->map.getControls()[0].x, 0.4f);
    // A control address sets y as given, so 0.25 stays 0.25.
    page->controlInput("control/y", 0.25f);
    EXPECT_FLOAT_EQ(page->map.getControls()[0].y, 0.25f);

    // The mouse over the square moves it too, while the page is shown.
    page->mouseMoved(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y);
    EXPECT_NEAR(page->map.getControls()[0].x, 0.5f, 0.01f);

    // In learn mode the slider only picks what to learn, so x stays at the 0.5 the mouse set.
    page->controlLearn = true;
    page->getPanel()->getSlider("x")->setValue(0.9, true);
    EXPECT_NEAR(page->map.getControls()[0].x, 0.5f, 0.01f);
}

TEST(RGBPage, TheSettingsSizeAndPlaceTheSelectedImage) {
    Images images;
    auto page = makePage(1024);
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 1)));
    frame(*page);
    PagePanel& panel = *page->getPanel();
    // Height is set without an event; the Width event then applies both sliders, so 0.25 and 0.5
    // of 1024 give 256 x 512, and the sampled pixels follow that size.
    panel.getSlider("Height")->setValue(0.5, false);
    panel.getSlider("Width")->setValue(0.25, true);
    EXPECT_EQ(page->map.points[0].getWidth(), 256);
    EXPECT_EQ(page->map.points[0].getHeight(), 512);
    EXPECT_EQ(page->map.points[0].pixels.getWidth(), 256);
    // Position works the same way: posY is set silently, posX with the event, and both land.
    panel.getSlider("posY")->setValue(0.3, false);
    panel.getSlider("posX")->setValue(0.6, true);
    EXPECT_NEAR(page->map.points[0].getPosition().x, 0.6f, 1e-6f);
    EXPECT_NEAR(page->map.points[0].getPosition().y, 0.3f, 1e-6f);
    panel.getToggle("Trigger")->setChecked(true, true);
    EXPECT_TRUE(page->map.points[0].getTriggerMode());

    // "Radius" 0.05 on a 1024-wide map: a half side of 51.
    panel.getSlider("Radius")->setValue(0.05, true);
    EXPECT_FLOAT_EQ(page->getRadius(), 0.05f);
    // 0.05 x 1024 = 51.2, truncated to 51.
    EXPECT_EQ(page->map.windowHalfSide(), 51);
}

TEST(RGBPage, RightClicksInTheSquareDeleteTheNearestImage) {
    Images images;
    auto page = makePage();
    // Button 2 is the right button; with no images there is nothing to delete.
    page->mouseReleased(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 2);  // no images
    EXPECT_TRUE(page->map.points.empty());

    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 3)));  // x 0.1, 0.4, 0.7
    page->selectedPoint = 0;
    // Of the three images, the one at x 0.4 is nearest to (0.45, 0.9) and is removed; the image at
    // 0.7 moves to index 1.
    page->mouseReleased(pixel({0.45f, 0.9f}).x, pixel({0.45f, 0.9f}).y, 2);
    ASSERT_EQ(page->map.points.size(), 2u);
    EXPECT_FLOAT_EQ(page->map.points[1].getPosition().x, 0.7f);
    // After the deletion the map's selection is index 1 with a select time of 0, the page's own
    // pick is cleared, and the panel shows index 1's parameter, 1/3.
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(page->map.selectTime, 0);
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 1");
    EXPECT_NE(page->getPanel()->getSlider("1/3"), nullptr);

    // The image at x 0.1 is index 0; removing it leaves the selection at -1.
    page->mouseReleased(pixel({0.1f, 0.5f}).x, pixel({0.1f, 0.5f}).y, 2);
    ASSERT_EQ(page->map.points.size(), 1u);
    EXPECT_EQ(page->map.selected, -1);

    // Only the image at 0.7 is left, so it is the nearest even to 0.1.
    page->mouseReleased(pixel({0.1f, 0.5f}).x, pixel({0.1f, 0.5f}).y, 2);
    EXPECT_TRUE(page->map.points.empty());
    EXPECT_EQ(page->map.selected, -1);

    // Without an image: "Random", the middle button and the settings do nothing.
    frame(*page);
    page->selectedPoint = -1;
    // With no image to act on, Random, a release of the middle button (1), the settings sliders
    // and the toggle must add no point and queue no value; the label keeps its last text.
    click(page->getPanel()->getButton("randomParameters"));
    page->mouseReleased(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 1);
    page->getPanel()->getSlider("Width")->setValue(0.9, true);
    page->getPanel()->getSlider("posX")->setValue(0.9, true);
    page->getPanel()->getToggle("Trigger")->setChecked(true, true);
    EXPECT_TRUE(page->map.points.empty());
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 1");
    EXPECT_TRUE(page->valueQueueView().empty());
}

TEST(RGBPage, PressesPickAndDragImagesOnlyWhileTheMapIsInactive) {
    Images images;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 2)));  // x 0.1, 0.4
    // 0.41 lies inside image 1, which spans x 0.4..0.5 of the 200 map; a single press (last
    // argument false) picks it.
    page->mousePressed(pixel({0.41f, 0.5f}).x, pixel({0.41f, 0.5f}).y, 0, false);
    EXPECT_EQ(page->selectedPoint, 1);
    EXPECT_EQ(page->map.selected, 1);
    EXPECT_EQ(page->getPanel()->getLabel("Parameters")->getLabel(), "Parameters: 1");
    page->mouseDragged(pixel({0.7f, 0.2f}).x, pixel({0.7f, 0.2f}).y, 0);
    EXPECT_NEAR(page->map.points[1].getPosition().x, 0.7f, 0.01f);

    // A press on empty map drops the page's pick but leaves the map's selection at 1.
    page->mousePressed(pixel({0.9f, 0.9f}).x, pixel({0.9f, 0.9f}).y, 0, false);
    EXPECT_EQ(page->selectedPoint, -1);
    EXPECT_EQ(page->map.selected, 1);

    // While the map is active, even with a pick in place, dragging moves nothing and a double
    // click opens no dialog.
    page->map.active = true;
    page->selectedPoint = 1;
    page->mouseDragged(pixel({0.2f, 0.2f}).x, pixel({0.2f, 0.2f}).y, 0);
    EXPECT_NEAR(page->map.points[1].getPosition().x, 0.7f, 0.01f);
    DialogAnswer answer(images.path("black.png"));
    page->mousePressed(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 0, true);
    EXPECT_TRUE(answer.requests.empty());
    EXPECT_EQ(page->map.points.size(), 2u);
}

TEST(RGBPage, TheAddInputGivesTheSelectedImageTypedParameters) {
    Images images;
    struct Case {
        std::string text;
        std::string learned;  // empty: nothing
        std::string label;
    };
    // A bare number becomes a controller on channel 1, a "c/n" name is kept as it is, and anything
    // else is refused; labels read "ch", the channel, "/cc" and the number.
    for (const Case& c : std::vector<Case>{{"20", "1/20", "ch1/cc20"},
                                           {"3/64", "3/64", "ch3/cc64"},
                                           {"a1", "", ""},
                                           {"1/2/3", "", ""}}) {
        SCOPED_TRACE(c.text);
        auto page = makePage();
        ofJson data = pageData(images.path("black.png"), 2);
        // Point 0 starts without parameters, so the only one it can hold afterwards is the typed
        // one.
        data["points"][0].erase("parameters");
        ASSERT_TRUE(page->loadJson(data));
        frame(*page);
        ofxDatGuiTextInput* add = page->getPanel()->getTextInput("add");
        typeInto(add, c.text);
        // The input is cleared whether or not the text was taken.
        EXPECT_EQ(add->getText(), "");
        EXPECT_FALSE(page->parameterLearn);
        // Only the selected image, point 0, gets the parameter.
        EXPECT_FALSE(page->map.points[1].hasParameter(c.learned));
        if (c.learned.empty()) {
            EXPECT_TRUE(page->map.points[0].parameters.empty());
            // With nothing added, the panel holds no slider rectangles for parameters.
            EXPECT_TRUE(page->getPanel()->sliderRects.empty());
            continue;
        }
        // A typed parameter starts at 0.
        EXPECT_EQ(page->map.points[0].parameters, (std::map<std::string, float>{{c.learned, 0}}));
        ofxDatGuiSlider* slider = page->getPanel()->getSlider(c.learned);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getLabel(), c.label);
        EXPECT_TRUE(page->map.parameterTable.empty());
    }
}

TEST(RGBPage, AParameterSliderQueuesEvenWithoutASelectedImage) {
    Images images;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 1)));
    page->clearQueues();
    ofxDatGuiSlider* slider = page->getPanel()->getSlider("1/1");
    // With image 0 selected, the slider sets its parameter.
    slider->setValue(0.75, true);
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/1"), 0.75f);

    // With nothing selected the parameter stays at 0.75, yet the slider's value is still queued;
    // in each queue, the second entry is this move.
    page->map.selected = -1;
    slider->setValue(0.25, true);
    EXPECT_FLOAT_EQ(page->map.points[0].getParameter("1/1"), 0.75f);
    for (const auto& queue : {page->valueQueueView(), page->editQueueView()}) {
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[1].name, "1/1");
        EXPECT_FLOAT_EQ(queue[1].value, 0.25f);
    }
}

TEST(RGBPage, RandomSetsThePickedImagesParametersThroughTheirSliders) {
    Images images;
    auto page = makePage();
    ofJson data = pageData(images.path("black.png"), 1);
    // The stored values of 2.0 lie outside the slider range of 0..1.
    data["points"][0]["parameters"] = {{"1/1", 2.0}, {"1/2", 2.0}};
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    page->clearQueues();
    page->selectedPoint = 0;
    // A draw that the slider shows as it stands would send no event.
    ofSeedRandom(11);
    // With the seed fixed, every drawn value lies within 0..1, and one value is queued for each of
    // the two parameters.
    click(page->getPanel()->getButton("randomParameters"));
    for (const auto& [name, value] : page->map.points[0].parameters) {
        EXPECT_GE(value, 0) << name;
        EXPECT_LE(value, 1) << name;
    }
    EXPECT_EQ(page->valueQueueView().size(), 2u);
}

TEST(RGBPage, SavedPageDataLoadsBackIntoAFreshPage) {
    Images images;
    // The load below stamps the selection time from this held clock, so the fresh page's
    // selectTime is expected to be 7000.
    HeldClock clock(7000);
    auto page = makePage();
    DialogAnswer answer(images.path("photo.PNG"));
    page->mousePressed(pixel({0.3f, 0.4f}).x, pixel({0.3f, 0.4f}).y, 0, true);
    ASSERT_EQ(page->map.points.size(), 1u);
    // The size, the trigger mode and a parameter are changed beyond what the dialog gave, so the
    // round trip has something to carry.
    page->map.setPointSize(0, 60, 15);
    page->map.setTriggerMode(0, true);
    page->map.points[0].setParameter("2/9", 0.625f);
    frame(*page);
    page->controlLearn = true;
    // In learn mode the slider picks slider/x, and the MIDI message is then mapped to it.
    page->getPanel()->getSlider("x")->setValue(0.3, true);
    ASSERT_EQ(page->selectedControl, "slider/x");
    page->midiInput("dev", 4, 44, 0.5f);
    page->controlLearn = false;

    const ofJson saved = page->saveJson();
    // A page that was never analysed saves no features, neither at the top level nor in its
    // points.
    EXPECT_FALSE(saved.contains("features"));
    // No axes have been chosen, so both names are empty.
    EXPECT_EQ(saved["selected"], (ofJson{"", ""}));
    ASSERT_EQ(saved["points"].size(), 1u);
    EXPECT_FALSE(saved["points"][0].contains("features"));
    EXPECT_EQ(saved["points"][0]["id"], 0);
    // "parameters" lists the names the images use.
    EXPECT_EQ(saved["parameters"], (ofJson{"2/9"}));
    EXPECT_EQ(saved["midi"].size(), 1u);
    EXPECT_FLOAT_EQ(saved["radius"].get<float>(), 0.01f);

    auto fresh = makePage();
    ASSERT_TRUE(fresh->loadJson(saved));
    ASSERT_EQ(fresh->map.points.size(), 1u);
    const RGBPoint& p = fresh->map.points[0];
    EXPECT_EQ(p.getPosition(), page->map.points[0].getPosition());
    EXPECT_EQ(p.getWidth(), 60);
    EXPECT_EQ(p.getHeight(), 15);
    EXPECT_EQ(p.pixels.getWidth(), 60);
    EXPECT_TRUE(p.getTriggerMode());
    EXPECT_EQ(p.parameters, (std::map<std::string, float>{{"2/9", 0.625f}}));
    EXPECT_EQ(fresh->getMidiMappings(), page->getMidiMappings());
    // Loading selects the first image.
    EXPECT_EQ(fresh->map.selected, 0);
    EXPECT_EQ(fresh->map.selectTime, 7000);
    EXPECT_TRUE(fresh->getPanel()->getToggle("Trigger")->getChecked());
    EXPECT_EQ(fresh->getPanel()->getSlider("2/9")->getLabel(), "ch2/cc9");
    // The fresh page saves exactly what it loaded.
    EXPECT_EQ(fresh->saveJson(), saved);

    // A page with no images saves only these three keys.
    EXPECT_EQ(makePage()->saveJson(),
              (ofJson{{"active", false}, {"radius", 0.01}, {"selected", {"", ""}}}));
}

TEST(RGBPage, RadiusAndPositionsAreWrittenInTheShortestFormAndStoredNumbersAsTheyWere) {
    Images images;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 1)));
    frame(*page);
    PagePanel& panel = *page->getPanel();
    // 0.02 must be written as "0.02", not as the longer digits of the float it is held in.
    panel.getSlider("Radius")->setValue(0.02, true);
    page->settingsFolder->getSlider("posY")->setValue(0.7, false);
    page->settingsFolder->getSlider("posX")->setValue(0.3, true);
    const std::string made = page->saveJson().dump();
    EXPECT_NE(made.find("\"radius\":0.02,"), std::string::npos) << made;
    EXPECT_NE(made.find("\"pos\":{\"x\":0.3,\"y\":0.7}"), std::string::npos) << made;

    // Numbers that stored data held are written back as they were, while
    // they still hold the same float.
    ofJson stored = pageData(images.path("black.png"), 2);
    // 0.019999999552965164 is the double of the float nearest 0.02; since the float is unchanged,
    // it is written back exactly as it was read.
    stored["radius"] = 0.019999999552965164;
    stored["points"][0]["pos"] = {{"x", 0.30000001192092896}, {"y", 0.5}};
    // A 0.3 that was read as 0.3 stays 0.3, while the other x keeps its long form.
    stored["points"][1]["pos"] = {{"x", 0.3}, {"y", 0.5}};
    ASSERT_TRUE(page->loadJson(stored));
    const ofJson saved = page->saveJson();
    EXPECT_EQ(saved["radius"].dump(), "0.019999999552965164");
    EXPECT_EQ(saved["points"][0]["pos"]["x"].dump(), "0.30000001192092896");
    EXPECT_EQ(saved["points"][1]["pos"]["x"].dump(), "0.3");
    // Once changed, x is written in its short form; y was not touched and stays as loaded.
    page->controlInput("point/0/x", 0.25f);
    EXPECT_EQ(page->saveJson()["points"][0]["pos"]["x"].dump(), "0.25");
    EXPECT_EQ(page->saveJson()["points"][0]["pos"]["y"].dump(), "0.5");
}

TEST(RGBPage, AnAnalysedPageLoadsItsFeaturesAxesAndDropdowns) {
    Images images;
    auto page = makePage(1000);
    ofJson data = pageData(images.path("black.png"), 3);
    // Three features; "selected" takes a for x and b for y.
    data["features"] = {"a", "b", "1/20"};
    data["selected"] = {"a", "b"};
    for (int i = 0; i < 3; ++i) {
        // Image i gets a = 0.1 i and b = 0.2 i, so image 2 lands at (0.2, 0.4); on the 1000 map
        // its 20 px fit, so nothing is pulled back.
        data["points"][i]["features"] = {{"a", 0.1 * i}, {"b", 0.2 * i}, {"1/20", 0.3}};
        data["points"][i]["parameters"]["1/20"] = 0.25 * i;
    }
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_EQ(page->map.featureNames, (std::vector<std::string>{"a", "b", "1/20"}));
    EXPECT_NEAR(page->map.points[2].getPosition().x, 0.2f, 1e-6f);
    EXPECT_NEAR(page->map.points[2].getPosition().y, 0.4f, 1e-6f);
    PagePanel& sort = *page->getSortPanel();
    ofxDatGuiDropdown* x = sort.getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> options;
    for (int i = 0; i < x->size(); ++i)
        options.push_back(x->getChildAt(i)->getLabel());
    // 1/20 is among the data's features yet is not offered; the list ends with "select cc".
    EXPECT_EQ(options, (std::vector<std::string>{"a", "b", "select cc"}));
    EXPECT_EQ(x->getLabel(), "x:a");
    EXPECT_EQ(sort.getDropdown("sort-y")->getLabel(), "y:b");
    EXPECT_EQ(sort.getButton("closeSortGui")->getLabel(), "Close");

    auto fresh = makePage(1000);
    // The saved page reloads into an equal save and equal positions.
    ASSERT_TRUE(fresh->loadJson(page->saveJson()));
    EXPECT_EQ(fresh->saveJson(), page->saveJson());
    EXPECT_EQ(fresh->getSortPanel()->getDropdown("sort-y")->getLabel(), "y:b");
    EXPECT_EQ(fresh->map.points[2].getPosition(), page->map.points[2].getPosition());

    // Loading again replaces the dropdowns rather than adding more.
    ASSERT_TRUE(page->loadJson(data));
    // Counts the sort-x items; more than one would mean the reload added dropdowns.
    int dropdowns = 0;
    for (auto* item : sort.getItems())
        dropdowns += item->getName() == "sort-x";
    EXPECT_EQ(dropdowns, 1);

    // Picking "b" for x places x by b.
    x = sort.getDropdown("sort-x");
    // The sort panel is shown, and a frame is run before each click on it.
    page->showSortGui = true;
    frame(*page);
    click(x);
    frame(*page);
    click(x->getChildAt(1));
    EXPECT_EQ(x->getLabel(), "x:b");
    // Image 2's b is 0.4.
    EXPECT_NEAR(page->map.points[2].getPosition().x, 0.4f, 1e-6f);
}

TEST(RGBPage, ReloadingKeepsOnePairOfSortDropdownsAndFreesTheOldOnes) {
    Images images;
    auto page = makePage();
    // Counts the sort panel's items that carry the given name.
    auto count = [&](const std::string& name) {
        int n = 0;
        for (auto* item : page->getSortPanel()->getItems())
            n += item->getName() == name;
        return n;
    };
    struct Case {
        const char* what;
        ofJson features;
    };
    for (const Case& c :
         {Case{"empty features", ofJson::array()}, Case{"two features", ofJson{"a", "b"}}}) {
        SCOPED_TRACE(c.what);
        ofJson data = pageData(images.path("black.png"), 1);
        data["features"] = c.features;
        ASSERT_TRUE(page->loadJson(data));
        frame(*page);
        // The held count after one load is the base that twenty more reloads must not raise.
        const std::size_t held = page->getSortPanel()->getHeldCount();
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(page->loadJson(data));
            frame(*page);
        }
        EXPECT_EQ(count("sort-x"), 1);
        EXPECT_EQ(count("sort-y"), 1);
        EXPECT_EQ(count("closeSortGui"), 1);
        EXPECT_EQ(page->getSortPanel()->getHeldCount(), held);
    }
    // Data without "features" takes the dropdowns away, and frees them.
    ofJson plain = pageData(images.path("black.png"), 1);
    ASSERT_TRUE(page->loadJson(plain));
    frame(*page);
    EXPECT_EQ(count("sort-x"), 0);
    EXPECT_EQ(count("closeSortGui"), 0);
    // The held count is back to 0: freed dropdowns are not kept.
    EXPECT_EQ(page->getSortPanel()->getHeldCount(), 0u);
}

TEST(RGBPage, SelectCcThenAReleaseOverAParameterSliderArrangesThatAxis) {
    Images images;
    auto page = makePage(1000);
    ofJson data = pageData(images.path("black.png"), 3);
    data["features"] = {"a", "b", "1/20"};
    data["selected"] = {"a", "b"};
    // Image 0 gets 0.5 and image 1 gets 0.99; image 2 gets 0 and then loses the key.
    const std::vector<double> values = {0.5, 0.99};  // image 2 has none
    for (int i = 0; i < 3; ++i) {
        data["points"][i]["features"] = {{"a", 0.1}, {"b", 0.1}};
        // Each image is 100 wide on the 1000 map, so 0.99 x 1000 + 100 overruns and image 1 is
        // pulled back to 0.9.
        data["points"][i]["width"] = 100;
        data["points"][i]["parameters"] = {{"1/20", i < 2 ? values[i] : 0}};
    }
    data["points"][2].erase("parameters");
    // Image 0, which is selected after loading, also has 1/1, so the panel shows both of its
    // sliders.
    data["points"][0]["parameters"]["1/1"] = 0;
    ASSERT_TRUE(page->loadJson(data));
    page->showSortGui = true;
    frame(*page);
    ofxDatGuiDropdown* x = page->getSortPanel()->getDropdown("sort-x");
    click(x);
    frame(*page);
    // Child 2 is "select cc", which arms a pick for x instead of choosing a feature.
    click(x->getChildAt(2));  // "select cc"
    EXPECT_TRUE(page->pickAxisX);
    // The sort panel is hidden again, and a frame is run before the release over the main panel.
    page->showSortGui = false;
    frame(*page);

    const ofRectangle r = page->getPanel()->sliderRects.at("1/20");
    // A release over the 1/20 slider's rectangle arranges x by 1/20 and disarms the pick.
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 0);
    EXPECT_FALSE(page->pickAxisX);
    EXPECT_EQ(x->getLabel(), "x:1/20");
    EXPECT_FLOAT_EQ(page->map.points[0].getPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(page->map.points[1].getPosition().x, 0.9f);  // pulled back
    // Image 2 has no 1/20 and goes to x 0; its y keeps b's 0.1.
    EXPECT_FLOAT_EQ(page->map.points[2].getPosition().x, 0);
    EXPECT_FLOAT_EQ(page->map.points[2].getPosition().y, 0.1f);

    // A release on the map leaves a pick armed; one on the panel off the
    // sliders only disarms.
    page->pickAxisY = true;
    page->mouseReleased(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 0);
    EXPECT_TRUE(page->pickAxisY);
    ofxDatGuiLabel* label = page->getPanel()->getLabel("Parameters");
    // Five pixels in from the label's corner: on the panel but off every slider.
    page->mouseReleased(label->getX() + 5, label->getY() + 5, 0);
    EXPECT_FALSE(page->pickAxisY);
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-y")->getLabel(), "y:b");
}

// The parameter sliders at the end of the main panel named name.
std::vector<ofxDatGuiSlider*> parameterSliders(PagePanel& panel, const std::string& name) {
    // Collects every slider of that name, so a duplicate would show up as more than one.
    std::vector<ofxDatGuiSlider*> found;
    for (ofxDatGuiComponent* item : panel.getItems())
        if (item->getType() == ofxDatGuiType::SLIDER && item->getName() == name)
            found.push_back(static_cast<ofxDatGuiSlider*>(item));
    return found;
}

TEST(RGBPage, AParameterNamedLikeAPanelItemIsAParameterAndNothingElse) {
    Images images;
    // Each name is one of the page's own sliders, used here as a parameter name.
    for (const char* name : {"Radius", "x", "y", "posX", "posY", "Width", "Height"}) {
        SCOPED_TRACE(name);
        auto page = makePage(1000);
        ofJson data = pageData(images.path("black.png"), 1);  // at (0.1, 0.5), 20 x 20
        // The one image gets a parameter of that name, at 0.25.
        data["points"][0]["parameters"] = {{name, 0.25}};
        // Loaded again and again: one slider for it, never an orphan.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(page->loadJson(data));
        frame(*page);
        PagePanel& panel = *page->getPanel();
        std::vector<ofxDatGuiSlider*> sliders = parameterSliders(panel, name);
        ASSERT_EQ(sliders.size(), 1u);
        EXPECT_EQ(sliders[0]->getLabel(), parameterLabel(name));
        EXPECT_DOUBLE_EQ(sliders[0]->getValue(), 0.25);
        page->clearQueues();

        // Moving it sets the image's parameter and sends it, and moves none
        // of the page's own items.
        sliders[0]->setValue(0.75, true);
        const RGBPoint& p = page->map.points[0];
        EXPECT_FLOAT_EQ(p.getParameter(name), 0.75f);
        // Exactly one value is queued, this parameter's, and none from the page item of the same
        // name.
        std::vector<ValueMessage> queue = takeValues(*page);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].name, name);
        // The radius, the control, the position and the size all stay at their loaded values.
        EXPECT_FLOAT_EQ(page->getRadius(), 0.01f);
        EXPECT_FLOAT_EQ(page->map.getRadius(), 0.01f);
        EXPECT_EQ(page->map.getControls(), (std::vector<glm::vec2>{{0, 0}}));
        EXPECT_NEAR(p.getPosition().x, 0.1f, 1e-6f);
        EXPECT_NEAR(p.getPosition().y, 0.5f, 1e-6f);
        EXPECT_EQ(p.getWidth(), 20);
        EXPECT_EQ(p.getHeight(), 20);

        // "Random" draws for the parameter's slider, not for the item's.
        const double radiusShown = panel.getSlider("Radius")->getValue();
        page->selectedPoint = 0;
        ofSeedRandom(5);
        click(panel.getButton("randomParameters"));
        // Seed 5 draws a value other than 0.75.
        EXPECT_NE(page->map.points[0].getParameter(name), 0.75f);
        EXPECT_DOUBLE_EQ(panel.getSlider("Radius")->getValue(), radiusShown);
        EXPECT_FLOAT_EQ(page->getRadius(), 0.01f);

        // A right release on it removes it, and only it.
        page->map.active = true;
        frame(*page);
        // The rectangle recorded for the parameter's slider; its centre takes the right release.
        const ofRectangle r = panel.sliderRects.at(name);
        page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
        EXPECT_TRUE(parameterSliders(panel, name).empty());
        EXPECT_FALSE(page->map.points[0].hasParameter(name));
        // The page's own sliders must remain in their folders.
        for (const char* own : {"x", "y", "Radius"})
            EXPECT_NE(page->controlFolder->getSlider(own), nullptr) << own;
        for (const char* own : {"posX", "posY", "Width", "Height"})
            EXPECT_NE(page->settingsFolder->getSlider(own), nullptr) << own;
    }
}

TEST(RGBPage, ARightReleaseOnAParameterSliderRemovesIt) {
    Images images;
    auto page = makePage();
    ofJson data = pageData(images.path("black.png"), 1);
    data["points"][0]["parameters"] = {{"1/1", 0.5}, {"1/2", 0.5}};
    ASSERT_TRUE(page->loadJson(data));
    page->map.active = true;
    frame(*page);
    // A right release at the centre of 1/1's slider drops that parameter from the image and its
    // slider from the panel, while 1/2 stays.
    const ofRectangle r = page->getPanel()->sliderRects.at("1/1");
    page->mouseReleased(int(r.getCenter().x), int(r.getCenter().y), 2);
    EXPECT_FALSE(page->map.points[0].hasParameter("1/1"));
    EXPECT_EQ(page->getPanel()->getSlider("1/1"), nullptr);
    EXPECT_NE(page->getPanel()->getSlider("1/2"), nullptr);
}

TEST(RGBPage, LoadedRadiusChangesTheSamplingButNotTheSlider) {
    Images images;
    auto page = makePage(1024);
    ofJson data = pageData(images.path("black.png"), 1);
    data["radius"] = 0.2;
    ASSERT_TRUE(page->loadJson(data));
    EXPECT_FLOAT_EQ(page->getRadius(), 0.2f);
    // 0.2 x 1024 = 204.8, truncated to 204; the slider keeps showing its 0.01.
    EXPECT_EQ(page->map.windowHalfSide(), 204);
    EXPECT_DOUBLE_EQ(page->getPanel()->getSlider("Radius")->getValue(), 0.01);
}

TEST(RGBPage, AnActiveMapQueuesTheScaledValuesWhenTheyChange) {
    Images images;
    auto page = makePage();
    ofJson data = pageData(images.path("black.png"), 1);  // at (0.1, 0.5), 20 x 20 of 200
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    // The loaded active flag shows on the toggle.
    EXPECT_TRUE(page->getPanel()->getToggle("active")->getChecked());
    page->clearQueues();
    // The control at (0.15, 0.55) is pixel (30, 110), inside the black image at 20..39 x 100..119;
    // half side 0.01 x 200 = 2 keeps the window inside, so the darkness is 1 and 1/1 sends 1 x
    // 0.1.
    page->controlInput("control/x", 0.15f);
    page->controlInput("control/y", 0.55f);
    frame(*page);
    auto queue = takeValues(*page);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].name, "1/1");
    EXPECT_FLOAT_EQ(queue[0].value, 0.1f);
    frame(*page);  // unchanged: nothing more
    EXPECT_TRUE(takeValues(*page).empty());
    // At x 0.9 the window leaves the image and the darkness becomes 0, so the change is sent once,
    // as 0.
    page->controlInput("control/x", 0.9f);
    frame(*page);
    queue = takeValues(*page);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].value, 0);
}

TEST(RGBPage, MalformedPageDataIsRefusedWholeAndLeavesThePageAsItWas) {
    Images images;
    const std::string path = images.path("black.png");
    // Builds data from one valid image and applies the change to that point.
    auto withPoint = [&](const std::function<void(ofJson&)>& change) {
        ofJson d = pageData(path, 1);
        change(d["points"][0]);
        return d;
    };
    // Builds the same data and applies the change at the top level.
    auto withTop = [&](const std::function<void(ofJson&)>& change) {
        ofJson d = pageData(path, 1);
        change(d);
        return d;
    };
    struct Case {
        const char* what;
        ofJson data;
    };
    std::vector<Case> cases = {
        {"null", nullptr},
        {"an array", ofJson::array()},
        {"no radius", withTop([](ofJson& d) { d.erase("radius"); })},
        {"radius a string", withTop([](ofJson& d) { d["radius"] = "0.1"; })},
        {"radius beyond a float", withTop([](ofJson& d) { d["radius"] = 1e300; })},
        {"active 1", withTop([](ofJson& d) { d["active"] = 1; })},
        {"points an object", withTop([](ofJson& d) { d["points"] = ofJson::object(); })},
        {"features not strings", withTop([](ofJson& d) { d["features"] = {1}; })},
        {"selected of one name", withTop([](ofJson& d) { d["selected"] = {"a"}; })},
        {"a point not an object", withTop([](ofJson& d) { d["points"][0] = 3; })},
        {"no pos", withPoint([](ofJson& p) { p.erase("pos"); })},
        {"pos y a string", withPoint([](ofJson& p) { p["pos"]["y"] = "0"; })},
        {"no width", withPoint([](ofJson& p) { p.erase("width"); })},
        {"width a fraction", withPoint([](ofJson& p) { p["width"] = 2.5; })},
        {"height negative", withPoint([](ofJson& p) { p["height"] = -1; })},
        {"a size too large to hold", withPoint([](ofJson& p) { p["width"] = 100000; })},
        {"an area too large to hold", withPoint([](ofJson& p) {
             // 16384 x 16384 is 268435456 pixels, twice the 134217728 a page takes in all.
             p["width"] = 16384;
             p["height"] = 16384;
         })},
        {"trigger 0", withPoint([](ofJson& p) { p["trigger"] = 0; })},
        {"no image_path", withPoint([](ofJson& p) { p.erase("image_path"); })},
        {"image_path a number", withPoint([](ofJson& p) { p["image_path"] = 1; })},
        {"parameters an array", withPoint([](ofJson& p) { p["parameters"] = {1}; })},
        {"a parameter a string", withPoint([](ofJson& p) { p["parameters"]["1/1"] = "x"; })},
        {"features a number", withPoint([](ofJson& p) { p["features"] = 1; })},
        {"midi a value without a slash", withTop([](ofJson& d) {
             d["midi"] = {{{"name", "slider/x"}, {"value", "17"}}};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = makePage();
        // Two valid images are loaded first, so a refusal must leave them, their 1/1 slider and
        // the selection at 0.
        ASSERT_TRUE(page->loadJson(pageData(path, 2)));
        page->clearQueues();
        // The save taken before the bad load is the measure of "unchanged".
        const ofJson before = page->saveJson();
        EXPECT_FALSE(page->loadJson(c.data));
        EXPECT_EQ(page->saveJson(), before);
        EXPECT_NE(page->getPanel()->getSlider("1/1"), nullptr);
        EXPECT_EQ(page->map.selected, 0);
    }
    // An empty object, as sets from before this page held data have it,
    // is an empty page.
    {
        auto page = makePage();
        ASSERT_TRUE(page->loadJson(pageData(path, 2)));
        // An empty object loads as an empty page with the default radius.
        EXPECT_TRUE(page->loadJson(ofJson::object()));
        EXPECT_TRUE(page->map.points.empty());
        EXPECT_EQ(page->map.selected, -1);
        EXPECT_FLOAT_EQ(page->getRadius(), 0.01f);
    }
    // Holding "error", whatever else: ignored, and taken as handled.
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(path, 2)));
    const ofJson before = page->saveJson();
    // With "error" present the whole object is ignored while the load still reports true; the
    // malformed "points": 3 does not make it fail.
    EXPECT_TRUE(page->loadJson({{"error", "too few points"}, {"points", 3}}));
    EXPECT_EQ(page->saveJson(), before);
}

TEST(RGBPage, PageDataDrawingItsImagesBeyondThePagesBoundIsRefusedWhole) {
    Images images;
    auto page = makePage();
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 2)));
    const ofJson before = page->saveJson();
    // Nine images of 4096 x 4096 (each one within what an image may be):
    // 151 M pixels, past the page's 134 M.
    ofJson data = pageData("missing.png", 0);
    // Nine images of 4096 x 4096 are 150994944 pixels.
    for (int i = 0; i < 9; ++i)
        data["points"].push_back(imageJson("missing.png", {0, 0}, 4096, 4096));
    LogCapture log;
    EXPECT_FALSE(page->loadJson(data));
    EXPECT_TRUE(log.contains("more than 134217728 pixels"));
    EXPECT_EQ(page->saveJson(), before);
    RgbPageData read;
    // readRgbPageData applies the same bound as the load.
    EXPECT_FALSE(readRgbPageData(data, read));
    // Eight images make 134217728 pixels, exactly the bound, and are accepted.
    data["points"].erase(8);
    EXPECT_TRUE(readRgbPageData(data, read));

    // And more images than a page takes, however small.
    ofJson many = pageData("missing.png", 0);
    // maxImages + 1 images of one pixel each.
    for (int i = 0; i <= RGBMap::maxImages; ++i)
        many["points"].push_back(imageJson("missing.png", {0, 0}, 1, 1));
    EXPECT_FALSE(page->loadJson(many));
    EXPECT_TRUE(log.contains("more than the 4096 a page takes"));
    EXPECT_EQ(page->saveJson(), before);
    // One fewer, exactly maxImages, is accepted.
    many["points"].erase(0);
    EXPECT_TRUE(readRgbPageData(many, read));
}

TEST(RGBPage, AnImageFileLargerThanThePageTakesIsRefusedBeforeItIsDecoded) {
    TempFolder folder;
    // 8192 x 8192 fits what the toolkit decodes, not what a Draw page takes.
    const std::string path = (folder / "large.png").string();
    // Only the header declares this size.
    writeHugeHeaderPng(path, 8192, 8192);
    auto page = makePage();
    {
        LogCapture log;
        DialogAnswer answer(path);
        page->mousePressed(pixel({0.5f, 0.5f}).x, pixel({0.5f, 0.5f}).y, 0, true);
        EXPECT_TRUE(page->map.points.empty());
        // The file is refused from its header, and the log says so.
        EXPECT_TRUE(log.contains("declares 8192 x 8192 pixels"));
    }
    // From page data it stands in grey and keeps its path and size.
    LogCapture log;
    ASSERT_TRUE(page->loadJson(pageData(path, 1)));
    ASSERT_EQ(page->map.points.size(), 1u);
    EXPECT_TRUE(log.contains("declares 8192 x 8192 pixels"));
    EXPECT_EQ(page->map.points[0].image.getWidth(), 100);
    EXPECT_EQ(page->saveJson()["points"][0]["image_path"], path);
    EXPECT_EQ(page->saveJson()["points"][0]["width"], 20);
}

TEST(RGBPage, EachImageFileIsReadOncePerLoadHoweverManyImagesNameIt) {
    Images images;
    TempFolder folder;
    const std::string missing = (folder / "gone.png").string();
    const std::string large = (folder / "large.png").string();
    writeHugeHeaderPng(large, 8192, 8192);
    // Three images name the missing file, two name the large one and two name the black one, at
    // indices 4 and 6.
    ofJson data = pageData(missing, 3);
    for (int i = 0; i < 2; ++i) {
        data["points"].push_back(imageJson(large, {0.2f, 0.2f}, 20, 20));
        data["points"].push_back(imageJson(images.path("black.png"), {0.3f, 0.3f}, 20, 20));
    }
    auto page = makePage();
    LogCapture log;
    ASSERT_TRUE(page->loadJson(data));
    auto lines = [&](const std::string& text) {
        return std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    // One log line for each file, although three and two images name them.
    EXPECT_EQ(lines("couldn't load image from " + missing), 1);
    EXPECT_EQ(lines("refused image " + large), 1);
    // Every image still has its own picture: the black file's two are black.
    ASSERT_EQ(page->map.points.size(), 7u);
    // The black file's images are 20 wide and black, so reading the file once still gives each
    // image its own picture.
    for (int i : {4, 6}) {
        EXPECT_EQ(page->map.points[i].image.getWidth(), 20) << i;
        EXPECT_EQ(page->map.points[i].pixels.getColor(5, 5).r, 0) << i;
    }
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_EQ(page->map.points[i].pixels.getColor(5, 5).r, 200) << i;
}

TEST(RGBPage, TheSizeSlidersHoldTheRealSizeOfAnImageLargerThanTheMap) {
    Images images;
    auto page = makePage(1024);
    ofJson data = pageData(images.path("black.png"), 2);
    data["points"][0]["width"] = 2048;
    data["points"][0]["height"] = 512;
    data["points"][1]["width"] = 300;
    data["points"][1]["height"] = 301;
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    ofxDatGuiSlider* width = page->settingsFolder->getSlider("Width");
    ofxDatGuiSlider* height = page->settingsFolder->getSlider("Height");
    // The sliders show sizes relative to the 1024 map: 2048 shows as 2.0 and 512 as 0.5.
    EXPECT_DOUBLE_EQ(width->getValue(), 2.0);
    EXPECT_DOUBLE_EQ(height->getValue(), 0.5);
    // Only the height changes, to 0.25 x 1024 = 256; the width stays 2048.
    height->setValue(0.25, true);
    EXPECT_EQ(page->map.points[0].getWidth(), 2048);
    EXPECT_EQ(page->map.points[0].getHeight(), 256);
    // 3 x 1024 = 3072.
    width->setValue(3, true);
    EXPECT_EQ(page->map.points[0].getWidth(), 3072);
    EXPECT_EQ(page->map.points[0].getHeight(), 256);

    // A side that the slider's two decimals do not show exactly stays to
    // the pixel while the other moves.
    page->map.selected = 1;
    // With the selection set by hand, showPointParameters loads image 1's sizes into the sliders.
    page->showPointParameters(1, page->map.points[1]);
    // 301 / 1024 shows as 0.29, which would give 296; moving the width keeps the height at 301.
    width->setValue(0.5, true);
    EXPECT_EQ(page->map.points[1].getWidth(), 512);
    EXPECT_EQ(page->map.points[1].getHeight(), 301);
    height->setValue(0.75, true);
    EXPECT_EQ(page->map.points[1].getWidth(), 512);
    EXPECT_EQ(page->map.points[1].getHeight(), 768);

    // Beyond the sliders' reach, the other side still keeps its size.
    page->map.setPointSize(0, 8192, 100);
    page->map.selected = 0;
    page->showPointParameters(0, page->map.points[0]);
    EXPECT_DOUBLE_EQ(width->getValue(), width->getMax());
    // The height moves to 512 while the width stays 8192, not the slider's maximum times 1024.
    height->setValue(0.5, true);
    EXPECT_EQ(page->map.points[0].getWidth(), 8192);
    EXPECT_EQ(page->map.points[0].getHeight(), 512);
}

TEST(RGBPage, AParameterNameWithoutASlashIsLabelledByItsWhole) {
    // The channel comes before the first slash and the controller after it; with no slash, the
    // whole name follows "ch" and nothing follows "cc".
    EXPECT_EQ(parameterLabel("1/20"), "ch1/cc20");
    EXPECT_EQ(parameterLabel("loud"), "chloud/cc");
    EXPECT_EQ(parameterLabel("a/b/c"), "cha/ccb/c");
}

TEST(RGBPage, AnalyzeLaysTheImagesOutByTheProgramsResult) {
    Images images;
    auto page = makePage();
    useOwnRunnerFiles(*page, "rgbpage_layout");
    // Six images: the program's perplexity of 5 needs more points than that.
    ofJson data = pageData(images.path("black.png"), 0);
    for (int i = 0; i < 6; ++i)
        data["points"].push_back(imageJson(images.path("black.png"), {0.5f, 0.5f}, 20, 20,
                                           {{"1/1", 0.15f * i}, {"1/2", 1 - 0.1f * i}}));
    ASSERT_TRUE(page->loadJson(data));
    frame(*page);
    // Arrange is opened, and a frame is run, before analyze is clicked.
    click(page->arrangeFolder);
    frame(*page);
    click(page->getPanel()->getButton("analyze"));
    ASSERT_TRUE(page->analysis.isRunning());
    // The request file holds all six points and the names of both parameters.
    const ofJson request = readJsonFile(page->analysis.getInputFile());
    EXPECT_EQ(request["points"].size(), 6u);
    EXPECT_EQ(request["parameters"], (ofJson{"1/1", "1/2"}));

    // Two frames are enough for the program to finish and for its result to be read.
    for (int i = 0; i < 2; ++i)
        frame(*page);
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(page->map.featureNames, (std::vector<std::string>{"tsne_x", "tsne_y"}));
    EXPECT_EQ(page->map.getAxes(), std::make_pair(std::string("tsne_x"), std::string("tsne_y")));
    ASSERT_EQ(page->map.points.size(), 6u);
    // Each image at its two features, pulled back only at the right and bottom.
    for (const RGBPoint& p : page->map.points) {
        const float fx = p.getFeature("tsne_x"), fy = p.getFeature("tsne_y");
        // On the 200 map, a 20 px image whose feature would put its far edge past 200 is pulled
        // back to (200 - 20) / 200 = 0.9.
        EXPECT_FLOAT_EQ(p.getPosition().x, 200 * fx + 20 > 200 ? 0.9f : fx);
        EXPECT_FLOAT_EQ(p.getPosition().y, 200 * fy + 20 > 200 ? 0.9f : fy);
        EXPECT_EQ(p.parameters.size(), 2u);
        EXPECT_EQ(p.getImagePath(), images.path("black.png"));
    }
    // The x dropdown follows the new axis.
    EXPECT_EQ(page->getSortPanel()->getDropdown("sort-x")->getLabel(), "x:tsne_x");
}

TEST(RGBPage, AnAnalysisAnsweringErrorChangesNothing) {
    Images images;
    auto page = makePage();
    useOwnRunnerFiles(*page, "rgbpage_error");
    // Three images are too few for the perplexity: the program says "error".
    ASSERT_TRUE(page->loadJson(pageData(images.path("black.png"), 3)));
    frame(*page);
    click(page->arrangeFolder);
    frame(*page);
    // This save, taken after Arrange was opened and before analyze, is compared with the page
    // after the error.
    const ofJson before = page->saveJson();
    click(page->getPanel()->getButton("analyze"));
    ASSERT_TRUE(page->analysis.isRunning());
    frame(*page);
    // The program's output holds "error", which the page must not act on.
    ASSERT_TRUE(readJsonFile(page->analysis.getOutputFile()).contains("error"));
    frame(*page);
    EXPECT_FALSE(page->analysis.isRunning());
    EXPECT_EQ(page->saveJson(), before);
}

namespace {

// Joins the name=value pairs into one string, so a failed comparison prints both queues readably.
std::string describe(const std::vector<ValueMessage>& queue) {
    std::string text;
    for (const ValueMessage& v : queue)
        text += v.name + "=" + std::to_string(v.value) + " ";
    return text;
}

}  // namespace

// A page whose map is left undrawn while neither it nor its tile is shown
// shows, once back in the page view or the grid tile, the same pixels as a
// page drawn in every frame; its values leave the same way shown or not.
TEST(RGBPage, AMapLeftUndrawnOffScreenShowsWhatOneDrawnEveryFrameShows) {
    Images images;
    std::unique_ptr<TestRGBPage> shown = makePage(), hidden = makePage();
    ofJson data = pageData(images.path("black.png"), 3);
    data["active"] = true;
    for (TestRGBPage* page : {shown.get(), hidden.get()}) {
        // Both pages send values, so that their queues can be compared.
        page->setSendsValues(true);
        ASSERT_TRUE(page->loadJson(data));
        page->clearQueues();
    }
    enum View { pageView, gridTile, offScreen };
    struct Step {
        const char* what;
        View view;
        std::function<void(TestRGBPage&)> act;
    };
    // Moves the control to (x, y) through two control addresses.
    auto control = [](float x, float y) {
        return [x, y](TestRGBPage& p) {
            p.controlInput("control/x", x);
            p.controlInput("control/y", y);
        };
    };
    auto nothing = [](TestRGBPage&) {};
    const std::vector<Step> steps = {
        {"first frame", pageView, control(0.15f, 0.55f)},
        {"off screen: the control moves onto the second image", offScreen, control(0.45f, 0.55f)},
        {"off screen: an image moves", offScreen,
         [](TestRGBPage& p) { p.controlInput("point/2/x", 0.6f); }},
        {"back in the grid", gridTile, nothing},
        {"the control moves in the page view", pageView, control(0.7f, 0.3f)},
        {"off screen: inactive", offScreen, [](TestRGBPage& p) { p.controlInput("active", 0); }},
        {"back in the page view", pageView, nothing},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (TestRGBPage* page : {shown.get(), hidden.get()}) {
            step.act(*page);
            // The page is selected only in the page view; the grid tile shows it unselected.
            page->setSelected(step.view == pageView);
            // shown is always on screen; hidden is off screen on the offScreen steps, the only
            // steps where the two pages differ.
            page->setOnScreen(page == shown.get() || step.view != offScreen);
            page->update();
        }
        // The values leave the same whether the map was drawn or not.
        EXPECT_EQ(describe(hidden->valueQueueView()), describe(shown->valueQueueView()));
        shown->clearQueues();
        hidden->clearQueues();
        // Nothing is rendered on off-screen steps.
        if (step.view == offScreen) continue;
        auto show = [&](TestRGBPage& p) {
            // Renders the page view, or a 90 x 90 thumbnail at (10, 10), into a 320 x 240 image.
            return renderToPixels(320, 240, [&] {
                if (step.view == pageView)
                    p.draw();
                else
                    p.drawThumbnail(10, 10, 90, 90, 6);
            });
        };
        // An empty string means no pixel differs.
        EXPECT_EQ(firstDifference(show(*hidden), show(*shown)), "");
    }
}

// The buffer of a map off screen is left as it was: the frame is not drawn.
TEST(RGBPage, AMapOffScreenLeavesItsBufferAsItWas) {
    Images images;
    auto page = makePage();
    ofJson data = pageData(images.path("black.png"), 1);
    data["active"] = true;
    ASSERT_TRUE(page->loadJson(data));
    // The control is placed on the image at (0.15, 0.55).
    page->controlInput("control/x", 0.15f);
    page->controlInput("control/y", 0.55f);
    page->setOnScreen(true);
    page->update();
    ofPixels before, after;
    page->map.fbo.readToPixels(before);
    // The control moves off the image, and the page then updates once while off screen.
    page->controlInput("control/x", 0.8f);
    page->setOnScreen(false);
    page->update();
    page->map.fbo.readToPixels(after);
    // The buffer is unchanged although the control moved.
    EXPECT_EQ(firstDifference(after, before), "");
    page->setOnScreen(true);
    page->update();
    page->map.fbo.readToPixels(after);
    // Once back on screen, the update draws the moved control.
    EXPECT_NE(firstDifference(after, before), "");
}
