// The map page template: set-up, the common and sort panels, the update that
// queues a changed output, visibility, drawing and the base page data.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "GuiInput.h"
#include "TestMapPage.h"

namespace {

// Builds n messages named p1 to pn whose values equal their number, so n = 3 gives ("p1", 1),
// ("p2", 2), ("p3", 3), and n <= 0 gives an empty list; sixty of them overflow the fifty-entry
// queue in the test below.
std::vector<ValueMessage> numbered(int n) {
    std::vector<ValueMessage> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"p" + std::to_string(i), float(i)});
    return out;
}

// A frame as the graph runs it for the page on screen.
template <class P>
void frame(P& page, bool selected = true) {
    // The selection is set before update so that the same frame's update already acts on it; the
    // visibility test expects the panels to follow a change after a single frame.
    page.setSelected(selected);
    page.update();
}

// The expected type, shown label and lookup name of one panel item; label and name can differ, as
// "Mouse control" is shown while getToggle finds it as "Mouse Control".
struct Item {
    ofxDatGuiType type;
    std::string label;
    std::string name;
};

void expectItems(const std::vector<ofxDatGuiComponent*>& items, const std::vector<Item>& expected,
                 const std::string& where) {
    // ASSERT returns from this helper only, so a wrong count skips the indexing below, which would
    // otherwise run past the shorter list, while the calling test goes on.
    ASSERT_EQ(items.size(), expected.size()) << where;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items are numbered from 1 in failure messages.
        SCOPED_TRACE(where + " item " + std::to_string(i + 1));
        EXPECT_EQ(items[i]->getType(), expected[i].type);
        EXPECT_EQ(items[i]->getLabel(), expected[i].label);
        EXPECT_EQ(items[i]->getName(), expected[i].name);
    }
}

}  // namespace

TEST(MapPage, SetUpLaysTheSquareOutBesideThePanelColumn) {
    auto page = makeMapPage();
    // The square sits 10 down from the top at 220 by 220, and 220 plus the panel's width of 100
    // gives the total width of 320.
    EXPECT_EQ(page->getSquare(), ofRectangle(0, 10, 220, 220));
    EXPECT_EQ(page->getTotalWidth(), 320);
    EXPECT_EQ(page->map.width, 1024);
    EXPECT_EQ(page->getHeaderLabel(), "test/1");
    EXPECT_EQ(page->getPanel()->getHeader()->getName(), "Header");
    EXPECT_FALSE(page->getPanel()->getHeader()->getDraggable());
    // The panel column starts where the square ends, at x 220.
    EXPECT_EQ(page->getPanel()->getPosition(), glm::vec2(220, 0));
    EXPECT_EQ(page->getPanel()->getWidth(), 100);
    EXPECT_EQ(page->getPanel()->scrollLimit, 240);
    // The page draws its panel itself, and the panel stays hidden and disabled until a frame runs
    // with the page selected.
    EXPECT_FALSE(page->getPanel()->getAutoDraw());
    EXPECT_FALSE(page->getPanel()->getVisible());
    EXPECT_FALSE(page->getPanel()->getEnabled());

    PagePanel* sort = page->getSortPanel();
    EXPECT_EQ(sort->getHeader()->getLabel(), "Select features");
    EXPECT_EQ(sort->getHeader()->getName(), "Header");
    // The sort panel sits at the origin, over the square's top-left corner, not in the panel
    // column.
    EXPECT_EQ(sort->getPosition(), glm::vec2(0, 0));
    EXPECT_FALSE(sort->getAutoDraw());
    EXPECT_FALSE(sort->getVisible());
}

