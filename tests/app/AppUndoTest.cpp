// Undo and redo in the running application: each edit made as a user makes
// it, undone with Control+Z and redone with Control+Shift+Z and Control+Y,
// the set's document compared with the one before and after the edit.

#include <gtest/gtest.h>

#include <functional>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "UndoKeys.h"
#include "ofxDatGuiFolder.h"

namespace {

// A set of three modules and two endpoints, connected, the noise module's
// slider mapped to a MIDI control; loaded, so the history starts empty.
void loadStartSet(AppHarness& h, const TempFolder& dir) {
    // Module boxes follow this order of adding: box 0 is the noise module, 1 interpolate and 2
    // trigger, which the edits below rely on.
    ofApp& app = *h.app;
    app.addOscIn("47911", 0.1f, 0.2f);
    app.addOscOut("127.0.0.1", "47912", 0.8f, 0.7f);
    app.addModule("noise", 0.3f, 0.3f);
    app.addModule("interpolate", 0.5f, 0.5f);
    app.addModule("trigger", 0.4f, 0.7f);
    for (auto [from, to] : {std::pair{"osc:47911", "noise/1"},
                            {"noise/1", "interpolate/1"},
                            {"interpolate/1", "osc:127.0.0.1:47912"}}) {
        Connection c;
        c.fromId = from;
        c.toId = to;
        // An id starting with "osc:" names an endpoint; rfind from position 0 tests only the start
        // of the id.
        c.fromInputNode = c.fromId.rfind("osc:", 0) == 0;
        c.toOutputNode = c.toId.rfind("osc:", 0) == 0;
        app.graph.connect(c);
    }
    // The mapping goes into a copy only: first.vrk holds the set without it, so the "Load" edit
    // below opens a set that differs from the start set.
    ofJson doc = app.setDocument();
    doc["Modules"][0]["data"]["midi"] = {{{"name", "slider/center x"}, {"value", "1/3"}}};
    ofSavePrettyJson(dir / "first.vrk", app.setDocument());
    ofSavePrettyJson(dir / "start.vrk", doc);
    app.clearSet();
    ASSERT_TRUE(app.openSet((dir / "start.vrk").string()));
    h.frame(2);
}

// Opens the menu by its footer and the named folder when either is closed, drawing a frame after
// each click; an empty folder name looks the button up on the menu's top level.
void clickMenu(AppHarness& h, const std::string& folder, const std::string& button) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) {
        click(menu.getFooter());
        h.frame();
    }
    ofxDatGuiFolder* f = folder.empty() ? nullptr : menu.getFolder(folder);
    if (f && !f->getIsExpanded()) {
        click(f);
        h.frame();
    }
    click(f ? f->getButton(button) : menu.getButton(button));
    h.frame();
}

