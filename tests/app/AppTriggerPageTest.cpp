// The Trigger page as a user drives it in the running application: input
// goes through the main loop, so the panels hear each event before the
// application hands it on to the page.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "GuiInput.h"
#include "ModuleNode.h"
#include "TriggerPage.h"

namespace {

// Three triggers carrying the feature "f" (0, 1, 2) and the parameters "1/7"
// (0.3) and "1/8" (0.9, 0.5, 0.1).
ofJson featurePageData() {
    ofJson data = {{"active", false},
                   {"features", {"f"}},
                   {"selected", {"f", "f"}},
                   {"points", ofJson::array()}};
    for (int i = 0; i < 3; ++i)
        data["points"].push_back({{"pos", {{"x", 0.5}, {"y", 0.5}}},
                                  {"radius", 0.05},
                                  {"threshold", 0.75},
                                  {"switch", false},
                                  {"parameters", {{"1/7", 0.3}, {"1/8", 0.9 - 0.4 * i}}},
                                  {"features", {{"f", i}}}});
    return data;
}

std::vector<float> xs(const TriggerPage& page) {
    std::vector<float> out;
    for (const Trigger& t : page.getMap().points)
        out.push_back(t.getPosition().x);
    return out;
}

}  // namespace

TEST(TriggerPagePick, SelectCcThenAReleaseOnAParameterSliderArrangesThatAxis) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("trigger", 0.3f, 0.3f);
    TriggerPage& page =
        dynamic_cast<ModuleNode<TriggerPage>&>(*h.app->graph.modules().at(0)).getPage();
    ASSERT_TRUE(page.loadJson(featurePageData()));
    // Opened as a user opens it: two presses on its box.
    h.frame();
    glm::vec2 c = h.boxCentre(0);
    h.click(int(c.x), int(c.y));
    h.advance(100);
    h.click(int(c.x), int(c.y));
    h.frame();
    ASSERT_TRUE(page.isShown());
    click(page.getPanel()->getFolder("Arrange"));
    h.frame();
    click(page.getPanel()->getToggle("showSortGui"));
    h.frame();
    ofxDatGuiDropdown* x = page.getSortPanel()->getDropdown("sort-x");
    ASSERT_NE(x, nullptr);
    const std::vector<float> before = xs(page);

    click(x);
    h.frame();
    click(x->getChildAt(1));  // "f", then "select cc"
    h.frame();
    h.click(300, 500);  // on the map: the pick waits
    h.frame();
    EXPECT_EQ(xs(page), before);

    // The slider's label: picked without being moved.
    ofxDatGuiSlider* s = page.getPanel()->getSlider("1/8");
    ASSERT_NE(s, nullptr);
    h.click(s->getX() + 10, s->getY() + s->getHeight() / 2);
    h.frame();
    EXPECT_EQ(x->getLabel(), "x:1/8");
    // Only trigger 0's values are on the sliders, but every trigger is placed
    // by its own value.
    const std::vector<float> after = xs(page);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_FLOAT_EQ(after[0], 1);
    EXPECT_FLOAT_EQ(after[1], 0.5f);
    EXPECT_FLOAT_EQ(after[2], 0);
}
