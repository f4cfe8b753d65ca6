// The menu of the graph view, driven by clicks and typed text on the panel.

#include <gtest/gtest.h>

#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"

namespace {

// Expands the collapsed menu through its footer and opens a folder.
ofxDatGuiFolder* openFolder(AppHarness& h, const std::string& name) {
    // The footer is clicked only while the menu is collapsed, and a frame follows each click so
    // the panel is laid out before the folder is looked up or clicked.
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) {
        click(menu.getFooter());
        h.frame();
    }
    ofxDatGuiFolder* folder = menu.getFolder(name);
    // A folder that is not found comes back as null without a click, and one that is already open
    // is left as it is.
    if (folder && !folder->getIsExpanded()) {
        click(folder);
        h.frame();
    }
    return folder;
}

// Clicks the field to focus it, types the text, confirms with Return, then runs a frame so the app
// acts on the submitted value.
void submit(AppHarness& h, ofxDatGuiTextInput* field, const std::string& text) {
    click(field);
    typeText(text);
    pressKey(OF_KEY_RETURN);
    h.frame();
}

std::vector<std::string> nodeNames(std::span<const VRKNode> nodes) {
    std::vector<std::string> names;
    for (const auto& n : nodes)
        names.push_back(n.getName());
    return names;
}

}  // namespace

TEST(Menu, HoldsItsItemsInOrderCollapsedWithTheEndpointStripes) {
    AppHarness h;
    REQUIRE_APP(h);
    ofxDatGui& menu = *h.app->menu;
    EXPECT_EQ(menu.getHeader()->getLabel(), "VRK");
    EXPECT_FALSE(menu.getIsExpanded());
    // The 300-pixel-wide menu is pinned to the right edge of the 900-pixel window, 20 pixels from
    // the top.
    EXPECT_EQ(menu.getX(), 900 - 300);
    EXPECT_EQ(menu.getY(), 20);
    EXPECT_EQ(menu.getWidth(), 300);
    EXPECT_FALSE(menu.getAutoDraw());

    // The break has no label, so the loop below checks only its type.
    std::vector<std::pair<ofxDatGuiType, std::string>> expected = {
        {ofxDatGuiType::FOLDER, "Modules"},  {ofxDatGuiType::FOLDER, "Midi In"},
        {ofxDatGuiType::FOLDER, "Midi Out"}, {ofxDatGuiType::FOLDER, "OSC"},
        {ofxDatGuiType::BREAK, ""},          {ofxDatGuiType::BUTTON, "New"},
        {ofxDatGuiType::BUTTON, "Load"},     {ofxDatGuiType::BUTTON, "Save"},
        {ofxDatGuiType::BUTTON, "Log"}};
    const auto& items = menu.getItems();
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->getType(), expected[i].first) << i;
        if (!expected[i].second.empty()) {
            EXPECT_EQ(items[i]->getLabel(), expected[i].second) << i;
        }
    }
    std::vector<std::string> buttons;
    for (auto* item : menu.getFolder("Modules")->getItems())
        buttons.push_back(item->getName());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Interpolate", "Concatenate", "Trigger", "Draw",
                                                 "Gesture", "Noise"}));
    // Modules has a stripe colour of its own; the three endpoint folders share a green one and all
    // start collapsed.
    EXPECT_EQ(menu.getFolder("Modules")->getStripeColor(), ofColor(30, 30, 70, 190));
    for (const char* f : {"Midi In", "Midi Out", "OSC"}) {
        EXPECT_EQ(menu.getFolder(f)->getStripeColor(), ofColor(30, 125, 30, 190)) << f;
        EXPECT_FALSE(menu.getFolder(f)->getIsExpanded()) << f;
    }
    ASSERT_NE(menu.getTextInput("oscIn"), nullptr);
    EXPECT_EQ(menu.getTextInput("oscIn")->getLabel(), "in");
    EXPECT_EQ(menu.getTextInput("oscOut")->getLabel(), "out");
    ofxDatGuiToggle* full = menu.getFolder("OSC")->getToggle("full addresses");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->getChecked()) << "outputs made from the menu send full addresses";
}