TEST(MapPage, TheCommonPanelHoldsTheItemsOfTheTableInOrder) {
    auto page = makeMapPage();
    PagePanel& panel = *page->getPanel();
    using T = ofxDatGuiType;
    // "rate" is the test page's own item, added after the common ones.
    expectItems(panel.getItems(),
                {{T::TOGGLE, "Active", "active"},
                 {T::FOLDER, "Control", "Control"},
                 {T::FOLDER, "Arrange", "Arrange"},
                 {T::SLIDER, "rate", "rate"}},
                "panel");
    // The control folder's order is fixed; the dropdown's label reads "none" because no feedback
    // output is chosen at setup.
    expectItems(page->controlFolder->getItems(),
                {{T::TOGGLE, "Mouse control", "Mouse Control"},
                 {T::SLIDER, "x", "x"},
                 {T::SLIDER, "y", "y"},
                 {T::TOGGLE, "MIDI learn", "controlLearn"},
                 {T::BUTTON, "Clear MIDI mappings", "clearMIDI"},
                 {T::TOGGLE, "MIDI feedback", "midiFeedback"},
                 {T::TOGGLE, "Pickup", "midiPickup"},
                 {T::TOGGLE, "Relative 1", "midiRelative1"},
                 {T::TOGGLE, "Relative 2", "midiRelative2"},
                 {T::SLIDER, "Step", "midiStep"},
                 {T::DROPDOWN, "Feedback out: none", "midiFeedbackOutput"}},
                "Control");
    expectItems(page->arrangeFolder->getItems(),
                {{T::BUTTON, "Analyze", "analyze"}, {T::TOGGLE, "Select features", "showSortGui"}},
                "Arrange");

    // Both folders start collapsed, so their items take no room until opened.
    EXPECT_FALSE(page->controlFolder->getIsExpanded());
    EXPECT_FALSE(page->arrangeFolder->getIsExpanded());
    EXPECT_FALSE(panel.getToggle("active")->getChecked());
    // Mouse control starts ticked here because the page's mouseControl flag defaults to true; the
    // next test sets it false.
    EXPECT_TRUE(panel.getToggle("Mouse Control")->getChecked());
    EXPECT_FALSE(panel.getToggle("controlLearn")->getChecked());
    EXPECT_FALSE(panel.getToggle("showSortGui")->getChecked());
    // Both cursor sliders run from 0 to 1, start in the middle and show two decimals.
    for (const char* name : {"x", "y"}) {
        const ofxDatGuiSlider* s = panel.getSlider(name);
        EXPECT_EQ(s->getMin(), 0);
        EXPECT_EQ(s->getMax(), 1);
        EXPECT_EQ(s->getValue(), 0.5);
        EXPECT_EQ(s->getPrecision(), 2);
    }

    // The page theme on every item, and the border (width 0) on "active",
    // both folders and the page's own items only.
    const PageTheme pageTheme;
    for (const char* name : {"active", "Mouse Control", "controlLearn"})
        EXPECT_EQ(panel.getToggle(name)->getTheme().color.background, pageTheme.color.background);
    // The casts give the initializer list one element type so the toggle, the folders and the
    // slider can share a loop.
    for (ofxDatGuiComponent* c : {static_cast<ofxDatGuiComponent*>(panel.getToggle("active")),
                                  static_cast<ofxDatGuiComponent*>(page->controlFolder),
                                  static_cast<ofxDatGuiComponent*>(page->arrangeFolder),
                                  static_cast<ofxDatGuiComponent*>(panel.getSlider("rate"))}) {
        EXPECT_EQ(c->getBorderColor(), ofColor(240, 255)) << c->getLabel();
        EXPECT_EQ(c->getBorderWidth(), 0);
    }
    // An item inside a folder keeps the theme's own border colour, which shows the border is set
    // only on the top-level items.
    EXPECT_NE(panel.getSlider("x")->getBorderColor(), ofColor(240, 255));
}

TEST(MapPage, MouseControlStartsAsThePageSetIt) {
    // Built by hand rather than through makeMapPage so that mouseControl can be changed before
    // setup reads it to tick the toggle.
    auto page = std::make_unique<TestMapPage<CursorMap>>();
    page->mouseControl = false;
    page->setup("test/2", 64, 64, 100, ofTrueTypeFont(), 50);
    EXPECT_FALSE(page->getPanel()->getToggle("Mouse Control")->getChecked());
}