// Centre in pixels of the box of the given input or output endpoint, found by its index in the
// graph's list.
glm::vec2 endpointCentre(AppHarness& h, bool input, int index) {
    VRKNode& node = input ? h.app->graph.inputNodes()[std::size_t(index)]
                          : h.app->graph.outputNodes()[std::size_t(index)];
    ofRectangle r = node.pixelBox();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Button 2 is the right button; the tests use it to remove what is under the cursor.
void rightClick(AppHarness& h, glm::vec2 at) {
    h.click(int(at.x), int(at.y), 2);
    h.frame();
}

// One user edit: its label for the trace, and what it does to a freshly loaded start set.
struct GraphEdit {
    const char* what;
    std::function<void(AppHarness&, const TempFolder&)> edit;
};

// Built once; every edit is run on its own harness and start set, so no edit sees another's
// result.
const std::vector<GraphEdit>& graphEdits() {
    static const std::vector<GraphEdit> edits = {
        {"a module made from the menu",
         [](AppHarness& h, const TempFolder&) { clickMenu(h, "Modules", "Draw"); }},
        {"a module duplicated with the middle button",
         [](AppHarness& h, const TempFolder&) {
             glm::vec2 c = h.boxCentre(0);
             // Button 1 is the middle button.
             h.click(int(c.x), int(c.y), 1);
             h.frame();
         }},
        {"a module dragged",
         [](AppHarness& h, const TempFolder&) {
             glm::vec2 c = h.boxCentre(1);
             h.press(int(c.x), int(c.y));
             h.loop().notifyMouseDragged(int(c.x) + 30, int(c.y) + 20, 0);
             h.loop().notifyMouseDragged(int(c.x) + 60, int(c.y) + 40, 0);
             h.release(int(c.x) + 60, int(c.y) + 40);
             h.frame();
         }},
        {"a module without connections removed",
         [](AppHarness& h, const TempFolder&) { rightClick(h, h.boxCentre(2)); }},
        {"an OSC input added from the menu",
         [](AppHarness& h, const TempFolder&) {
             h.app->addOscIn("47913", 0.15f, 0.5f);
             h.frame();
         }},
        {"an endpoint with a connection removed",
         [](AppHarness& h, const TempFolder&) {
             rightClick(h, endpointCentre(h, false, 0));  // its connection
             rightClick(h, endpointCentre(h, false, 0));  // the node
         }},
        {"a connection made",
         [](AppHarness& h, const TempFolder&) {
             // From noise/1's port to the trigger box, which has no connection yet.
             glm::vec2 port = h.portCentre(h.app->graph.modules()[0]->node());
             h.click(int(port.x), int(port.y));
             h.frame();
             glm::vec2 to = h.boxCentre(2);
             h.click(int(to.x), int(to.y));
             h.frame();
         }},
        {"the connections leaving a module removed",
         [](AppHarness& h, const TempFolder&) {
             // interpolate/1 is the module at index 1; its one leaving connection goes to the
             // output endpoint.
             rightClick(h, h.portCentre(h.app->graph.modules()[1]->node()));
         }},
        {"\"New\"", [](AppHarness& h, const TempFolder&) { clickMenu(h, "", "New"); }},
        {"\"Load\"",
         [](AppHarness& h, const TempFolder& dir) {
             // The dialog that Load opens is answered with first.vrk while this object lives.
             DialogAnswer answer(dir / "first.vrk");
             clickMenu(h, "", "Load");
         }},
    };
    return edits;
}

}  // namespace

// Some edits make more than one step, so every step the edit added is undone and redone, twice,
// once with each redo key; each round must land on the same dumped document.
TEST(Undo, EachGraphEditIsUndoneAndRedoneWhole) {
    for (const GraphEdit& e : graphEdits()) {
        SCOPED_TRACE(e.what);
        AppHarness h;
        REQUIRE_APP(h);
        TempFolder dir;
        loadStartSet(h, dir);
        // Compared as dumped text, so key order and number formatting count too.
        const std::string before = h.app->setDocument().dump();
        const std::size_t steps = h.app->undoHistory().undoCount();
        e.edit(h, dir);
        h.frame();
        const std::string after = h.app->setDocument().dump();
        ASSERT_NE(after, before) << "the edit changed nothing";
        ASSERT_GT(h.app->undoHistory().undoCount(), steps);
        const std::size_t edits = h.app->undoHistory().undoCount() - steps;

        for (std::size_t i = 0; i < edits; ++i)
            undoKey(h);
        EXPECT_EQ(h.app->setDocument().dump(), before);
        for (std::size_t i = 0; i < edits; ++i)
            redoKey(h, RedoKey::shiftZ);
        EXPECT_EQ(h.app->setDocument().dump(), after);
        for (std::size_t i = 0; i < edits; ++i)
            undoKey(h);
        EXPECT_EQ(h.app->setDocument().dump(), before);
        for (std::size_t i = 0; i < edits; ++i)
            redoKey(h, RedoKey::y);
        EXPECT_EQ(h.app->setDocument().dump(), after);
        EXPECT_EQ(h.app->undoHistory().redoCount(), 0u);
    }
}

// The connections and the mapping of a removed module come back with it,
// and the routing carries along them again.
TEST(Undo, AModuleRemovedWithItsConnectionsComesBackWithThemAndItsMapping) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    loadStartSet(h, dir);
    const std::string before = h.app->setDocument().dump();
    // The box of a module with connections: the first removes them, the
    // second the module.
    rightClick(h, h.boxCentre(0));
    rightClick(h, h.boxCentre(0));
    h.frame();
    ASSERT_EQ(h.app->graph.findModule("noise/1"), -1);
    // Of the start set's three connections, only interpolate/1 to the output endpoint is left.
    ASSERT_EQ(h.app->graph.connections().size(), 1u);
    // Two steps were made, so it takes two undos.
    undoKey(h);
    undoKey(h);
    EXPECT_EQ(h.app->setDocument().dump(), before);
    ModuleInterface* noise = h.app->graph.moduleNamed("noise/1");
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(h.app->graph.modules().front().get(), noise) << "back in its place";
    EXPECT_EQ(noise->saveJson()["midi"],
              ofJson::parse(R"([{"name": "slider/center x", "value": "1/3"}])"));
    EXPECT_TRUE(h.app->graph.isConnected("osc:47911", "noise/1"));
    EXPECT_TRUE(h.app->graph.isConnected("noise/1", "interpolate/1"));
}

