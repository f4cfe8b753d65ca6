// The page panel's slider cache and scroll, and the page theme as drawn.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "PagePanel.h"
#include "PageTheme.h"

namespace {

// A page panel of parameter sliders named by their labels, at (x, y).
std::unique_ptr<PagePanel> makePanel(const std::vector<std::string>& sliders, int x = 0,
                                     int y = 0) {
    auto panel = std::make_unique<PagePanel>();
    // Kept out of automatic drawing, so a test draws the panel only when it calls draw itself, as
    // the theme test does inside renderToPixels.
    panel->setAutoDraw(false);
    panel->setTheme(std::make_shared<PageTheme>());
    // 300 pixels wide, with 0.3 of that width given to the labels.
    panel->setWidth(300, 0.3f);
    panel->setPosition(x, y);
    for (const auto& name : sliders)
        panel->addSlider(name, 0, 1);
    return panel;
}

// Rows of exactly 100 pixels without gaps, for round panel heights.
class TallRows : public ofxDatGuiTheme {
  public:
    TallRows() {
        // With rows of 100 and no margin, twelve sliders give the 1200-pixel panel asserted in the
        // scroll test.
        layout.height = 100;
        layout.vMargin = 0;
        // Recomputes the theme's derived values from the layout just set.
        init();
    }
};

// The slider's bounds as they stand now, to compare with what the panel cached earlier.
ofRectangle boundsOf(const ofxDatGuiSlider* s) {
    return ofRectangle(float(s->getX()), float(s->getY()), float(s->getWidth()),
                       float(s->getHeight()));
}

}  // namespace

TEST(PagePanel, CachingAMovedSliderAgainKeepsTheFirstBoundsUntilRefreshed) {
    auto panel = makePanel({"1/7"}, 900, 0);
    ofxDatGuiSlider* s = panel->getSlider("1/7");
    // The first cacheRect of a name records the slider's bounds at that moment.
    panel->cacheRect("1/7");
    const ofRectangle first = boundsOf(s);
    EXPECT_EQ(panel->sliderRects.at("1/7"), first);
    panel->setPosition(900, -40);
    // The slider has moved 40 pixels up, but a name already in the cache keeps its old rectangle.
    panel->cacheRect("1/7");
    EXPECT_EQ(panel->sliderRects.at("1/7"), first);
    // Recomputes every cached name from where its slider stands now.
    panel->refreshRects();
    EXPECT_EQ(panel->sliderRects.at("1/7"), boundsOf(s));
    EXPECT_EQ(panel->sliderRects.at("1/7").y, first.y - 40);
    // A name the panel has no slider of is not cached.
    panel->cacheRect("9/9");
    EXPECT_EQ(panel->sliderRects.count("9/9"), 0u);
}

// Each edge is tried on the border, a miss, and one pixel inside, a hit, plus one point well
// outside; a miss gives "".
TEST(PagePanel, HitTestCountsOnlyPointsStrictlyInside) {
    auto panel = makePanel({"1/7"}, 100, 50);
    panel->cacheRect("1/7");
    const ofRectangle r = panel->sliderRects.at("1/7");
    const int left = int(r.x), top = int(r.y), right = int(r.x + r.width),
              bottom = int(r.y + r.height), midX = left + 20, midY = top + 5;
    struct Case {
        int x, y;
        bool hit;
    };
    for (Case c :
         {Case{left, midY, false}, Case{left + 1, midY, true}, Case{midX, top, false},
          Case{midX, top + 1, true}, Case{right, midY, false}, Case{right - 1, midY, true},
          Case{midX, bottom, false}, Case{midX, bottom - 1, true}, Case{left - 10, midY, false}}) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(panel->hitTest(c.x, c.y), c.hit ? "1/7" : "");
    }
}

TEST(PagePanel, WhereCachedBoundsOverlapTheNameThatSortsFirstWins) {
    auto panel = makePanel({"2/1", "1/9"});
    // Only "1/9" is cached, at the second row's bounds.
    panel->cacheRect("1/9");  // the second row
    const ofRectangle second = panel->sliderRects.at("1/9");
    // Moving the panel down by the second row's offset puts the first slider on the cached
    // rectangle, so both names share those bounds.
    panel->setPosition(0, int(second.y));  // the first slider takes its place
    panel->cacheRect("2/1");
    ASSERT_EQ(panel->sliderRects.at("2/1"), second);
    const int x = int(second.x) + 10, y = int(second.y) + 5;
    // "1/9" sorts before "2/1", so it is the one found.
    EXPECT_EQ(panel->hitTest(x, y), "1/9");
    panel->removeSlider("1/9");
    // Once "1/9" is gone, the same point falls to "2/1".
    EXPECT_EQ(panel->hitTest(x, y), "2/1");
}

TEST(PagePanel, RemovingAnUncachedNameLeavesThePanelAsItWas) {
    auto panel = makePanel({"1/7", "1/8"});
    const std::vector<ofxDatGuiComponent*> before = panel->getItems();
    panel->cacheRect("1/8");
    // "1/7" has no cache entry, so the call leaves its slider, the item list and the cache as they
    // were.
    panel->removeSlider("1/7");
    EXPECT_EQ(panel->getItems(), before);
    EXPECT_NE(panel->getSlider("1/7"), nullptr);
    EXPECT_EQ(panel->sliderRects.size(), 1u);
}