TEST(MapPage, QueuesTheOutputOnlyWhenItChanges) {
    auto page = makeMapPage();
    page->map.active = true;
    page->map.nextOutput = {{"a", 0.5f}, {"b", 1}};
    // Nothing has been queued yet, so the first non-empty output counts as a change and both
    // entries go out.
    frame(*page);
    ASSERT_EQ(page->valueQueueView().size(), 2u);
    // Emptying the queues means each later check sees only what the next frame added.
    page->clearQueues();

    // At rest nothing is sent.
    frame(*page);
    // The same two values as last time: no message at all.
    EXPECT_TRUE(page->valueQueueView().empty());

    // One changed value sends the whole list again.
    page->map.nextOutput[1].value = 0.25f;
    frame(*page);
    // Both entries are resent, the unchanged "a" as well as the changed "b".
    std::vector<ValueMessage> queued = page->valueQueueView();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].name, "a");
    EXPECT_EQ(queued[1].value, 0.25f);
    page->clearQueues();

    // A renamed entry counts as a change too.
    page->map.nextOutput[0].name = "c";
    frame(*page);
    EXPECT_EQ(page->valueQueueView().size(), 2u);
}

TEST(MapPage, AnInactiveMapQueuesNothingAndKeepsTheLastOutput) {
    auto page = makeMapPage();
    page->map.active = true;
    page->map.nextOutput = {{"a", 0.5f}};
    frame(*page);
    page->clearQueues();

    page->map.active = false;
    // Only the current output moves here; the queued-output record below must not follow it while
    // the map is inactive.
    page->map.output = {{"a", 0.75f}};
    frame(*page);
    EXPECT_TRUE(page->valueQueueView().empty());
    ASSERT_EQ(page->lastOutput.size(), 1u);
    // lastOutput still holds 0.5, the value of the last frame that queued, not the 0.75 set while
    // inactive.
    EXPECT_EQ(page->lastOutput[0].value, 0.5f);

    // Active again with the output last queued: nothing new to send.
    page->map.active = true;
    // nextOutput is still {a, 0.5}, equal to lastOutput, so coming back active alone sends
    // nothing.
    frame(*page);
    EXPECT_TRUE(page->valueQueueView().empty());
    page->map.nextOutput = {{"a", 0.75f}};
    frame(*page);
    // 0.75 differs from the recorded 0.5, so the one-entry list is queued.
    EXPECT_EQ(page->valueQueueView().size(), 1u);
}

TEST(MapPage, AnEmptyFirstOutputQueuesNothing) {
    auto page = makeMapPage();
    page->map.active = true;
    // An empty nextOutput on the first frame is not treated as a change, so nothing is queued.
    frame(*page);
    EXPECT_TRUE(page->valueQueueView().empty());
}

TEST(MapPage, AChangedListOfSixtyLeavesItsLastFiftyInTheQueue) {
    auto page = makeMapPage();
    page->map.active = true;
    page->map.nextOutput = numbered(60);
    frame(*page);
    std::vector<ValueMessage> queued = page->valueQueueView();
    // Of 60 entries only the last 50 stay queued: p1 to p10 are dropped and p11 to p60 remain.
    ASSERT_EQ(queued.size(), 50u);
    EXPECT_EQ(queued.front().name, "p11");
    EXPECT_EQ(queued.back().name, "p60");
    // The record of the last output keeps all 60 even though the queue was cut.
    EXPECT_EQ(page->lastOutput.size(), 60u);
}

