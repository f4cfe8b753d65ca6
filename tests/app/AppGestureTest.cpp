// The Gesture module in the graph: recording the mouse over another page's
// square, playing it into a connected Interpolate module, duplication with
// the middle button, and its page data in set files (a golden file, and
// malformed data failing the load).

#include <gtest/gtest.h>

#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "GesturePage.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "OpenSetState.h"
#include "TempFolder.h"
#include "ofSystemUtils.h"

namespace {

GesturePage& gesturePage(ofApp& app, int index) {
    // A module of another kind throws std::bad_cast, and a bad index throws std::out_of_range from
    // at().
    return dynamic_cast<ModuleNode<GesturePage>&>(*app.graph.modules().at(std::size_t(index)))
        .getPage();
}

// Works as gesturePage does, for an Interpolate module's page.
NNIPage& nniPage(ofApp& app, int index) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*app.graph.modules().at(std::size_t(index)))
        .getPage();
}

// n samples 20 ms apart: time runs 0, 20, 40, and dtime is 0 for the first sample and 20 after it.
// x runs 0.125, 0.375, 0.625, 0.875, and y stays the same throughout.
ofJson samples(int n, float y) {
    ofJson list = ofJson::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"time", 20.0 * i},
                        {"dtime", i == 0 ? 0.0 : 20.0},
                        {"x", 0.125 + 0.25 * i},
                        {"y", double(y)}});
    return list;
}

// Two gestures and a mapping, as a performer's page would hold them.
ofJson gestureData() {
    return {{"gestures",
             {{{"name", "00"}, {"data", samples(3, 0.25f)}},
              {{"name", "01"}, {"data", samples(4, 0.75f)}},
              {{"name", "02"}, {"data", nullptr}}}},
            {"midi", {{{"name", "button/Play"}, {"value", "1/20"}}}}};
}

}  // namespace

TEST(GestureInGraph, AMouseDragOverAnInterpolatePageIsRecordedByTheGesturePageNotShown) {
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("interpolate", 0.3f, 0.3f);
    app.addModule("gesture", 0.6f, 0.6f);
    // Page view with the Interpolate module selected, so its page is drawn and the Gesture page is
    // not.
    app.viewMode = ViewMode::page;
    app.selectModule(0);
    h.frame();
    GesturePage& gesture = gesturePage(app, 1);
    ASSERT_FALSE(gesture.isShown());

    // The Interpolate page's square in a 900 x 600 window beside the
    // 300-pixel panel column: 600 wide at (0, 0), as the Gesture page's.
    ASSERT_EQ(app.graph.modules()[0]->getPagePosition(), glm::vec2(0, 0));
    // Recording is armed through a control input before the press, so the press itself is the
    // first sample.
    app.graph.modules()[1]->controlInput("transport/record", 1);
    h.press(60, 300);
    const std::vector<glm::ivec2> path = {{60, 300}, {150, 300}, {300, 240}, {450, 120}};
    for (glm::ivec2 p : path) {
        h.loop().notifyMouseDragged(p.x, p.y, 0);
        h.frame();
        h.advance(16);
    }
    h.release(450, 120);  // inside the square: the position goes
    h.frame();
    h.advance(16);
    app.graph.modules()[1]->controlInput("transport/record", 0);

    // A single gesture, given the first name.
    ASSERT_EQ(gesture.getGestureNames(), (std::vector<std::string>{"00"}));
    const Gesture& recorded = gesture.getGestures().at("00");
    ASSERT_EQ(recorded.size(), int(path.size()));
    for (int i = 0; i < recorded.size(); ++i) {
        // Pixels are divided by 600, the square's side: (60, 300) becomes (0.1, 0.5) and (450,
        // 120) becomes (0.75, 0.2).
        EXPECT_FLOAT_EQ(recorded.getPoint(i).position.x, float(path[std::size_t(i)].x) / 600);
        EXPECT_FLOAT_EQ(recorded.getPoint(i).position.y, float(path[std::size_t(i)].y) / 600);
        // Each sample after the first is 16 ms on, matching the advance between drag frames; the
        // first sample has 0.
        EXPECT_EQ(recorded.getPoint(i).getParameter("dt"), i == 0 ? 0 : 16);
    }

    // Played into the Interpolate module over a connection, it moves the
    // cursor along the same path from where it stands (the mouse put it
    // there, off the path).
    h.loop().notifyMouseMoved(300, 450);
    // (300, 450) / 600 is (0.5, 0.75), a point that is on none of the recorded positions.
    ASSERT_EQ(nniPage(app, 0).getMap().getCursor(), glm::vec2(0.5f, 0.75f));
    app.graph.connect(edge("gesture/1", "interpolate/1"));
    app.graph.modules()[1]->controlInput("transport/play", 1);
    std::vector<glm::vec2> cursors;
    // At most ten frames. The starting cursor is ignored and a value held over two frames counts
    // once, so each played sample adds one entry.
    for (int i = 0; i < 10 && cursors.size() < path.size(); ++i) {
        h.frame();
        glm::vec2 c = nniPage(app, 0).getMap().getCursor();
        if (c != glm::vec2(0.5f, 0.75f) && (cursors.empty() || c != cursors.back()))
            cursors.push_back(c);
        h.advance(16);
    }
    ASSERT_EQ(cursors.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(cursors[i], recorded.getPoint(int(i)).position);
}

TEST(GestureInGraph, TheMiddleButtonCopiesGesturesNamesAndMappings) {
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("gesture", 0.4f, 0.4f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(gestureData()));
    h.frame();
    glm::vec2 c = h.boxCentre(0);
    // Button 1 is the middle button, released on the module's box to duplicate it.
    h.release(int(c.x), int(c.y), 1);
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"gesture/1", "gesture/2"}));
    // The copy's page data must equal the original's as a whole, besides the fields checked one by
    // one below.
    EXPECT_EQ(app.graph.modules()[1]->saveJson(), app.graph.modules()[0]->saveJson());
    GesturePage& copy = gesturePage(app, 1);
    EXPECT_EQ(copy.getGestureNames(), (std::vector<std::string>{"00", "01", "02"}));
    EXPECT_EQ(copy.getCurrentName(), "00");
    EXPECT_EQ(copy.getMidiMappings().at("button/Play"), "1/20");
    // The header shows the copy's own name, not the name of the module it came from.
    EXPECT_EQ(copy.getHeaderLabel(), "gesture/2");
}

