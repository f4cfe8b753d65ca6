// The components' behaviour, driven by mouse and keys at their rectangles.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GuiInput.h"
#include "ofxDatGui.h"

namespace {

// Collects each event the panel hands it, in the order they arrive, so a test can check both how
// many fired and what each carried.
struct Recorder {
    std::vector<ofxDatGuiButtonEvent> buttons;
    std::vector<ofxDatGuiToggleEvent> toggles;
    std::vector<ofxDatGuiSliderEvent> sliders;
    std::vector<ofxDatGuiTextInputEvent> texts;
    std::vector<ofxDatGuiDropdownEvent> dropdowns;

    void onButtonEvent(ofxDatGuiButtonEvent e) { buttons.push_back(e); }
    void onToggleEvent(ofxDatGuiToggleEvent e) { toggles.push_back(e); }
    void onSliderEvent(const ofxDatGuiSliderEvent& e) { sliders.push_back(e); }
    void onTextInputEvent(ofxDatGuiTextInputEvent e) { texts.push_back(e); }
    void onDropdownEvent(ofxDatGuiDropdownEvent e) { dropdowns.push_back(e); }
};

// A panel at (10, 10) whose events go to the recorder.
std::unique_ptr<ofxDatGui> makePanel(Recorder& r) {
    // With automatic drawing off, the frame's own update does not lay the panel out, so only the
    // test's calls change it.
    auto panel = std::make_unique<ofxDatGui>(10, 10);
    panel->setAutoDraw(false);
    // The handlers are bound to the recorder's address, so the recorder must outlive the panel;
    // each test declares its Recorder before the panel, which destroys the panel first.
    panel->onButtonEvent(&r, &Recorder::onButtonEvent);
    panel->onToggleEvent(&r, &Recorder::onToggleEvent);
    panel->onSliderEvent(&r, &Recorder::onSliderEvent);
    panel->onTextInputEvent(&r, &Recorder::onTextInputEvent);
    panel->onDropdownEvent(&r, &Recorder::onDropdownEvent);
    return panel;
}

// Column at the given share of the slider's track, rounded to the nearest pixel: 0 is the left
// end, 1 the right end, and more than 1 lies past the track; for a track at x 100 and 200 wide,
// share 0.25 gives 150.
int trackX(const ofxDatGuiSlider* s, double share) {
    ofRectangle t = s->getTrackBounds();
    return int(std::lround(t.x + share * t.width));
}
// Vertical middle of the component's first row, from the theme's row height; a row at y 40 with
// height 26 gives 53.
int rowMiddle(const ofxDatGuiComponent* c) {
    return c->getY() + c->getTheme().layout.height / 2;
}

}  // namespace

// One call to setValue on a 0..10 slider: the starting value, the value set, the precision, the
// value read back afterwards, and whether exactly one event fires.
struct SetValueCase {
    double start;
    double set;
    int precision;
    double expected;
    bool fires;
};

class SliderSetValue : public testing::TestWithParam<SetValueCase> {};

// The event's scale is the value's share of the range; since the range is 0..10, 2.35 gives 0.235.
TEST_P(SliderSetValue, RoundsToThePrecisionClampsAndFiresOnlyOnChange) {
    const SetValueCase& c = GetParam();
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiSlider* s = panel->addSlider("s", 0, 10, c.start);
    s->setPrecision(c.precision);
    s->setValue(c.set);
    EXPECT_DOUBLE_EQ(s->getValue(), c.expected);
    // Asserting the count first keeps the body from reading r.sliders[0] when no event was
    // recorded.
    ASSERT_EQ(r.sliders.size(), c.fires ? 1u : 0u);
    if (c.fires) {
        EXPECT_EQ(r.sliders[0].target, s);
        EXPECT_DOUBLE_EQ(r.sliders[0].value, c.expected);
        EXPECT_DOUBLE_EQ(r.sliders[0].scale, c.expected / 10);
    }
}