TEST(PagePanel, ARemovedSliderLeavesTheItemListButTheRowsBelowStayUntilTheNextLayout) {
    auto panel = makePanel({"1/7", "1/8", "1/9"});
    ofxDatGuiSlider* middle = panel->getSlider("1/8");
    ofxDatGuiSlider* last = panel->getSlider("1/9");
    const int lastY = last->getY();
    for (const char* name : {"1/7", "1/8", "1/9"})
        panel->cacheRect(name);

    // What a page does on a right click over a parameter slider.
    panel->refreshRects();
    const std::string hit = panel->hitTest(middle->getX() + 10, middle->getY() + 5);
    ASSERT_EQ(hit, "1/8");
    // The hit slider leaves the item list and the cache at once, but nothing is laid out again
    // here.
    panel->removeSlider(hit);
    EXPECT_EQ(panel->getSlider("1/8"), nullptr);
    EXPECT_EQ(panel->sliderRects.count("1/8"), 0u);
    EXPECT_EQ(panel->getItems().size(), 2u);
    EXPECT_EQ(last->getY(), lastY);
    // Setting the same position lays the rows out again, and the last row moves up into the freed
    // row.
    panel->setPosition(panel->getX(), panel->getY());
    EXPECT_EQ(last->getY(), middle->getY());
}

TEST(PagePanel, RemovingAllSlidersEmptiesTheCacheAndKeepsTheOtherItems) {
    auto panel = makePanel({});
    // A non-slider item, which removeAllSliders must leave in place.
    ofxDatGuiLabel* label = panel->addLabel("Parameters");
    for (const char* name : {"1/7", "3/45", "1/12"}) {
        panel->addSlider(name, 0, 1, 0.3);
        panel->cacheRect(name);
    }
    panel->removeAllSliders();
    EXPECT_TRUE(panel->sliderRects.empty());
    EXPECT_EQ(panel->getItems(), std::vector<ofxDatGuiComponent*>({label}));
}

TEST(PagePanel, ATallPanelScrollsInStepsUntilItsBottomReachesTheLimitAndNoFurther) {
    PagePanel panel;
    panel.setAutoDraw(false);
    panel.setTheme(std::make_shared<TallRows>());
    for (int i = 0; i < 12; ++i)
        panel.addSlider(std::to_string(i), 0, 1);
    panel.setPosition(900, 0);
    ASSERT_EQ(panel.getHeight(), 1200);
    // The bottom may rise to 800, so the lowest top is 800 - 1200 = -400.
    panel.setScrollLimit(800);
    EXPECT_EQ(panel.scrollLimit, 800);

    // A step that would put the top below 0 is refused.
    panel.scroll(5);  // the top never comes below the window's top edge
    EXPECT_EQ(panel.getY(), 0);
    // The first 80 steps of -5 land exactly on -400, and every later step is refused.
    for (int i = 0; i < 100; ++i)
        panel.scroll(-5);
    EXPECT_EQ(panel.getY(), -400);
    // Scrolling moves only the vertical position.
    EXPECT_EQ(panel.getX(), 900);
    panel.setPosition(900, -398);
    // -398 - 5 = -403 passes -400, so the step is refused whole rather than cut short.
    panel.scroll(-5);  // would overshoot: not taken at all
    EXPECT_EQ(panel.getY(), -398);
    panel.setPosition(900, -3);
    // -3 + 5 = 2 would pass the top edge, so the panel stays put.
    panel.scroll(5);
    EXPECT_EQ(panel.getY(), -3);

    // A panel shorter than the limit never scrolls.
    PagePanel shortPanel;
    shortPanel.setAutoDraw(false);
    shortPanel.addSlider("x", 0, 1);
    shortPanel.setScrollLimit(800);
    // This panel's height is under the 800 limit, so the step up is refused.
    shortPanel.scroll(-5);
    EXPECT_EQ(shortPanel.getY(), 0);
}

TEST(PageTheme, ADrawnPanelShowsTheThemesColoursAndNoStripe) {
    auto panel = makePanel({}, 0, 0);
    panel->addHeader("interpolate/1", false);
    ofxDatGuiSlider* s = panel->addSlider("x", 0, 1, 0.5);
    ofxDatGuiButton* b = panel->addButton("Analyze");
    // The panel is drawn off screen into a 320 x 120 picture that the checks sample.
    ofPixels px = renderToPixels(320, 120, [&] { panel->draw(); });

    const ofColor panelBackground(0xD8, 0xD8, 0xDB), item(0xFC, 0xFA, 0xFD), fill(0x6E, 0x6E, 0x6E),
        track(0xE9, 0xE9, 0xE9);
    ofRectangle t = s->getTrackBounds();
    // A sample row through the vertical middle of the slider's track.
    const int trackY = int(t.y + t.height / 2);
    // One pixel above the button falls in the gap between rows, which shows the panel background.
    EXPECT_TRUE(colorNear(px.getColor(150, b->getY() - 1), panelBackground));  // gap between rows
    EXPECT_TRUE(colorNear(px.getColor(b->getX() + b->getWidth() - 3, b->getY() + 3), item));
    // The slider's very first column already shows the item colour, so there is no edge stripe.
    EXPECT_TRUE(colorNear(px.getColor(s->getX(), s->getY() + 3), item));  // no stripe at the edge
    // The value 0.5 fills the left half of the track, so a point a quarter along shows the fill
    // and a point three quarters along shows the bare track.
    EXPECT_TRUE(colorNear(px.getColor(int(t.x + t.width * 0.25f), trackY), fill));
    EXPECT_TRUE(colorNear(px.getColor(int(t.x + t.width * 0.75f), trackY), track));
}