TEST(MapPage, TheOutputGoesToTheQueuesOfThePagesOutputKinds) {
    struct Case {
        bool values, multiValues, strings;
    };
    // Values only, then multi-values and strings together, then none, so each queue is checked
    // both filled and left empty.
    for (Case c : {Case{true, false, false}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.values) + std::to_string(c.multiValues) +
                     std::to_string(c.strings));
        auto page = makeMapPage(false, c.values, c.multiValues, c.strings);
        page->map.active = true;
        page->map.nextOutput = {{"a", 0.5f}, {"b", 1}, {"c", 1000000}};
        frame(*page);
        EXPECT_EQ(page->valueQueueView().size(), c.values ? 3u : 0u);
        EXPECT_EQ(page->multiValueQueueView().size(), c.multiValues ? 3u : 0u);
        if (c.strings)
            EXPECT_EQ(page->stringOutputsView(),
                      (std::vector<std::string>{"a;0.5", "b;1", "c;1e+06"}));
        else
            EXPECT_TRUE(page->stringOutputsView().empty());
        // No output kind fills the edit queue.
        EXPECT_TRUE(page->editQueueView().empty());
    }
}

TEST(MapPage, PanelsTakeClicksOnlyWhileThePageIsShown) {
    auto page = makeMapPage();
    PagePanel& panel = *page->getPanel();
    // "Select features" ticked while the page is not shown: the sort panel
    // stays hidden, and the main panel ignores a click on "Control".
    page->showSortGui = true;
    frame(*page, false);
    EXPECT_FALSE(panel.getVisible());
    EXPECT_FALSE(page->getSortPanel()->getVisible());
    // The panel is hidden and disabled, so the click leaves the folder closed.
    click(page->controlFolder);
    EXPECT_FALSE(page->controlFolder->getIsExpanded());

    // Selected again with showSortGui still true, both panels become visible and enabled in this
    // one frame.
    frame(*page);
    EXPECT_TRUE(panel.getVisible());
    EXPECT_TRUE(panel.getEnabled());
    EXPECT_TRUE(page->getSortPanel()->getVisible());
    EXPECT_TRUE(page->getSortPanel()->getEnabled());
    page->showSortGui = false;
    frame(*page);
    // Unticking the flag hides the sort panel at the next update.
    EXPECT_FALSE(page->getSortPanel()->getVisible());

    // On screen, the folder opens and "Select features" shows the sort
    // panel from the next update on.
    click(page->arrangeFolder);
    // A click on a shown panel acts at once, without waiting for a frame.
    ASSERT_TRUE(page->arrangeFolder->getIsExpanded());
    frame(*page);
    click(panel.getToggle("showSortGui"));
    // The toggle sets the page's flag at once, but the sort panel only appears after the following
    // update.
    EXPECT_TRUE(page->showSortGui);
    frame(*page);
    EXPECT_TRUE(page->getSortPanel()->getVisible());

    // Leaving the screen hides both again.
    frame(*page, false);
    EXPECT_FALSE(panel.getVisible());
    EXPECT_FALSE(page->getSortPanel()->getVisible());
}

TEST(MapPage, DrawShowsTheMapInTheSquareAndAGreyBandBehindThePanel) {
    auto page = makeMapPage();
    frame(*page);
    ofPixels px = renderToPixels(320, 240, [&] { page->draw(); });
    EXPECT_EQ(page->map.drawn.x, 0);
    EXPECT_EQ(page->map.drawn.y, 10);
    EXPECT_EQ(page->map.drawn.w, 220);
    EXPECT_EQ(page->map.drawn.h, 220);
    // Pixel (110, 120) is the middle of the square that spans x 0 to 220 and y 10 to 230, where
    // the test map paints red.
    EXPECT_TRUE(colorNear(px.getColor(110, 120), ofColor(255, 0, 0)));
    // Above the square, in the 10-pixel top strip, the white background shows.
    EXPECT_TRUE(colorNear(px.getColor(110, 5), ofColor(255)));
    // The band runs as high as the square, under the collapsed panel.
    EXPECT_TRUE(colorNear(px.getColor(300, 215), ofColor(50)));
    // At y 235 the band has ended, since it stops at the square's bottom edge of 230.
    EXPECT_TRUE(colorNear(px.getColor(300, 235), ofColor(255)));
    // The panel's header is drawn over the band.
    EXPECT_FALSE(colorNear(px.getColor(300, 5), ofColor(50), 10));
}