// The cases show that the new value is rounded and clamped before it is compared with the current
// one: 5.004 becomes 5 at precision 2, and 12 becomes 10 from a start of 10, so neither fires.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderSetValue,
    testing::Values(SetValueCase{5, 2.346, 2, 2.35, true},         // rounded to two decimals
                    SetValueCase{5, 5.004, 2, 5, false},           // rounds to the current value
                    SetValueCase{5, 5, 2, 5, false},               // equal value
                    SetValueCase{5, 12, 2, 10, true},              // clamped to the top
                    SetValueCase{10, 12, 2, 10, false},            // clamped onto the current value
                    SetValueCase{5, -3, 2, 0, true},               // clamped to the bottom
                    SetValueCase{5, 7.6, 0, 8, true},              // precision 0
                    SetValueCase{8, 7.6, 0, 8, false},             // precision 0, same whole number
                    SetValueCase{5, std::nan(""), 2, 5, false}));  // not a number is ignored

TEST(Slider, SettingWithoutItsEventRoundsAndClampsButReportsNothing) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiSlider* s = panel->addSlider("s", 100, 1000, 500);
    s->setValue(0.7, false);
    EXPECT_DOUBLE_EQ(s->getValue(), 100);
    s->setValue(123.456, false);
    EXPECT_DOUBLE_EQ(s->getValue(), 123.46);
    EXPECT_TRUE(r.sliders.empty());
}

// Minimum 1 and maximum 0 become the range 0..1, the start 0.123 is rounded to 0.12, and a slider
// built without a value on 0..1 reads 0.5.
TEST(Slider, TheDefaultPrecisionIsTwoAndARangeUpsideDownIsTurnedRound) {
    ofxDatGuiSlider s("s", 1, 0, 0.123);
    EXPECT_EQ(s.getPrecision(), 2);
    EXPECT_DOUBLE_EQ(s.getMin(), 0);
    EXPECT_DOUBLE_EQ(s.getMax(), 1);
    EXPECT_DOUBLE_EQ(s.getValue(), 0.12);
    EXPECT_DOUBLE_EQ(ofxDatGuiSlider("m", 0, 1).getValue(), 0.5);
}

// The 0.011 tolerance covers the pointer column being rounded to a whole pixel and the value then
// being rounded to two decimals.
TEST(Slider, APressAndADragOnTheTrackSetTheValueUnderThePointer) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiSlider* s = panel->addSlider("x", 0, 1, 0.5);
    pressAt(trackX(s, 0.25), rowMiddle(s));
    EXPECT_NEAR(s->getValue(), 0.25, 0.011);
    // The drag is 100 pixels below the row yet still moves the value, so once the track is pressed
    // it follows the pointer's x wherever y is.
    ofGetMainLoop()->notifyMouseDragged(trackX(s, 0.75), rowMiddle(s) + 100, 0);
    EXPECT_NEAR(s->getValue(), 0.75, 0.011);
    // Past the end the value stays at the top of the range.
    ofGetMainLoop()->notifyMouseDragged(trackX(s, 1.5), rowMiddle(s), 0);
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    releaseAt(trackX(s, 1.5), rowMiddle(s));
    // Three events: the press, the drag to 0.75 and the drag past the end; the release adds none.
    ASSERT_EQ(r.sliders.size(), 3u);
    EXPECT_DOUBLE_EQ(r.sliders.back().value, 1);
    // A press on the label column changes nothing.
    pressAt(s->getX() + 5, rowMiddle(s));
    releaseAt(s->getX() + 5, rowMiddle(s));
    EXPECT_DOUBLE_EQ(s->getValue(), 1);
    EXPECT_EQ(r.sliders.size(), 3u);
}

TEST(Slider, TheRightButtonDoesNotMoveIt) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiSlider* s = panel->addSlider("x", 0, 1, 0.5);
    // Button 2 is the right mouse button in openFrameworks.
    clickAt(trackX(s, 0.1), rowMiddle(s), 2);
    EXPECT_DOUBLE_EQ(s->getValue(), 0.5);
    EXPECT_TRUE(r.sliders.empty());
}

