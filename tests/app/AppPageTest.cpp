// A module's page as a user drives it in the running application: input
// goes through the main loop, so the panels hear each event before the
// application hands it on to the page.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "GuiInput.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "ofKeys.h"

namespace {

// Three points carrying the feature "f" (0, 1, 2) and the parameters "1/7"
// and "1/8" (0.9, 0.5, 0.1).
ofJson featurePageData() {
    ofJson data = {{"active", false},
                   {"parameters", {"1/7", "1/8"}},
                   {"features", {"f"}},
                   {"selected", {"f", "f"}},
                   {"points", ofJson::array()}};
    for (int i = 0; i < 3; ++i)
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.5}, {"y", 0.5}}},
                                  {"parameters", {{"1/7", 0.3}, {"1/8", 0.9 - 0.4 * i}}},
                                  {"features", {{"f", i}}}});
    return data;
}

NNIPage& interpolatePage(AppHarness& h, int module = 0) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*h.app->graph.modules().at(std::size_t(module)))
        .getPage();
}

// Opens the module's page as a user does: two presses on its box.
void openPage(AppHarness& h, int module) {
    h.frame();
    glm::vec2 c = h.boxCentre(module);
    h.click(int(c.x), int(c.y));
    h.advance(100);
    h.click(int(c.x), int(c.y));
    h.frame();
}

// An Interpolate page with feature data, open, its sort panel shown.
NNIPage& sortPanelShown(AppHarness& h) {
    h.app->addModule("interpolate", 0.3f, 0.3f);
    NNIPage& page = interpolatePage(h);
    EXPECT_TRUE(page.loadJson(featurePageData()));
    openPage(h, 0);
    EXPECT_EQ(h.app->viewMode, ViewMode::page);
    EXPECT_TRUE(page.isShown());
    click(page.getPanel()->getFolder("Arrange"));
    h.frame();
    click(page.getPanel()->getToggle("showSortGui"));
    h.frame();
    EXPECT_TRUE(page.getSortPanel()->getVisible());
    return page;
}

// Opens the dropdown and chooses its option, one click each, a frame after each.
void choose(AppHarness& h, NNIPage& page, const char* dropdown, int option) {
    ofxDatGuiDropdown* d = page.getSortPanel()->getDropdown(dropdown);
    ASSERT_NE(d, nullptr);
    click(d);
    h.frame();
    ASSERT_TRUE(d->getIsExpanded());
    click(d->getChildAt(option));
    h.frame();
}

// A click on the label of the slider: it picks the slider without moving it.
void clickSliderLabel(AppHarness& h, NNIPage& page, const char* name) {
    ofxDatGuiSlider* s = page.getPanel()->getSlider(name);
    ASSERT_NE(s, nullptr);
    h.click(s->getX() + 10, s->getY() + s->getHeight() / 2);
    h.frame();
}

std::vector<float> xs(NNIPage& page) {
    std::vector<float> out;
    for (const Point& p : page.getMap().points)
        out.push_back(p.getPosition().x);
    return out;
}

const int kSelectCc = 1;  // the options: "f", then "select cc"

}  // namespace

TEST(PagePick, SelectCcThenAReleaseOnAParameterSliderArrangesThatAxis) {
    AppHarness h;
    REQUIRE_APP(h);
    NNIPage& page = sortPanelShown(h);
    ofxDatGuiDropdown* x = page.getSortPanel()->getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    const std::vector<float> before = xs(page);

    choose(h, page, "sort-x", kSelectCc);
    // Neither opening the dropdown again nor a click on the map ends the pick.
    click(x);
    h.frame();
    click(x);
    h.frame();
    h.click(300, 500);
    h.frame();
    EXPECT_EQ(xs(page), before);

    clickSliderLabel(h, page, "1/8");
    EXPECT_EQ(x->getLabel(), "x:1/8");
    std::vector<float> after = xs(page);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_FLOAT_EQ(after[0], 1);
    EXPECT_FLOAT_EQ(after[2], 0);
    EXPECT_EQ(page.getSortPanel()->getDropdown("sort-y")->getLabel(), "y:f");

    // The pick is over: another slider arranges nothing.
    clickSliderLabel(h, page, "1/7");
    EXPECT_EQ(xs(page), after);
    EXPECT_EQ(x->getLabel(), "x:1/8");
}