TEST(Menu, IsShownAndTakesInputOnlyInTheGraphView) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.5f, 0.5f);
    h.frame();
    EXPECT_TRUE(h.app->menu->getVisible());
    EXPECT_TRUE(h.app->menu->getEnabled());
    // Page and grid both hide the menu and disable it, so its items take no input there.
    for (ViewMode view : {ViewMode::page, ViewMode::grid}) {
        h.app->viewMode = view;
        h.frame();
        EXPECT_FALSE(h.app->menu->getVisible()) << view;
        EXPECT_FALSE(h.app->menu->getEnabled()) << view;
    }
}

TEST(Menu, ModuleButtonsCreateCentredModulesAndNewClearsTheSet) {
    AppHarness h;
    REQUIRE_APP(h);
    // Starts from an empty set so the first Draw module is draw/1.
    h.app->clearSet();
    ofxDatGuiFolder* modules = openFolder(h, "Modules");
    ASSERT_NE(modules, nullptr);
    click(modules->getButton("Draw"));
    click(modules->getButton("Draw"));
    ASSERT_EQ(h.app->graph.modules().size(), 2u);
    VRKNode& node = h.app->graph.modules()[0]->node();
    EXPECT_EQ(node.getName(), "draw/1");
    EXPECT_EQ(node.getTypeKey(), "draw");
    // New modules are centred horizontally, at x 450 in the 900-pixel view.
    EXPECT_NEAR(node.pixelBox().getCenter().x, 450, 1);
    EXPECT_EQ(h.app->graph.modules()[1]->node().getName(), "draw/2");

    h.app->fileName = "live.vrk";
    // New empties the set, forgets the file name, retitles the window and resets the draw counter,
    // so the next Draw is draw/1 again.
    click(h.app->menu->getButton("New"));
    EXPECT_TRUE(h.app->graph.modules().empty());
    EXPECT_EQ(h.app->fileName, "");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");
    click(modules->getButton("Draw"));
    EXPECT_EQ(h.app->graph.modules()[0]->node().getName(), "draw/1");
}

TEST(Menu, AKindWhoseCounterReachedTheLargestIdRefusesMoreModules) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    // Loaded in this order, the second module raises the counter past the
    // first module's id, which is the largest an id can be.
    std::ofstream(dir / "edge.vrk")
        << R"({"VRK_Version":2,"Modules":[)"
        << R"({"type":"noise","id":2147483647,"x":0.5,"y":0.5,)"
        << R"("data":{"active":false,"center x":0.5,"center y":0.5,"radius x":0.5,"radius y":0.5,"xSpeed":1,"ySpeed":1}},)"
        << R"({"type":"noise","id":1,"x":0.25,"y":0.5,)"
        << R"("data":{"active":false,"center x":0.5,"center y":0.5,"radius x":0.5,"radius y":0.5,"xSpeed":1,"ySpeed":1}}]})";
    load(*h.app, dir / "edge.vrk");
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/2147483647", "noise/1"}));
    ofxDatGuiFolder* modules = openFolder(h, "Modules");
    // Both Noise clicks are refused, since the counter already stands at the largest id; the set
    // keeps its two modules.
    click(modules->getButton("Noise"));
    click(modules->getButton("Noise"));
    h.frame();
    glm::vec2 box = h.boxCentre(1);
    h.release(int(box.x), int(box.y), 1);  // a duplicate is refused alike
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/2147483647", "noise/1"}));
    click(modules->getButton("Draw"));
    EXPECT_EQ(h.app->graph.modules().back()->node().getName(), "draw/1") << "other kinds go on";

    // A save and reload keeps the three names in order, the largest id among them.
    save(*h.app, dir / "saved.vrk");
    load(*h.app, dir / "saved.vrk");
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/2147483647", "noise/1", "draw/1"}));
    click(h.app->menu->getButton("New"));
    click(modules->getButton("Noise"));
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1"})) << "New frees the ids";
}