// Each click flips the state, and its event carries the toggle and the state after the flip.
TEST(Toggle, AClickFlipsItAndReportsTheNewState) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiToggle* t = panel->addToggle("active");
    EXPECT_FALSE(t->getChecked());
    click(t);
    EXPECT_TRUE(t->getChecked());
    click(t);
    EXPECT_FALSE(t->getChecked());
    ASSERT_EQ(r.toggles.size(), 2u);
    EXPECT_EQ(r.toggles[0].target, t);
    EXPECT_TRUE(r.toggles[0].checked);
    EXPECT_FALSE(r.toggles[1].checked);
}

// setChecked fires only when its second argument is true and the state actually changes; setting
// false on an unchecked toggle fires nothing, even when asked to.
TEST(Toggle, SettingItReportsOnlyWhenAskedAndOnlyOnChange) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiToggle* t = panel->addToggle("Mouse Control", true);
    t->setChecked(false);
    EXPECT_FALSE(t->getChecked());
    EXPECT_TRUE(r.toggles.empty());
    t->setChecked(false, true);
    EXPECT_TRUE(r.toggles.empty());
    t->setChecked(true, true);
    ASSERT_EQ(r.toggles.size(), 1u);
    EXPECT_TRUE(r.toggles[0].checked);
}

// A click counts only when the press and the release both land on the same button.
TEST(Button, AClickReportsButAReleaseElsewhereDoesNot) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiButton* play = panel->addButton("Play");
    ofxDatGuiButton* stop = panel->addButton("Stop");
    click(play);
    ASSERT_EQ(r.buttons.size(), 1u);
    EXPECT_EQ(r.buttons[0].target, play);
    EXPECT_EQ(r.buttons[0].target->getName(), "Play");
    // Pressed on Play, released on Stop: neither was clicked.
    pressAt(play->getX() + 20, rowMiddle(play));
    releaseAt(stop->getX() + 20, rowMiddle(stop));
    EXPECT_EQ(r.buttons.size(), 1u);
}

// setName changes the name that the event reports while the label stays "in".
TEST(TextInput, TypedTextIsReportedWhenEnterSubmitsIt) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiTextInput* in = panel->addTextInput("in");
    in->setName("oscIn");
    typeText("12");  // not editing yet: nothing goes in
    EXPECT_EQ(in->getText(), "");
    click(in);
    EXPECT_TRUE(in->isEditing());
    // "9001", then a backspace, gives "900", and the typed "0" makes it "9000"; nothing is
    // reported until Return submits the text and ends the edit.
    typeText("9001");
    pressKey(OF_KEY_BACKSPACE);
    typeText("0");
    EXPECT_TRUE(r.texts.empty());
    pressKey(OF_KEY_RETURN);
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0].target->getName(), "oscIn");
    EXPECT_EQ(r.texts[0].text, "9000");
    EXPECT_FALSE(in->isEditing());
}

// Escape ends the edit without reporting, and a press on another component ends it too; afterwards
// typed characters go nowhere.
TEST(TextInput, EditingStartsWithTheTextSelectedAndEscapeOrAPressElsewhereEndsIt) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiTextInput* in = panel->addTextInput("address", "/cbcs");
    ofxDatGuiButton* other = panel->addButton("other");
    click(in);
    // When the edit begins, the whole "/cbcs" is selected, so the first character typed replaces
    // all of it.
    typeText("/x");  // replaces the selected text
    EXPECT_EQ(in->getText(), "/x");
    pressKey(OF_KEY_ESC);
    EXPECT_FALSE(in->isEditing());
    click(in);
    click(other);
    EXPECT_FALSE(in->isEditing());
    typeText("zz");
    EXPECT_EQ(in->getText(), "/x");
    EXPECT_TRUE(r.texts.empty());
}