TEST(PagePick, TheNextReleaseOnTheMainPanelOffTheSlidersOnlyDisarms) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> choices;
        bool clickPanelFirst;
        const char* arranged;  // the dropdown relabelled by the slider, or none
    };
    const Case cases[] = {
        {"y armed", {{"sort-y", kSelectCc}}, false, "sort-y"},
        {"y armed, then the panel's label", {{"sort-y", kSelectCc}}, true, nullptr},
        {"select cc twice", {{"sort-x", kSelectCc}, {"sort-x", kSelectCc}}, false, nullptr},
        {"select cc, then a feature", {{"sort-x", kSelectCc}, {"sort-y", 0}}, false, nullptr},
        {"both armed: x is arranged",
         {{"sort-x", kSelectCc}, {"sort-y", kSelectCc}},
         false,
         "sort-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        REQUIRE_APP(h);
        NNIPage& page = sortPanelShown(h);
        for (const auto& [dropdown, option] : c.choices)
            choose(h, page, dropdown, option);
        if (c.clickPanelFirst) {
            click(page.getPanel()->getLabel("Parameters"));
            h.frame();
        }
        clickSliderLabel(h, page, "1/8");
        for (const char* dropdown : {"sort-x", "sort-y"}) {
            const std::string axis = dropdown == std::string("sort-x") ? "x:" : "y:";
            const bool arranged = c.arranged && dropdown == std::string(c.arranged);
            EXPECT_EQ(page.getSortPanel()->getDropdown(dropdown)->getLabel(),
                      axis + (arranged ? "1/8" : "f"))
                << dropdown;
        }
    }
}