TEST(Menu, TheOscInFieldOpensReceiversOnlyForNewPortNumbers) {
    AppHarness h;
    REQUIRE_APP(h);
    openFolder(h, "OSC");
    ofxDatGuiTextInput* in = h.app->menu->getTextInput("oscIn");
    // The field is emptied after every submission, accepted or not; the repeated port, text with
    // letters, the empty string and -1 add nothing, so only 47551 and 47552 make nodes.
    for (const char* text : {"47551", "47551", "47a5", "", "-1", "47552"}) {
        submit(h, in, text);
        EXPECT_EQ(in->getText(), "") << "emptied after " << text;
    }
    EXPECT_EQ(nodeNames(h.app->graph.inputNodes()),
              (std::vector<std::string>{"osc:47551", "osc:47552"}));
    EXPECT_EQ(h.app->oscReceivers.size(), 2u);
    EXPECT_TRUE(h.app->oscReceivers.at("47551")->isListening());
    const VRKNode& node = h.app->graph.inputNodes()[0];
    // New inputs sit at x 0.15 and y (600 - 30) / 2 pixels down, stored as a fraction of the
    // 600-pixel height.
    EXPECT_FLOAT_EQ(node.getPosition().x, 0.15f);
    EXPECT_FLOAT_EQ(node.getPosition().y, (600 - 30) * 0.5f / 600);
    EXPECT_TRUE(node.isInput());
}

TEST(Menu, TheOscOutFieldTakesHostAndPortOrAPortAlone) {
    AppHarness h;
    REQUIRE_APP(h);
    openFolder(h, "OSC");
    ofxDatGuiTextInput* out = h.app->menu->getTextInput("oscOut");
    for (const char* text :
         {"192.168.1.10:57120", "57120", "9000:", "a:b:9000", ":9000", "host:9x", "57120"})
        submit(h, out, text);
    EXPECT_EQ(nodeNames(h.app->graph.outputNodes()),
              (std::vector<std::string>{"osc:192.168.1.10:57120", "osc:127.0.0.1:57120",
                                        "osc::9000", "osc:127.0.0.1:57120"}));
    EXPECT_EQ(h.app->oscSenders.size(), 3u)
        << "the second 127.0.0.1:57120 replaces the first sender";
    const VRKNode& node = h.app->graph.outputNodes()[0];
    // Towards the right, as near as the menu's column leaves room.
    const ofRectangle box = node.pixelBox();
    EXPECT_LE(box.getRight(), float(h.app->menu->getX()));
    EXPECT_GT(box.getRight(), float(h.app->menu->getX()) - 30);
    EXPECT_TRUE(node.isOutput());
}