// Text set by the program fires no event; keys the field does not take still reach the
// application's own listeners.
TEST(TextInput, TheProgramsTextReportsNothingAndKeysPassWhenNotEditing) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiTextInput* in = panel->addTextInput("add");
    in->setText("3/45");
    EXPECT_EQ(in->getText(), "3/45");
    EXPECT_TRUE(r.texts.empty());
    int seen = 0;
    // The listener returns false, so it lets the event pass on; seen reaches 2 only if neither
    // Return outside an edit nor Control during one is swallowed by the field.
    int token = ofEvents().keyPressed.add([&](ofKeyEventArgs&) {
        ++seen;
        return false;
    });
    pressKey(OF_KEY_RETURN);  // not editing: the application gets it
    click(in);
    pressKey(OF_KEY_CONTROL);  // editing, but not a key the field uses
    // The listener captures seen by reference, so it is removed before the test returns and the
    // variable goes out of scope.
    ofEvents().keyPressed.remove(token);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(r.texts.empty());
}

// An open list pushes the rows below it down, and choosing an option closes the list and moves
// them back; the event reports the dropdown, the option's index and its text, while the label
// stays as the test set it.
TEST(Dropdown, ChoosingAnOptionClosesItReportsTheOptionAndLeavesTheLabelToThePage) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiDropdown* d = panel->addDropdown("x", {"pitch", "loudness", "select cc"});
    d->setName("sort-x");
    ofxDatGuiButton* below = panel->addButton("close");
    int belowY = below->getY();
    click(d);
    ASSERT_TRUE(d->getIsExpanded());
    EXPECT_GT(below->getY(), belowY);  // the list pushed the button down
    click(d->getChildAt(1));
    EXPECT_FALSE(d->getIsExpanded());
    EXPECT_EQ(below->getY(), belowY);
    ASSERT_EQ(r.dropdowns.size(), 1u);
    EXPECT_EQ(r.dropdowns[0].target, d);
    EXPECT_EQ(r.dropdowns[0].child, 1);
    EXPECT_EQ(r.dropdowns[0].option, "loudness");
    EXPECT_EQ(d->getSelected(), d->getChildAt(1));
    EXPECT_EQ(d->getLabel(), "x");
    d->setLabel("x:" + r.dropdowns[0].option);
    EXPECT_EQ(d->getLabel(), "x:loudness");
    // getDropdown looks the dropdown up by the name set above, not by its label.
    EXPECT_EQ(panel->getDropdown("sort-x"), d);
}

// What a row shows of a label and its note in a room: the label kept apart
// from the name, the note after it, and, where they do not fit, the label
// cut short before the whole note.
TEST(Label, AShownLabelIsItsLabelAndNoteAndIsCutToItsRoomKeepingTheNote) {
    // Name and label are kept apart; the shown label is the label, a blank and the note, or the
    // label alone when the note is empty.
    ofxDatGuiSlider slider("Center x", 0, 1);
    slider.setName("center x");
    slider.setLabelNote("(ch1/cc3)");
    EXPECT_EQ(slider.getName(), "center x");
    EXPECT_EQ(slider.getLabel(), "Center x");
    EXPECT_EQ(slider.getShownLabel(), "Center x (ch1/cc3)");
    slider.setLabelNote("");
    EXPECT_EQ(slider.getShownLabel(), "Center x");

    // The cases are measured with the theme's font, so the test stops if the font did not load.
    const ofTrueTypeFont& font = slider.getTheme().font.ptr;
    ASSERT_TRUE(font.isLoaded());
    // A text's width here is the right edge of its bounding box when drawn at the origin.
    auto width = [&](const std::string& text) {
        return font.getStringBoundingBox(text, 0, 0).getRight();
    };
    struct Case {
        const char* label;
        const char* note;
        float room;
        const char* shown;
    };
    // Each room is the exact width of the expected text, so fitLabel must give that text when it
    // just fits; the case with no expected text is one pixel short of "C... (ch1/cc3)" and is
    // checked in the else branch below.
    const Case cases[] = {
        {"Center x", "(ch1/cc3)", width("Center x (ch1/cc3)"), "Center x (ch1/cc3)"},
        {"Center x", "", width("Center x"), "Center x"},
        {"Center x", "(ch1/cc3)", width("Cent... (ch1/cc3)"), "Cent... (ch1/cc3)"},
        // No blank before the dots.
        {"Center of the map", "(ch1/cc3)", width("Center of... (ch1/cc3)"),
         "Center of... (ch1/cc3)"},
        {"Center x", "", width("Cen..."), "Cen..."},
        // Not one character of the label fits before the note: the two are
        // cut as one text.
        {"Center x", "(ch1/cc3)", width("C... (ch1/cc3)") - 1, nullptr},
        {"", "(ch1/cc3)", width("(ch1/..."), "(ch1/..."},
        {"Center x", "(ch1/cc3)", 0, "..."},
        // A character of several bytes is never split.
        {"Größe x", "", width("Grö..."), "Grö..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "|" + c.note + "|" + std::to_string(c.room));
        const std::string shown = ofxDatGuiComponent::fitLabel(font, c.label, c.note, c.room);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown);
        } else {
            // Without a fixed expectation, the shown text must be a leading part of the whole
            // "Center x (ch1/cc3)" followed by three dots.
            const std::string cut = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(shown.substr(cut.size()), "...");
            EXPECT_EQ(std::string("Center x (ch1/cc3)").substr(0, cut.size()), cut);
        }
        // A room of 0 still yields "...", which is wider than nothing, so the width check covers
        // only positive rooms.
        if (c.room > 0) {
            EXPECT_LE(width(shown), c.room);
        }
    }
}