TEST(Undo, ANewEditDropsWhatCouldBeRedone) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    loadStartSet(h, dir);
    clickMenu(h, "Modules", "Draw");
    clickMenu(h, "Modules", "Noise");
    undoKey(h);
    ASSERT_EQ(h.app->undoHistory().redoCount(), 1u);
    const std::string withDraw = h.app->setDocument().dump();
    // A new edit empties the redo list, so the undone noise module cannot return and the redo key
    // does nothing; the undo after it removes the Trigger module.
    clickMenu(h, "Modules", "Trigger");
    EXPECT_EQ(h.app->undoHistory().redoCount(), 0u);
    redoKey(h, RedoKey::shiftZ);
    EXPECT_EQ(h.app->graph.findModule("noise/2"), -1) << "the undone module stays undone";
    undoKey(h);
    EXPECT_EQ(h.app->setDocument().dump(), withDraw);
}

// Nothing but the user's edits: a press that changes nothing, values
// arriving over OSC, and a noise module's motion are no steps.
TEST(Undo, ValuesFromOscAndMotionLeaveTheHistoryAsItWas) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    loadStartSet(h, dir);
    // The start set's OSC input listens on 47911, so these messages reach the application as a
    // controller's would.
    ofxOscSender sender;
    sender.setup("127.0.0.1", 47911);
    const std::size_t steps = h.app->undoHistory().undoCount();
    // A press on nothing, and a press and release on a box that moves it not.
    h.click(5, 590);
    glm::vec2 c = h.boxCentre(1);
    h.click(int(c.x), int(c.y));
    h.advance(1000);
    // Thirty frames, 33 ms apart, each after an activation message and a rising control value.
    for (int i = 0; i < 30; ++i) {
        ofxOscMessage m;
        m.setAddress("/noise/1/active");
        m.addFloatArg(1);
        sender.sendMessage(m);
        ofxOscMessage v;
        v.setAddress("/global/control/x");
        v.addFloatArg(float(i) / 30);
        sender.sendMessage(v);
        h.advance(33);
        h.frame();
    }
    EXPECT_EQ(h.app->undoHistory().undoCount(), steps);
    EXPECT_EQ(h.app->undoHistory().redoCount(), 0u);
}

TEST(Undo, FiveHundredEditsUndoneReturnToTheFirstDocument) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    loadStartSet(h, dir);
    const std::string first = h.app->setDocument().dump();
    const std::size_t steps = h.app->undoHistory().undoCount();
    // Each drag moves box i mod 3 by 7 or -5 across and 3 or -3 down, so the boxes drift back and
    // forth; the 600 ms between presses keeps consecutive presses from counting as a double press.
    for (int i = 0; i < 500; ++i) {
        glm::vec2 c = h.boxCentre(i % 3);
        const int dx = (i % 2 == 0 ? 7 : -5), dy = (i % 4 < 2 ? 3 : -3);
        h.press(int(c.x), int(c.y));
        h.loop().notifyMouseDragged(int(c.x) + dx, int(c.y) + dy, 0);
        h.release(int(c.x) + dx, int(c.y) + dy);
        h.advance(600);  // no double press
        h.frame();
    }
    // Each drag is exactly one step.
    ASSERT_EQ(h.app->undoHistory().undoCount(), steps + 500);
    const std::string last = h.app->setDocument().dump();
    // Where a document differs, the patch that would make it the one wanted.
    auto differences = [](const std::string& wanted, const ofJson& got) {
        return ofJson::diff(got, ofJson::parse(wanted)).dump();
    };
    // undo and redo are called directly, not by key, and each must report a step for all 500.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(h.app->undo());
    h.frame();
    ofJson undone = h.app->setDocument();
    EXPECT_EQ(undone.dump(), first) << differences(first, undone);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(h.app->redo());
    ofJson redone = h.app->setDocument();
    EXPECT_EQ(redone.dump(), last) << differences(last, redone);
}

