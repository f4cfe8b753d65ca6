// A module's page as a user drives it in the running application: input
// goes through the main loop, so the panels hear each event before the
// application hands it on to the page.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "GuiInput.h"
#include "ModuleNode.h"
#include "NNIPage.h"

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
    return dynamic_cast<ModuleNode<NNIPage>&>(*h.app->modules.at(std::size_t(module))).getPage();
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
    EXPECT_EQ(h.app->viewMode, 1);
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