// A label's room ends at its component's value area, at its icon, or at
// its right edge, less a margin; a centred label has the width less both
// margins.
TEST(Label, TheRoomEndsAtTheValueAreaTheIconOrTheEdge) {
    auto panel = std::make_unique<ofxDatGui>(10, 10);
    // Width 300 with a label share of 0.4 starts the value area 120 pixels in; start is where
    // label text begins, past the stripe and the text margin.
    panel->setWidth(300, 0.4f);
    const ofxDatGuiTheme& theme = panel->getTheme();
    const float start = float(theme.layout.stripeWidth + theme.layout.textMargin);
    ofxDatGuiSlider* slider = panel->addSlider("s", 0, 1);
    ofxDatGuiTextInput* input = panel->addTextInput("t");
    ofxDatGuiToggle* toggle = panel->addToggle("o");
    ofxDatGuiFolder* folder = panel->addFolder("f");
    ofxDatGuiDropdown* dropdown = panel->addDropdown("d", {"a"});
    ofxDatGuiButton* button = panel->addButton("b");
    ofxDatGuiLabel* centred = panel->addLabel("l");
    centred->setLabelAlignment(ofxDatGuiAlignment::CENTER);

    // The slider and text field lose the padding before their value area; toggle, folder and
    // dropdown lose two text margins and the icon; a button loses one margin; a centred label has
    // the full width less both margins.
    const float valueArea = 120 - float(theme.layout.padding) - start;
    const float beforeIcon =
        300 - float(2 * theme.layout.textMargin + theme.layout.iconSize) - start;
    // These compare floats exactly, which holds only while the component computes its room in the
    // same way as these expressions.
    EXPECT_EQ(slider->getLabelRoom(), valueArea);
    EXPECT_EQ(input->getLabelRoom(), valueArea);
    for (ofxDatGuiComponent* c :
         {static_cast<ofxDatGuiComponent*>(toggle), static_cast<ofxDatGuiComponent*>(folder),
          static_cast<ofxDatGuiComponent*>(dropdown)})
        EXPECT_EQ(c->getLabelRoom(), beforeIcon) << c->getLabel();
    EXPECT_EQ(button->getLabelRoom(), 300 - float(theme.layout.textMargin) - start);
    EXPECT_EQ(centred->getLabelRoom(), float(300 - 2 * theme.layout.textMargin));
    // The slider's value area starts right of its room.
    EXPECT_GE(slider->getTrackBounds().x, start + slider->getX() + slider->getLabelRoom());
}