// The title's mark follows the history: cleared by a save, and by an undo
// or redo that lands where the set was saved; set by one that leaves it.
TEST(Undo, TheModifiedMarkFollowsTheSavedStep) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    loadStartSet(h, dir);
    // Two frames are drawn before the title is read.
    auto title = [&] {
        h.frame(2);
        return ofGetWindowTitle();
    };
    ASSERT_EQ(title(), "Orvane - start.vrk");
    clickMenu(h, "Modules", "Draw");
    clickMenu(h, "Modules", "Noise");
    ASSERT_EQ(title(), "Orvane - start.vrk *");
    {
        DialogAnswer answer(dir / "saved.vrk");
        clickMenu(h, "", "Save");
    }
    struct Case {
        const char* key;
        std::function<void()> press;
        const char* title;
    };
    // The cases start from the saved step, after Draw and Noise. Even the set as loaded is marked,
    // since the title names saved.vrk and only that step is clean.
    const std::vector<Case> cases = {
        {"undo past the save", [&] { undoKey(h); }, "Orvane - saved.vrk *"},
        {"redo back to it", [&] { redoKey(h, RedoKey::shiftZ); }, "Orvane - saved.vrk"},
        {"undo again", [&] { undoKey(h); }, "Orvane - saved.vrk *"},
        {"undo to the set as loaded", [&] { undoKey(h); }, "Orvane - saved.vrk *"},
        {"redo", [&] { redoKey(h, RedoKey::y); }, "Orvane - saved.vrk *"},
        {"redo to the save", [&] { redoKey(h, RedoKey::y); }, "Orvane - saved.vrk"},
        {"nothing left to redo", [&] { redoKey(h, RedoKey::y); }, "Orvane - saved.vrk"},
    };
    // Saving names the new file and clears the mark.
    EXPECT_EQ(title(), "Orvane - saved.vrk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.press();
        EXPECT_EQ(title(), c.title);
    }
    // An edit made after undoing past the save drops the saved step: no
    // undo or redo is clean any more.
    undoKey(h);
    clickMenu(h, "Modules", "Trigger");
    undoKey(h);
    EXPECT_EQ(title(), "Orvane - saved.vrk *");
}

// The step of a set opened over another holds the set before as text put
// together from each page's own: the text the whole document dumps.
TEST(Undo, TheSetBeforeAnOpenedSetIsHeldAsItsDocumentsText) {
    // Six kinds of module and an output endpoint; module 1, concatenate, gets twenty units whose
    // names hold quotes, so the held text must escape them as a dump does.
    TempFolder dir;
    AppHarness h;
    ofApp& app = *h.app;
    for (const char* kind : {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"})
        app.addModule(kind, 0.5f, 0.5f);
    app.addOscOut("127.0.0.1", "47912", 0.8f, 0.7f);
    ofJson units = ofJson::array();
    for (int i = 0; i < 20; ++i)
        units.push_back({{"name", "unit \"" + std::to_string(i) + "\""},
                         {"loud", 0.1 * i},
                         {"x", 0.05 * i},
                         {"y", 0.5},
                         {"position", 100.0 * i},
                         {"single-file-position", -1.0}});
    ASSERT_TRUE(app.graph.modules()[1]->loadJson({{"active", false},
                                                  {"radius", 0.3},
                                                  {"features", {"loud"}},
                                                  {"selected", {"", ""}},
                                                  {"points", units}}));
    h.frame(2);
    const std::string before = app.setDocument().dump();
    // A set holding only a version number; opening it over the set built here is the step checked.
    ofSavePrettyJson(dir / "other.vrk", ofJson{{"VRK_Version", 2}});
    ASSERT_TRUE(app.openSet((dir / "other.vrk").string()));
    // A local copy, so stepping back in it leaves the application's history as it is.
    UndoHistory history = app.undoHistory();
    const UndoHistory::Step* step = history.undo();
    ASSERT_NE(step, nullptr);
    // The step keeps the set before as text, equal byte for byte to the document's dump.
    EXPECT_EQ(step->before, before);
}