TEST(MapPage, SelectFeaturesVeilsTheMapInWhiteAndDrawsTheSortPanel) {
    auto page = makeMapPage();
    page->showSortGui = true;
    frame(*page);
    // With showSortGui set before the frame, the sort panel is visible when drawn.
    ofPixels px = renderToPixels(320, 240, [&] { page->draw(); });
    // White at alpha 100 over red (the frame buffer blends its alpha
    // channel too, so only the colour counts).
    ofColor veiled = px.getColor(200, 200);
    // White at alpha 100 over red gives 255 in red and about 100 in green and blue (100/255 of 255
    // plus 155/255 of 0), so alpha is forced to 255 and only the colour is compared.
    veiled.a = 255;
    EXPECT_TRUE(colorNear(veiled, ofColor(255, 100, 100), 3));
    // The sort panel's header at the square's left edge is neither.
    ofColor header = px.getColor(20, 3);
    EXPECT_FALSE(colorNear(header, ofColor(255, 100, 100), 10));
    EXPECT_FALSE(colorNear(header, ofColor(255, 0, 0), 10));
}

TEST(MapPage, AThumbnailDrawsTheMapInsideItsMarginOnBlack) {
    auto page = makeMapPage();
    // Thumbnail at (10, 20), 100 by 80, with margin 5.
    ofPixels px = renderToPixels(320, 240, [&] { page->drawThumbnail(10, 20, 100, 80, 5); });
    // The map is 5 smaller in each dimension (95 by 75) and starts 2 in from the thumbnail corner,
    // at (12, 22).
    EXPECT_EQ(page->map.drawn.x, 12);
    EXPECT_EQ(page->map.drawn.y, 22);
    EXPECT_EQ(page->map.drawn.w, 95);
    EXPECT_EQ(page->map.drawn.h, 75);
    // One pixel outside the map's corner, the thumbnail's black shows.
    EXPECT_TRUE(colorNear(px.getColor(11, 21), ofColor(0)));
    EXPECT_TRUE(colorNear(px.getColor(12, 22), ofColor(255, 0, 0)));
    EXPECT_TRUE(colorNear(px.getColor(106, 96), ofColor(255, 0, 0)));
    // The map covers x 12 to 106 and y 22 to 96, so (107, 97) is already black margin.
    EXPECT_TRUE(colorNear(px.getColor(107, 97), ofColor(0)));
    EXPECT_TRUE(colorNear(px.getColor(109, 99), ofColor(0)));
    // (110, 100) is just past the thumbnail's 100 by 80 box, where the white background is.
    EXPECT_TRUE(colorNear(px.getColor(110, 100), ofColor(255)));
}

TEST(MapPage, SetPaletteReplacesTheMapsPaletteWhole) {
    auto page = makeMapPage();
    ASSERT_EQ(page->map.palette.size(), 20u);
    // Two colours replace the twenty rather than being added to them.
    page->setPalette({ofColor(1, 2, 3), ofColor(4, 5, 6)});
    EXPECT_EQ(page->map.palette, (std::vector<ofColor>{ofColor(1, 2, 3), ofColor(4, 5, 6)}));
}

TEST(MapPage, TheBasePageDataHoldsTheActiveFlag) {
    auto page = makeMapPage();
    // The base page data holds only the active key, taken from the map's active flag.
    EXPECT_EQ(page->saveJson(), (ofJson{{"active", false}}));
    page->map.active = true;
    EXPECT_EQ(page->saveJson(), (ofJson{{"active", true}}));
}
