// The panel: layout, folders, lookup, handlers, visibility and its own rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiInput.h"
#include "ofxDatGui.h"

namespace {

// Automatic drawing is off, so the frame's update leaves the panel alone and only the test's calls
// change it.
std::unique_ptr<ofxDatGui> makePanel(int x = 0, int y = 0) {
    auto panel = std::make_unique<ofxDatGui>(x, y);
    panel->setAutoDraw(false);
    return panel;
}

}  // namespace

TEST(Panel, ItemsStackTopDownBelowTheHeaderAndAnAnchoredPanelStartsAtTheOrigin) {
    // An anchored panel starts at the origin; the header's name is "Header" whatever its label.
    ofxDatGui panel(ofxDatGuiAnchor::TOP_LEFT);
    EXPECT_EQ(panel.getPosition(), glm::vec2(0, 0));
    ofxDatGuiHeader* header = panel.addHeader("interpolate/1", false);
    EXPECT_EQ(header->getName(), "Header");
    ofxDatGuiToggle* active = panel.addToggle("active");
    ofxDatGuiBreak* gap = panel.addBreak();
    ofxDatGuiButton* button = panel.addButton("New");
    const auto& layout = panel.getTheme().layout;
    EXPECT_EQ(header->getY(), 0);
    // Each row takes its height plus the vertical margin, and a break takes breakHeight plus the
    // margin.
    EXPECT_EQ(active->getY(), layout.height + layout.vMargin);
    EXPECT_EQ(button->getY(), gap->getY() + layout.breakHeight + layout.vMargin);
    EXPECT_EQ(panel.getHeight(), button->getY() + layout.height);
    panel.setPosition(900, 20);
    EXPECT_EQ(header->getX(), 900);
    EXPECT_EQ(header->getY(), 20);
    // The height is measured from the panel's own top: after moving to y 20 it is the button's
    // bottom less 20.
    EXPECT_EQ(panel.getHeight(), button->getY() + layout.height - 20);
}

TEST(Panel, TheWidthAndTheLabelShareReachEveryItemAndFolderItem) {
    auto panel = makePanel(100, 0);
    ofxDatGuiFolder* folder = panel->addFolder("Control");
    ofxDatGuiSlider* x = folder->addSlider("x", 0, 1, 0.5);
    // A label share of 0.3 of 300 is 90 pixels, so on a panel at x 100 the track starts at 190;
    // items added later also take the new width.
    panel->setWidth(300, 0.3f);
    EXPECT_EQ(panel->getWidth(), 300);
    EXPECT_EQ(folder->getWidth(), 300);
    EXPECT_EQ(x->getWidth(), 300);
    EXPECT_FLOAT_EQ(x->getTrackBounds().x, 100 + 90);
    ofxDatGuiSlider* later = folder->addSlider("radius", 0, 1);
    EXPECT_EQ(later->getWidth(), 300);
}

TEST(Panel, OpeningAFolderMovesTheItemsBelowItAndClosingMovesThemBack) {
    auto panel = makePanel();
    ofxDatGuiFolder* folder = panel->addFolder("Control");
    ofxDatGuiToggle* mouse = folder->addToggle("Mouse Control", true);
    folder->addSlider("x", 0, 1, 0.5);
    ofxDatGuiButton* below = panel->addButton("Analyze");
    const int closedY = below->getY();
    const int closedHeight = panel->getHeight();
    EXPECT_FALSE(folder->getIsExpanded());
    // A closed folder's items take no clicks.
    click(mouse);
    EXPECT_TRUE(mouse->getChecked());

    click(folder);
    ASSERT_TRUE(folder->getIsExpanded());
    const auto& layout = panel->getTheme().layout;
    // Opening adds the folder's two rows, the toggle and the slider, each a row height plus the
    // margin.
    EXPECT_EQ(below->getY(), closedY + 2 * (layout.height + layout.vMargin));
    EXPECT_EQ(panel->getHeight(), closedHeight + 2 * (layout.height + layout.vMargin));
    EXPECT_EQ(mouse->getY(), folder->getY() + layout.height + layout.vMargin);
    click(mouse);
    EXPECT_FALSE(mouse->getChecked());

    click(folder);
    EXPECT_FALSE(folder->getIsExpanded());
    EXPECT_EQ(below->getY(), closedY);
}