TEST(PageGeometry, FitSquareCentresTheLargestSquareAndKeepsTheHalfPixel) {
    struct Case {
        int w, h;
        ofRectangle square;
    };
    const Case cases[] = {
        {901, 600, {150.5f, 0, 600, 600}}, {600, 901, {0, 150.5f, 600, 600}},
        {1200, 800, {200, 0, 800, 800}},   {601, 600, {0.5f, 0, 600, 600}},
        {300, 300, {0, 0, 300, 300}},      {0, 600, {0, 300, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(Page::fitSquare(c.w, c.h), c.square);
    }
}

TEST(PageGeometry, AWindowResizedByTheUserLaysEveryPageOutBesideItsPanel) {
    struct Case {
        int w, h;
        ofRectangle square;
        int panelX, sortX;
    };
    // The panel column is 300 wide at scale 1.
    const Case cases[] = {
        {901, 600, {0.5f, 0, 600, 600}, 600, 0},
        {1300, 800, {100, 0, 800, 800}, 900, 100},
        {900, 1000, {0, 200, 600, 600}, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        AppHarness h;
        REQUIRE_APP(h);
        h.app->addModule("interpolate", 0.3f, 0.3f);
        h.app->addModule("interpolate", 0.6f, 0.3f);
        NNIPage& page = interpolatePage(h, 1);
        ASSERT_TRUE(page.loadJson(featurePageData()));
        openPage(h, 1);
        ofSetWindowShape(c.w, c.h);
        // What the window's size callback hands to the main loop.
        h.loop().notifyWindowResized(c.w, c.h);
        h.frame();
        for (int module : {0, 1}) {
            NNIPage& p = interpolatePage(h, module);
            EXPECT_EQ(p.getSquare(), c.square) << module;
            EXPECT_EQ(p.getPanel()->getPosition(), glm::vec2(c.panelX, 0)) << module;
            EXPECT_EQ(p.getSortPanel()->getPosition(), glm::vec2(c.sortX, 0)) << module;
            EXPECT_EQ(p.getTotalWidth(), int(c.square.width) + 300) << module;
        }
        EXPECT_EQ(h.app->pageLeft, int(c.square.x));
        EXPECT_EQ(h.app->pageRight, int(c.square.x) + int(c.square.width) + 300);

        // The pointer is read against the new square: a move to a quarter
        // across and three quarters down puts the cursor there.
        h.loop().notifyMouseMoved(int(c.square.x + 0.25f * c.square.width + 0.5f),
                                  int(c.square.y + 0.75f * c.square.height));
        EXPECT_NEAR(page.getMap().getCursor().x, 0.25f, 0.002f);
        EXPECT_NEAR(page.getMap().getCursor().y, 0.75f, 0.002f);
        // The panel takes clicks at its new place.
        ofxDatGuiFolder* arrange = page.getPanel()->getFolder("Arrange");
        ASSERT_GE(arrange->getX(), c.panelX);
        click(arrange);
        EXPECT_TRUE(arrange->getIsExpanded());
    }
}

TEST(PageLearn, LeavingAPageSwitchesItsLearningOffAndUnticksTheToggle) {
    struct Case {
        const char* what;
        const char* toggle;  // in the folder "Control" or on the panel
        bool tab;            // leave by Tab to the next page, else by Escape
    };
    const Case cases[] = {
        {"MIDI learn, Escape", "controlLearn", false},
        {"MIDI learn, Tab", "controlLearn", true},
        {"parameter learn, Escape", "parameterLearn", false},
        {"parameter learn, Tab", "parameterLearn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h;
        REQUIRE_APP(h);
        h.app->addModule("interpolate", 0.3f, 0.3f);
        h.app->addModule("noise", 0.6f, 0.3f);
        NNIPage& page = interpolatePage(h);
        ASSERT_TRUE(page.loadJson(featurePageData()));
        openPage(h, 0);
        PagePanel& panel = *page.getPanel();
        click(panel.getFolder("Control"));
        h.frame();
        // The slider "x" is picked for MIDI learn by touching it.
        const bool midiLearn = c.toggle == std::string("controlLearn");
        if (midiLearn) {
            click(panel.getToggle("controlLearn"));
            ofRectangle track = panel.getSlider("x")->getTrackBounds();
            // Off its middle, where it stands: only a change reports.
            h.click(int(track.x + 0.25f * track.width), int(track.getCenter().y));
        } else {
            click(panel.getToggle("parameterLearn"));
        }
        h.frame();
        ASSERT_TRUE(panel.getToggle(c.toggle)->getChecked());

        if (c.tab)
            h.key(OF_KEY_TAB);
        else
            h.key(OF_KEY_ESC);
        h.frame();
        EXPECT_FALSE(page.isShown());
        EXPECT_FALSE(panel.getToggle(c.toggle)->getChecked());
        // MIDI that arrives now is neither learned nor taken as a parameter.
        h.app->graph.modules()[0]->midiInput("port", 2, 9, 0.5f);
        EXPECT_TRUE(page.getMidiMappings().empty());
        EXPECT_EQ(panel.getSlider("2/9"), nullptr);
        EXPECT_EQ(page.getMap().parameterTable.size(), 2u);

        if (midiLearn) {
            // Back on the page, the control picked before is still picked:
            // learning again maps it without touching it again.
            if (c.tab)
                h.key(OF_KEY_TAB);
            else
                openPage(h, 0);
            h.frame();
            ASSERT_TRUE(page.isShown());
            click(panel.getToggle("controlLearn"));
            h.frame();
            ASSERT_TRUE(panel.getToggle("controlLearn")->getChecked());
            h.app->graph.modules()[0]->midiInput("port", 2, 9, 0.5f);
            EXPECT_EQ(page.getMidiMappings(),
                      (std::map<std::string, std::string>{{"slider/x", "2/9"}}));
        }
    }
}