// The theme and opacity are set before setOptions to check that new options take on the dropdown's
// current look rather than the default one.
TEST(Dropdown, OptionsPutInPlaceOfOthersTakeItsLookMoveWhatFollowsAndReportThemselves) {
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiDropdown* d = panel->addDropdown("out", {"a", "b"});
    ofxDatGuiButton* below = panel->addButton("close");
    auto theme = std::make_shared<ofxDatGuiTheme>();
    theme->layout.height = 40;
    panel->setTheme(theme);
    panel->setOpacity(0.5f);
    click(d);
    click(d->getChildAt(1));
    ASSERT_EQ(d->getSelected(), d->getChildAt(1));
    click(d);
    ASSERT_TRUE(d->getIsExpanded());
    // The button's position with the list open and two options in it; the three new options push
    // it down by exactly one more row.
    const int twoOptions = below->getY();

    d->setOptions({"none", "keys", "pads"});
    EXPECT_EQ(d->size(), 3);
    EXPECT_EQ(d->getSelected(), nullptr) << "what was chosen is gone with its option";
    EXPECT_TRUE(d->getIsExpanded());
    EXPECT_EQ(below->getY(), twoOptions + 40 + theme->layout.vMargin)
        << "the panel lays out again below the longer list";
    // Each new option has the dropdown's row height of 40, its width and its x, and is stacked one
    // row plus the margin below the one before it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ofxDatGuiDropdownOption* option = d->getChildAt(i);
        EXPECT_EQ(option->getTheme().layout.height, 40);
        EXPECT_EQ(option->getWidth(), d->getWidth());
        EXPECT_EQ(option->getX(), d->getX());
        EXPECT_EQ(option->getY(), d->getY() + (i + 1) * (40 + theme->layout.vMargin));
    }
    click(d->getChildAt(2));
    ASSERT_EQ(r.dropdowns.size(), 2u);
    // The index reported is the option's place in the new list.
    EXPECT_EQ(r.dropdowns[1].child, 2);
    EXPECT_EQ(r.dropdowns[1].option, "pads");

    // An empty list is allowed and leaves nothing selected.
    d->setOptions({});
    EXPECT_EQ(d->size(), 0);
    EXPECT_EQ(d->getSelected(), nullptr);
}

// A dropdown whose options are put in place of others under the mouse (the
// program does so when the port lists change): the panel's hold on the
// option pressed or hovered goes with it, and the press ends in nothing.
TEST(Dropdown, OptionsReplacedUnderAPressedOrHoveredOptionLeaveThePanelNoHoldOnTheOldOnes) {
    // The dropdown sits in a folder, so the folder is opened first to make the dropdown reachable.
    Recorder r;
    auto panel = makePanel(r);
    ofxDatGuiFolder* folder = panel->addFolder("control");
    ofxDatGuiDropdown* d = folder->addDropdown("out", {"none", "keys", "pads"});
    click(folder);
    click(d);
    ASSERT_TRUE(d->getIsExpanded());
    // The pointer position is taken before setOptions, since child 2 no longer exists once the
    // list shrinks to two options.
    const int x = d->getChildAt(2)->getX() + 5;
    const int y = rowMiddle(d->getChildAt(2));
    ofGetMainLoop()->notifyMouseMoved(x, y);
    pressAt(x, y);
    d->setOptions({"none", "pads"});
    // Elsewhere, then back over the new option where the old one was.
    ofGetMainLoop()->notifyMouseMoved(x, rowMiddle(d));
    ofGetMainLoop()->notifyMouseMoved(x, y);
    releaseAt(x, y);
    // The release ends the press that began on the removed option, so it must choose nothing.
    EXPECT_TRUE(r.dropdowns.empty()) << "a press on an option that went chose something";
    // The new options take clicks as ever.
    click(d->getChildAt(1));
    ASSERT_EQ(r.dropdowns.size(), 1u);
    EXPECT_EQ(r.dropdowns[0].option, "pads");
}
