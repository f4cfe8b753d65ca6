// The scroll view: clicks on its items, lookup, removal and the wheel.

#include <gtest/gtest.h>

#include <vector>

#include "GuiInput.h"
#include "ofxDatGuiScrollView.h"

namespace {

// Builds a list titled "Gestures" with room for five rows, labelled "gesture 00", "gesture 01" and
// so on. Auto-draw is off, so the test alone drives updates. Its top-left corner sits at (20,
// 100), which the wheel test below relies on.
std::unique_ptr<ofxDatGuiScrollView> makeList(int n) {
    auto list = std::make_unique<ofxDatGuiScrollView>("Gestures", 5);
    list->setAutoDraw(false);
    list->setPosition(20, 100);
    for (int i = 0; i < n; ++i)
        list->add("gesture 0" + std::to_string(i));
    return list;
}

}  // namespace

// A click reaches the handler as exactly one event holding the list, the clicked button, its index
// and its label. Once the list is hidden, the same click adds no event.
TEST(ScrollView, AClickOnAnItemReportsTheItemAndItsIndex) {
    auto list = makeList(3);
    EXPECT_EQ(list->getName(), "Gestures");
    std::vector<ofxDatGuiScrollViewEvent> events;
    list->onScrollViewEvent([&](ofxDatGuiScrollViewEvent e) { events.push_back(e); });
    click(list->get(1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parent, list.get());
    EXPECT_EQ(events[0].target, list->get(1));
    EXPECT_EQ(events[0].index, 1);
    EXPECT_EQ(events[0].target->getLabel(), "gesture 01");
    list->setVisible(false);
    click(list->get(1));
    EXPECT_EQ(events.size(), 1u);
}

TEST(ScrollView, ItemsAreFoundIgnoringCaseAndRemovedByItemOrIndex) {
    auto list = makeList(3);
    // The lookup ignores case: "GESTURE 01" finds the button labelled "gesture 01". A name that
    // matches no label gives nullptr.
    ofxDatGuiButton* second = list->getItemByName("GESTURE 01");
    ASSERT_EQ(second, list->get(1));
    EXPECT_EQ(list->getItemByName("gesture 9"), nullptr);
    // Removing the middle item moves "gesture 02" to index 1. It is laid out one row below index
    // 0, a row being the item's height plus the theme's vertical margin.
    EXPECT_TRUE(list->remove(second));
    EXPECT_EQ(list->getNumItems(), 2);
    EXPECT_EQ(list->get(1)->getLabel(), "gesture 02");
    EXPECT_EQ(list->get(1)->getY(), list->get(0)->getY() + list->get(0)->getHeight() +
                                        list->get(0)->getTheme().layout.vMargin);
    // With two items left, index 5 is out of range, and removing it or nullptr changes nothing and
    // returns false.
    EXPECT_FALSE(list->remove(5));
    EXPECT_FALSE(list->remove(nullptr));
    EXPECT_TRUE(list->remove(0));
    EXPECT_EQ(list->getItemByName("Gesture 02"), list->get(0));
}

// Eight items in five rows leave three rows to scroll. After one wheel step down and five more,
// only three steps count, so item 3 ends up at the top.
TEST(ScrollView, TheWheelOverTheViewScrollsARowAtATimeWithinTheList) {
    auto list = makeList(8);  // five rows fit
    const int top = list->getY();
    // The point (30, top + 10) lies inside the view, since the list starts at x 20.
    auto wheel = [&](float dy) { ofGetMainLoop()->notifyMouseScrolled(30, top + 10, 0, dy); };
    wheel(-1);
    EXPECT_EQ(list->get(1)->getY(), top);
    for (int i = 0; i < 5; ++i)
        wheel(-1);
    EXPECT_EQ(list->get(3)->getY(), top);  // the last row stays at the bottom
    wheel(1);
    EXPECT_EQ(list->get(2)->getY(), top);
    // A wheel event outside the view leaves the scroll where it was.
    ofGetMainLoop()->notifyMouseScrolled(500, 500, 0, 1);  // not over the view
    EXPECT_EQ(list->get(2)->getY(), top);
    // A row scrolled out of view takes no click.
    int clicks = 0;
    list->onScrollViewEvent([&](ofxDatGuiScrollViewEvent) { ++clicks; });
    // Item 0 is above the visible rows (item 2 is at the top), so clicking it fires nothing.
    click(list->get(0));
    EXPECT_EQ(clicks, 0);
    // An item added to a scrolled list stands in the row after the last,
    // where laying the whole list out again puts it.
    list->add("gesture 08");
    const int added = list->get(8)->getY();
    EXPECT_EQ(added - list->get(7)->getY(), list->get(3)->getY() - list->get(2)->getY());
    list->update();
    EXPECT_EQ(list->get(8)->getY(), added);
}

// Until setHeight is called, the height is rows × (theme row height + vertical margin). After
// setWidth, items added later also take the new width.
TEST(ScrollView, ItsSizeIsTheRowsAskedForUntilSetAndFollowsItsWidth) {
    auto list = std::make_unique<ofxDatGuiScrollView>("Gestures", 5);
    const auto& layout = ofxDatGuiTheme::getDefault()->layout;
    EXPECT_EQ(list->getHeight(), 5 * (layout.height + layout.vMargin));
    list->setHeight(300);
    list->setWidth(299, 0.3f);
    list->add("gesture 00");
    EXPECT_EQ(list->getHeight(), 300);
    EXPECT_EQ(list->getWidth(), 299);
    EXPECT_EQ(list->get(0)->getWidth(), 299);
}