TEST(Menu, EndpointsThatCannotOpenStillMakeInertNodes) {
    AppHarness h;
    REQUIRE_APP(h);
    // A port that another receiver holds, a host that does not resolve, a
    // MIDI device that is not there.
    ofxOscReceiver holder;
    ASSERT_TRUE(holder.setup(47560));
    h.app->addOscIn("47560", 0.15f, 0.5f);
    h.app->addOscOut("no-such-host.invalid", "9000", 0.85f, 0.5f);
    h.app->addMidiIn("Absent", 0.15f, 0.5f);
    h.app->addMidiOut("Absent", 0.85f, 0.5f);
    EXPECT_EQ(nodeNames(h.app->graph.inputNodes()),
              (std::vector<std::string>{"osc:47560", "in:Absent"}));
    EXPECT_EQ(nodeNames(h.app->graph.outputNodes()),
              (std::vector<std::string>{"osc:no-such-host.invalid:9000", "out:Absent"}));
    h.app->addModule("noise", 0.5f, 0.5f);
    PortHit from{1, {0, 0}, 1, 0, "osc:47560"}, to{0, {0, 0}, 1, 1, "noise/1"};
    h.app->addConnection(from, to, false);
    h.app->addConnection({1, {0, 0}, 1, 1, "noise/1"},
                         {0, {0, 0}, 0, 1, "osc:no-such-host.invalid:9000"}, false);
    h.app->addConnection({1, {0, 0}, 1, 1, "noise/1"}, {0, {0, 0}, 0, 1, "out:Absent"}, false);
    // Frames run while endpoints that never opened carry connections.
    h.frame(3);
    // Of the three connections only the one into the removed OSC output goes, because the MIDI
    // input had none.
    h.app->removeMidiIn("Absent");
    h.app->removeOscOut("no-such-host.invalid", "9000");
    EXPECT_EQ(h.app->graph.connections().size(), 2u);
    // Clearing the set removes the OSC receiver as well as the input nodes.
    h.app->clearSet();
    EXPECT_TRUE(h.app->graph.inputNodes().empty());
    EXPECT_TRUE(h.app->oscReceivers.empty());
}

TEST(Menu, ThePaletteFileGivesOneOpaqueColourPerString) {
    TempFolder dir;
    auto saved = ofGetDataPathRoot();
    // Only the strings with three or four numbers give colours: the number 7 and '1,2' are
    // skipped, '10,20,30,40' keeps its first three, and every colour gets alpha 255.
    std::ofstream(dir / "color_pallete.json")
        << R"(["255,0,0", "0,128,255", 7, "1,2", "10,20,30,40"])";
    // The data root points at the temp folder so the app reads this palette, and is restored
    // before a second harness loads the default file, which gives 20 colours.
    ofSetDataPathRoot(dir.path());
    {
        AppHarness h;
        REQUIRE_APP(h);
        EXPECT_EQ(h.app->palette,
                  (std::vector<ofColor>{ofColor(255, 0, 0, 255), ofColor(0, 128, 255, 255),
                                        ofColor(10, 20, 30, 255)}));
    }
    ofSetDataPathRoot(saved);
    AppHarness real;
    REQUIRE_APP(real);
    EXPECT_EQ(real.app->palette.size(), 20u);
}

TEST(Menu, MidiDisplayNamesDropOnlyADeviceIndex) {
    // A last word that is a device index goes, with the spaces, as stored
    // sets name such devices; any other name shows whole, where a name of
    // one word used to show as no label at all.
    struct Case {
        const char* port;
        const char* display;
    };
    // 'Port-0 14:0' counts as an index word, but 'Synth 1a', 'Port 14:' and 'Port :0' do not, and
    // a name that is only a number, '7', stays whole; the a2j Midi Through name keeps its spaces
    // because 'Port-0' is not a separate index word.
    const Case cases[] = {
        {"USB MIDI 1", "USBMIDI"},
        {"Keyboard 2", "Keyboard"},
        {"Launch Control XL 0", "LaunchControlXL"},
        {"client:out port 3", "client:outport"},
        {"Midi Through:Midi Through Port-0 14:0", "MidiThrough:MidiThroughPort-0"},
        {"a2j:Arturia [24] (capture): Arturia MIDI 1", "a2j:Arturia[24](capture):ArturiaMIDI"},
        {"Seq:out", "Seq:out"},
        {"Solo", "Solo"},
        {"system:midi_capture_1", "system:midi_capture_1"},
        {"a2j:Midi Through [14] (capture): Midi Through Port-0",
         "a2j:Midi Through [14] (capture): Midi Through Port-0"},
        {"Synth 1a", "Synth 1a"},
        {"Port 14:", "Port 14:"},
        {"Port :0", "Port :0"},
        {"a  b", "a  b"},
        {"7", "7"},
        {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ofApp::midiDisplayName(c.port), c.display) << c.port;
}