// Lookup goes by name rather than label, reaches into folders, returns the first of two items with
// the same name, and gives null for an unknown name or another kind.
TEST(Panel, LookupFindsItemsByKindAndNameInsideFoldersFirstMatchWinning) {
    auto panel = makePanel();
    ofxDatGuiToggle* active = panel->addToggle("active");
    ofxDatGuiFolder* control = panel->addFolder("Control");
    ofxDatGuiToggle* learn = control->addToggle("MIDI learn");
    learn->setName("controlLearn");
    ofxDatGuiSlider* x = control->addSlider("x", 0, 1);
    ofxDatGuiSlider* param = panel->addSlider("ch1/cc7", 0, 1);
    param->setName("1/7");
    ofxDatGuiSlider* again = panel->addSlider("ch1/cc7", 0, 1);
    again->setName("1/7");

    EXPECT_EQ(panel->getToggle("active"), active);
    EXPECT_EQ(panel->getToggle("controlLearn"), learn);
    EXPECT_EQ(panel->getToggle("MIDI learn"), nullptr);  // names, not labels
    EXPECT_EQ(panel->getSlider("x"), x);
    EXPECT_EQ(panel->getSlider("1/7"), param);
    EXPECT_EQ(panel->getFolder("Control"), control);
    EXPECT_EQ(control->getSlider("x"), x);
    EXPECT_EQ(panel->getButton("x"), nullptr);  // another kind
    EXPECT_EQ(panel->getSlider("missing"), nullptr);
    EXPECT_EQ(panel->getComponent(ofxDatGuiType::SLIDER, "x"), x);
}

// A folder with its own handler gets its items' events instead of the panel; a folder without one
// passes them on to the panel.
TEST(Panel, AFoldersOwnHandlerTakesItsItemsEventsAndTheRestGoToThePanel) {
    auto panel = makePanel();
    ofxDatGuiFolder* modules = panel->addFolder("Modules");
    ofxDatGuiButton* draw = modules->addButton("Draw");
    ofxDatGuiFolder* other = panel->addFolder("Other");
    ofxDatGuiButton* inner = other->addButton("Inner");
    ofxDatGuiButton* save = panel->addButton("Save");
    std::vector<std::string> toFolder, toPanel;
    modules->onButtonEvent(
        [&](ofxDatGuiButtonEvent e) { toFolder.push_back(e.target->getLabel()); });
    panel->onButtonEvent([&](ofxDatGuiButtonEvent e) { toPanel.push_back(e.target->getLabel()); });
    modules->expand();
    other->expand();
    click(draw);
    click(inner);
    click(save);
    EXPECT_EQ(toFolder, std::vector<std::string>({"Draw"}));
    EXPECT_EQ(toPanel, std::vector<std::string>({"Inner", "Save"}));
}

// Every mix of visible and enabled is tried; only a panel that is both takes the click, the typing
// and the Return, which makes two events, the toggle's and the submitted text.
TEST(Panel, AHiddenOrDisabledPanelTakesNoInput) {
    for (bool visible : {false, true})
        for (bool enabled : {false, true}) {
            SCOPED_TRACE(testing::Message() << "visible " << visible << ", enabled " << enabled);
            auto panel = makePanel();
            int events = 0;
            panel->onToggleEvent([&](ofxDatGuiToggleEvent) { ++events; });
            panel->onTextInputEvent([&](ofxDatGuiTextInputEvent) { ++events; });
            ofxDatGuiToggle* t = panel->addToggle("active");
            ofxDatGuiTextInput* in = panel->addTextInput("add");
            panel->setVisible(visible);
            panel->setEnabled(enabled);
            click(t);
            click(in);
            typeText("5");
            pressKey(OF_KEY_RETURN);
            const bool takes = visible && enabled;
            EXPECT_EQ(t->getChecked(), takes);
            EXPECT_EQ(in->getText(), takes ? "5" : "");
            EXPECT_EQ(events, takes ? 2 : 0);
        }
}

// Hiding ends the edit, so after the panel is shown again the typed character is ignored.
TEST(Panel, HidingAPanelEndsTheEditOfItsTextField) {
    auto panel = makePanel();
    ofxDatGuiTextInput* in = panel->addTextInput("add");
    click(in);
    panel->setVisible(false);
    panel->setVisible(true);
    typeText("7");
    EXPECT_EQ(in->getText(), "");
}

TEST(Panel, ADraggableHeaderMovesThePanelAndAFixedOneDoesNot) {
    for (bool draggable : {true, false}) {
        auto panel = makePanel(100, 50);
        ofxDatGuiHeader* header = panel->addHeader("VRK", draggable);
        ofxDatGuiButton* b = panel->addButton("New");
        const int by = b->getY();
        // The press at (110, 55) lands on the header of the panel at (100, 50); a drag of (50, 30)
        // moves a draggable panel and its rows by that much.
        pressAt(110, 55);
        ofGetMainLoop()->notifyMouseDragged(160, 85, 0);
        releaseAt(160, 85);
        EXPECT_EQ(panel->getX(), draggable ? 150 : 100);
        EXPECT_EQ(panel->getY(), draggable ? 80 : 50);
        EXPECT_EQ(b->getY(), draggable ? by + 30 : by);
        EXPECT_EQ(header->getX(), panel->getX());
    }
}