TEST(GestureInGraph, ASetWithAGestureModuleSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("gesture", 0.5f, 0.5f);
    app.addModule("interpolate", 0.5f, 0.5f);
    app.graph.modules()[0]->node().setPosition(0.25f, 0.25f);
    app.graph.modules()[1]->node().setPosition(0.5f, 0.75f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(gestureData()));
    ASSERT_TRUE(app.graph.modules()[1]->loadJson(
        {{"active", true},
         {"parameters", {"cutoff"}},
         {"points",
          {{{"id", 0}, {"pos", {{"x", 0.25}, {"y", 0.5}}}, {"parameters", {{"cutoff", 0.125}}}},
           {{"id", 1},
            {"pos", {{"x", 0.75}, {"y", 0.5}}},
            {"parameters", {{"cutoff", 0.875}}}}}}}));
    app.addOscIn("47641", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47642", 0.75f, 0.5f);
    app.graph.connect(edge("osc:47641", "gesture/1", true, false));
    // Both flags are false: neither end is an OSC address.
    app.graph.connect(edge("gesture/1", "interpolate/1", false, false));
    app.graph.connect(edge("gesture/1", "osc:127.0.0.1:47642", false, true));
    save(app, dir / "gesture.vrk");

    const std::filesystem::path golden =
        std::filesystem::path(ORVANE_TEST_DATA) / "sets/gesture-interpolate.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    writeGoldenWhenAsked(dir / "gesture.vrk", golden);
    const std::string written = readFile(dir / "gesture.vrk");
    ASSERT_EQ(written, readFile(golden));

    load(app, golden);
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"gesture/1", "interpolate/1"}));
    GesturePage& page = gesturePage(app, 0);
    EXPECT_EQ(page.getGestureNames(), (std::vector<std::string>{"00", "01", "02"}));
    EXPECT_EQ(page.getCurrentName(), "00");
    // Here and after the good file below, the counter ends one past the highest name read as a
    // number: names up to 02 give 3, and 04 gives 5.
    EXPECT_EQ(page.getNameCounter(), 3);
    save(app, dir / "again.vrk");
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}

TEST(GestureInGraph, MalformedGestureDataFailsTheSetFileLoadAndKeepsTheOpenSet) {
    struct Case {
        const char* what;
        const char* data;
    };
    const Case cases[] = {
        {"a sample that is not an object", R"({"gestures": [{"name": "00", "data": [1]}]})"},
        {"a sample without y",
         R"({"gestures": [{"name": "00", "data": [{"time": 0, "dtime": 0, "x": 0.5}]}]})"},
        {"a text time",
         R"({"gestures": [{"name": "00", "data": [{"time": "0", "dtime": 0, "x": 0.5, "y": 0.5}]}]})"},
        {"an entry without a name", R"({"gestures": [{"data": null}]})"},
        {"a name that is a number", R"({"gestures": [{"name": 7, "data": null}]})"},
        {"gestures that is a string", R"({"gestures": "00"})"},
        {"data that is not an object", R"([])"},
        // Taken, two of the three would be gone from the next save.
        {"three gestures named 00",
         R"({"gestures": [{"name": "00", "data": null}, {"name": "00", "data": null},
                          {"name": "00", "data": [{"time": 0, "dtime": 0, "x": 0.5, "y": 0.5}]}]})"},
    };
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    h.app->addModule("gesture", 0.5f, 0.5f);  // the open set a failed load keeps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad gesture data sits in the second module, after an Interpolate entry, so the load
        // must refuse the set as a whole. The temporary stream closes before load reads the file.
        std::ofstream(dir / "bad.vrk")
            << R"({"VRK_Version": 2, "Modules": [{"type": "interpolate", "id": 1, "x": 0.1, "y": 0.1, "data": {}},
                  {"type": "gesture", "id": 1, "x": 0.5, "y": 0.5, "data": )"
            << c.data << "}]}";
        const OpenSetState before = OpenSetState::of(*h.app);
        load(*h.app, dir / "bad.vrk");
        expectKept(before, *h.app);
    }
    std::ofstream(dir / "good.vrk")
        << R"({"VRK_Version": 2, "Modules": [{"type": "gesture", "id": 3, "x": 0.5, "y": 0.5,
              "data": {"gestures": [{"name": "04", "data": [{"time": 0, "dtime": 0, "x": 0.5, "y": 0.5}]}]}}]})";
    // After all the refused files, a good one still loads and replaces the open set; the module
    // takes the file's id, 3.
    load(*h.app, dir / "good.vrk");
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"gesture/3"}));
    EXPECT_EQ(gesturePage(*h.app, 0).getNameCounter(), 5);
}