TEST(Panel, TheFooterCollapsesAndExpandsTheWholePanel) {
    auto panel = makePanel();
    panel->addHeader("VRK");
    ofxDatGuiButton* b = panel->addButton("New");
    ofxDatGuiFooter* footer = panel->addFooter();
    int clicks = 0;
    panel->onButtonEvent([&](ofxDatGuiButtonEvent) { ++clicks; });
    const int openHeight = panel->getHeight();
    // Collapsed, only the header and the footer remain, two rows with one margin, and the footer
    // moves up under the header with the label "Expand".
    click(footer);
    EXPECT_FALSE(panel->getIsExpanded());
    EXPECT_EQ(footer->getLabel(), "Expand");
    const auto& layout = panel->getTheme().layout;
    EXPECT_EQ(panel->getHeight(), 2 * layout.height + layout.vMargin);
    EXPECT_LT(panel->getHeight(), openHeight);
    EXPECT_EQ(footer->getY(), layout.height + layout.vMargin);
    // A click where the button used to be now hits the footer, which expands the panel without any
    // button event.
    clickAt(b->getX() + 10, b->getY() + 5);  // where the button was: the footer now
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(panel->getIsExpanded());
    click(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panel->getHeight(), openHeight);
}

// Detaching takes the item out of the list and out of lookups but does not lay out again, so c
// keeps its place; a second detach returns false.
TEST(Panel, ADetachedItemIsGoneFromTheListButTheOthersStayUntilTheNextLayout) {
    auto panel = makePanel();
    ofxDatGuiSlider* a = panel->addSlider("a", 0, 1);
    ofxDatGuiSlider* b = panel->addSlider("b", 0, 1);
    ofxDatGuiSlider* c = panel->addSlider("c", 0, 1);
    const int cy = c->getY();
    EXPECT_TRUE(panel->detachItem(b));
    EXPECT_EQ(panel->getItems(), std::vector<ofxDatGuiComponent*>({a, c}));
    EXPECT_EQ(panel->getSlider("b"), nullptr);
    EXPECT_EQ(c->getY(), cy);
    EXPECT_FALSE(panel->detachItem(b));
    b->setValue(0.1);  // still alive, only out of the panel
    // Once laid out, c moves up into the place the detached b had.
    panel->layout();
    EXPECT_EQ(c->getY(), b->getY());
}

// An item removed while its own event is being handed round is only freed by an update called
// outside the input handling, so the handler can still read e.target.
TEST(Panel, ARemovedItemIsDestroyedByTheNextUpdateOutsideTheInputHandling) {
    auto panel = makePanel();
    panel->setAutoDraw(false);
    ofxDatGuiSlider* keep = panel->addSlider("keep", 0, 1);
    ofxDatGuiSlider* gone = panel->addSlider("gone", 0, 1);
    const std::size_t held = panel->getHeldCount();
    // A handler that takes its own slider out while its event is handed
    // round, lays the panel out, and reads the event's slider afterwards.
    std::string seen;
    panel->onSliderEvent([&](ofxDatGuiSliderEvent e) {
        EXPECT_TRUE(panel->removeItem(e.target));
        panel->update();
        seen = e.target->getName();
    });
    ofRectangle track = gone->getTrackBounds();
    clickAt(int(track.x + track.width * 0.75f), int(track.getCenter().y));
    EXPECT_EQ(seen, "gone");
    EXPECT_EQ(panel->getItems(), std::vector<ofxDatGuiComponent*>({keep}));
    // The update called from inside the handler frees nothing, so the count is unchanged until the
    // next update.
    EXPECT_EQ(panel->getHeldCount(), held);
    panel->update();
    EXPECT_EQ(panel->getHeldCount(), held - 1);
    // Removing an item a second time, or null, returns false.
    EXPECT_FALSE(panel->removeItem(gone));
    EXPECT_FALSE(panel->removeItem(nullptr));
    // A removed item that the panel never updates again goes with it.
    panel->removeItem(keep);
    panel.reset();
}

TEST(Panel, AHandlerMayDestroyItsOwnPanelOrAnotherDuringTheSameEvent) {
    // The menu's "New" removes pages with their panels while the click that
    // caused it is still being handed round.
    auto menu = makePanel(0, 0);
    // All three panels lie under the same pointer; the test passes if a click handler can destroy
    // another panel or its own without a crash, and both pointers end up null.
    auto page = makePanel(0, 0);  // under the same pointer, notified later
    auto third = makePanel(0, 0);
    ofxDatGuiButton* clear = menu->addButton("New");
    page->addButton("other");
    third->addButton("self");
    menu->onButtonEvent([&](ofxDatGuiButtonEvent) { page.reset(); });
    third->onButtonEvent([&](ofxDatGuiButtonEvent) { third.reset(); });
    click(clear);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(third, nullptr);
}

TEST(Panel, AutomaticDrawingFollowsTheFrameAndCanBeSwitchedOff) {
    // Only the update side can be seen without pixels: a detached row's gap
    // closes in the frame's update only while automatic drawing is on.
    for (bool autoDraw : {true, false}) {
        auto panel = makePanel();
        panel->setAutoDraw(autoDraw);
        panel->addButton("a");
        ofxDatGuiButton* b = panel->addButton("b");
        ofxDatGuiButton* c = panel->addButton("c");
        const int cy = c->getY();
        panel->detachItem(b);
        ofEventArgs args;
        // With automatic drawing on, the frame's update lays the panel out, which closes the
        // detached row's gap; with it off, c stays where it was.
        ofEvents().update.notify(args);
        EXPECT_EQ(c->getY() < cy, autoDraw);
    }
}
