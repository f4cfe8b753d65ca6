/*
 * Drives the app's graph, page and grid views through the harness's simulated presses, releases,
 * drags, scrolls, keys and clock, then checks the app's public state: view mode, selection,
 * pending port, connections, node positions and what recording modules received. Each test builds
 * its own harness, guards it with REQUIRE_APP, and most start from threeModules so that boxes and
 * ports have pixel positions before any pointer event. Time moves only through advance, so
 * double-press windows are hit to the millisecond rather than by the machine's speed. The last
 * test sends every handler to an app that was never set up, and to zero-sized windows, and only
 * requires that nothing crashes.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "Edge.h"
#include "RecordingModule.h"
#include "ofKeys.h"

namespace {

// Three modules spread over the graph view, drawn once so that their ports
// are placed.
void threeModules(AppHarness& h) {
    // Indices follow insertion order: 0 is interpolate/1, 1 is trigger/1 and 2 is noise/1, which
    // the tests rely on when they pass an index to boxCentre or modules().
    h.app->addModule("interpolate", 0.2f, 0.2f);
    h.app->addModule("trigger", 0.6f, 0.2f);
    h.app->addModule("noise", 0.2f, 0.7f);
    h.frame();
}

}  // namespace

TEST(GraphInput, TwoPressesOnTheSameBoxWithin500MsOpenItsPage) {
    // 499 ms is inside the double-press window and 500 ms is the first gap outside it, so the
    // boundary is exclusive; each gap gets a fresh harness so that a page opened in the first run
    // cannot carry into the second.
    for (uint64_t gap : {499u, 500u}) {
        AppHarness h;
        REQUIRE_APP(h);
        threeModules(h);
        glm::vec2 c = h.boxCentre(1);
        h.press(int(c.x), int(c.y));
        h.release(int(c.x), int(c.y));
        h.advance(gap);
        // The second press has no release before the checks, so the page opens on the press
        // itself, not on a completed click.
        h.press(int(c.x), int(c.y));
        if (gap == 499) {
            EXPECT_EQ(h.app->viewMode, ViewMode::page);
            EXPECT_EQ(h.app->previousViewMode, ViewMode::graph);
            EXPECT_EQ(h.app->selectedModule, 1);
            EXPECT_TRUE(h.app->graph.modules()[1]->isSelected());
            EXPECT_FALSE(h.app->graph.modules()[0]->isSelected());
            // The page's left edge is the selected module's page x truncated to int, and its right
            // edge adds the module's page width to that.
            EXPECT_EQ(h.app->pageLeft, int(h.app->graph.modules()[1]->getPagePosition().x));
            EXPECT_EQ(h.app->pageRight,
                      h.app->pageLeft + h.app->graph.modules()[1]->getPageWidth());
        } else {
            EXPECT_EQ(h.app->viewMode, ViewMode::graph);
        }
    }
}

TEST(GraphInput, PressesOnDifferentBoxesOrABoxThenItsPortOpenNothing) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    // Two clicks on different boxes 100 ms apart must not count as a double press, because the
    // window needs both presses on the same box.
    glm::vec2 a = h.boxCentre(0), b = h.boxCentre(1);
    h.click(int(a.x), int(a.y));
    h.advance(100);
    h.click(int(b.x), int(b.y));
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
    h.advance(100);
    // The port belongs to the box clicked 100 ms earlier, so this checks that a port press is not
    // taken as the second press on that box; it starts a connection instead.
    glm::vec2 port = h.portCentre(h.app->graph.modules()[1]->node());
    h.click(int(port.x), int(port.y));
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
    EXPECT_TRUE(h.app->connecting);
    // A drag after a press on a port moves no node.
    glm::vec2 before = h.app->graph.modules()[1]->node().getPosition();
    // A drag 50 pixels down and right with button 0; the node's stored position must stay exactly
    // equal.
    h.loop().notifyMouseDragged(int(port.x) + 50, int(port.y) + 50, 0);
    EXPECT_EQ(h.app->graph.modules()[1]->node().getPosition(), before);
}

TEST(GraphInput, APortThenATargetMakesAConnectionAndAnythingElseCancels) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    VRKNode& oscIn = h.addEndpoint("osc:9000", true, 0.02f, 0.45f);
    VRKNode& oscOut = h.addEndpoint("osc:127.0.0.1:9001", false, 0.8f, 0.45f);
    h.frame();
    // Each call clicks the source port, checks that a connection is pending from that node, then
    // clicks the target; the 600 ms gaps keep every click outside the 500 ms double-press window
    // so no page opens. Whatever the target, the pending state must end cleared, with part back at
    // -1.
    auto connect = [&](VRKNode& from, glm::vec2 to) {
        glm::vec2 p = h.portCentre(from);
        h.click(int(p.x), int(p.y));
        EXPECT_TRUE(h.app->connecting);
        EXPECT_EQ(h.app->pendingPort.nodeName, from.getName());
        h.advance(600);
        h.click(int(to.x), int(to.y));
        EXPECT_FALSE(h.app->connecting);
        EXPECT_EQ(h.app->pendingPort.part, -1);
        h.advance(600);
    };
    // Aims 5 pixels inside the endpoint box's left edge at half its height, a point inside the box
    // rather than its exact centre.
    auto centreOf = [](VRKNode& n) {
        ofRectangle r = n.pixelBox();
        return glm::vec2(r.x + 5, r.y + r.height / 2);
    };
    connect(h.app->graph.modules()[0]->node(), h.boxCentre(1));  // interpolate/1 -> trigger/1
    connect(h.app->graph.modules()[0]->node(), h.boxCentre(1));  // again: not added twice
    connect(h.app->graph.modules()[1]->node(), h.boxCentre(0));  // the other way round
    connect(h.app->graph.modules()[0]->node(), h.boxCentre(0));  // its own box: nothing
    connect(oscIn, centreOf(oscIn));                             // an input endpoint: nothing
    connect(oscIn, {880, 20});                                   // empty space: nothing
    connect(oscIn, centreOf(oscOut));                            // input straight to output
    // Control is held across only the next two connections, which shows the dump flag is set for a
    // module-to-output edge but not for a module-to-module one.
    h.loop().notifyKeyPressed(OF_KEY_CONTROL);
    connect(h.app->graph.modules()[2]->node(), centreOf(oscOut));  // with Control: a dump
    connect(h.app->graph.modules()[2]->node(), h.boxCentre(0));    // to a module it stays plain
    h.loop().notifyKeyReleased(OF_KEY_CONTROL);

    struct Edge {
        std::string from, to;
        bool dump, toOutput, fromInput;
    };
    // Of the ten attempts only five leave a connection, kept in the order they were made: the
    // repeat, the module's own box, the input endpoint onto itself and empty space add nothing.
    // The two node flags mark which ends are endpoints.
    const Edge expected[] = {{"interpolate/1", "trigger/1", false, false, false},
                             {"trigger/1", "interpolate/1", false, false, false},
                             {"osc:9000", "osc:127.0.0.1:9001", false, true, true},
                             {"noise/1", "osc:127.0.0.1:9001", true, true, false},
                             {"noise/1", "interpolate/1", false, false, false}};
    // ASSERT rather than EXPECT so the loop below never indexes past the list.
    ASSERT_EQ(h.app->graph.connections().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Connection& c = h.app->graph.connections()[i];
        EXPECT_EQ(c.fromId, expected[i].from) << i;
        EXPECT_EQ(c.toId, expected[i].to) << i;
        EXPECT_EQ(c.isDump, expected[i].dump) << i;
        EXPECT_EQ(c.toOutputNode, expected[i].toOutput) << i;
        EXPECT_EQ(c.fromInputNode, expected[i].fromInput) << i;
    }
}

TEST(GraphInput, RightReleaseRemovesConnectionsFirstThenTheNode) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    auto edge = [](const char* from, const char* to) {
        Connection c;
        c.fromId = from;
        c.toId = to;
        return c;
    };
    // Each connection keeps default fields apart from its ids; their order matters because the
    // survivors are checked by index.
    setConnections(h.app->graph,
                   {edge("interpolate/1", "trigger/1"), edge("interpolate/1", "noise/1"),
                    edge("noise/1", "interpolate/1"), edge("trigger/1", "noise/1")});
    glm::vec2 port = h.portCentre(h.app->graph.modules()[0]->node());
    // Button 2 is the right button. On a port only connections leaving that node go, here both
    // from interpolate/1, and the rest keep their relative order.
    h.release(int(port.x), int(port.y), 2);  // outgoing only
    ASSERT_EQ(h.app->graph.connections().size(), 2u);
    EXPECT_EQ(h.app->graph.connections()[0].fromId, "noise/1");
    EXPECT_EQ(h.app->graph.connections()[1].fromId, "trigger/1");
    h.release(int(port.x), int(port.y), 2);  // no outgoing left: the module goes
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"trigger/1", "noise/1"}));
    EXPECT_EQ(h.app->graph.connections().size(), 2u)
        << "the incoming connection stays, pointing nowhere";
    h.frame();  // a connection to a missing node still draws

    // After interpolate/1 is gone, trigger/1 has moved to index 0.
    glm::vec2 box = h.boxCentre(0);  // trigger/1: its box takes both directions
    // On a box the release removes connections in both directions touching the node, so trigger/1
    // -> noise/1 goes and only noise/1 -> interpolate/1 is left.
    h.release(int(box.x), int(box.y), 2);
    ASSERT_EQ(h.app->graph.connections().size(), 1u);
    EXPECT_EQ(h.app->graph.connections()[0].toId, "interpolate/1");
    h.release(int(box.x), int(box.y), 2);
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1"}));
    // No pressed node name may be left over from the removed module.
    EXPECT_TRUE(h.app->pressedNode.empty());
}

TEST(GraphInput, RightReleaseOnAnEndpointRemovesItWithItsConnections) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    h.app->addOscOut("127.0.0.1", "47671", 0.3f, 0.8f);
    const std::string out = "osc:127.0.0.1:47671";
    setConnections(h.app->graph,
                   {edge("interpolate/1", out, false, true), edge("noise/1", "trigger/1"),
                    edge("trigger/1", out, false, true)});
    h.frame();
    // Aims 5 pixels inside the output endpoint's top-left corner so both right releases land on
    // its box.
    ofRectangle r = h.app->graph.outputNodes().at(0).pixelBox();
    h.release(int(r.x + 5), int(r.y + 5), 2);  // its connections first
    ASSERT_EQ(h.app->graph.connections().size(), 1u);
    EXPECT_EQ(h.app->graph.connections()[0].fromId, "noise/1");
    EXPECT_EQ(h.app->graph.outputNodes().size(), 1u);
    h.release(int(r.x + 5), int(r.y + 5), 2);  // then the node, with its sender
    EXPECT_TRUE(h.app->graph.outputNodes().empty());
    // Removing the endpoint also drops its OSC sender, leaving the sender map empty.
    EXPECT_TRUE(h.app->oscSenders.empty());
    ASSERT_EQ(h.app->graph.connections().size(), 1u) << "other nodes keep theirs";
    EXPECT_EQ(h.app->graph.connections()[0].toId, "trigger/1");
    EXPECT_EQ(h.moduleNames().size(), 3u);
}

TEST(GraphInput, MiddleReleaseDuplicatesAModuleWithTheNextIdCentred) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    h.app->addModule("noise", 0.8f, 0.8f);  // noise/2
    h.app->addModule("noise", 0.8f, 0.1f);  // noise/3
    h.frame();
    // Removing noise/3 leaves four modules with the noise counter still at 3, so a copy must be
    // named noise/4, not noise/3.
    h.app->graph.removeModule(h.app->graph.modules().size() - 1);  // the counter stays at 3
    // Index 3 is noise/2 once noise/3 is removed.
    glm::vec2 c = h.boxCentre(3);
    // Button 1 is the middle button.
    h.release(int(c.x), int(c.y), 1);
    ASSERT_EQ(h.app->graph.modules().size(), 5u);
    VRKNode& copy = h.app->graph.modules().back()->node();
    EXPECT_EQ(copy.getName(), "noise/4");
    EXPECT_EQ(copy.getTypeKey(), "noise");
    // The copy is centred horizontally in the 900-pixel-wide view, at x 450 within a pixel, not
    // placed beside its source.
    EXPECT_NEAR(copy.pixelBox().getCenter().x, 450, 1);
    // Equal saved JSON means the copy carries the source's settings rather than defaults.
    EXPECT_EQ(h.app->graph.modules().back()->saveJson(), h.app->graph.modules()[3]->saveJson());
    h.frame();
    h.release(5, 5, 1);  // nothing under the pointer
    EXPECT_EQ(h.app->graph.modules().size(), 5u);
}

TEST(GraphInput, DraggingMovesThePressedNodeButNotOffTheEdges) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    VRKNode& node = h.app->graph.modules()[0]->node();
    ofRectangle r = node.pixelBox();
    // The grab point is 10 pixels right of and 5 below the box's corner truncated to int.
    h.press(int(r.x) + 10, int(r.y) + 5);
    h.loop().notifyMouseDragged(310, 205, 0);
    // The grab offset is kept: pressing at (int(r.x) + 10, int(r.y) + 5) and dragging to (310,
    // 205) puts the corner at (300, 200) plus the fraction int() cut off. Positions are stored as
    // fractions of the 900 by 600 view, hence the products.
    EXPECT_NEAR(node.getPosition().x * 900, 300 + (r.x - int(r.x)), 1e-3);
    EXPECT_NEAR(node.getPosition().y * 600, 200 + (r.y - int(r.y)), 1e-3);
    glm::vec2 kept = node.getPosition();
    // With the 10 and 5 grab offset these points would put the corner at x -5, y -3, x 870 and y
    // 570; each is refused, and the position stays exactly as it was instead of being clamped to
    // the edge.
    for (glm::ivec2 p : {glm::ivec2(5, 100), glm::ivec2(300, 2), glm::ivec2(900 - 30 + 10, 100),
                         glm::ivec2(300, 600 - 30 + 5)}) {
        h.loop().notifyMouseDragged(p.x, p.y, 0);
        EXPECT_EQ(node.getPosition(), kept) << p.x << ", " << p.y;
    }
}

TEST(Views, TheGridOpensFromTheTileIconAndAReleaseOpensTheCellsPage) {
    AppHarness h;
    REQUIRE_APP(h);
    for (int i = 0; i < 4; ++i)
        h.app->addModule("noise", 0.1f * float(i), 0.1f);
    // The tile icon sits in the bottom-right corner; hovering 35 pixels in from both edges sets
    // tileHovered before the release opens the grid.
    h.loop().notifyMouseMoved(900 - 35, 600 - 35);
    EXPECT_TRUE(h.app->tileHovered);
    h.release(900 - 35, 600 - 35);
    EXPECT_EQ(h.app->viewMode, ViewMode::grid);
    h.frame();
    // Four modules lay out as 3 columns by 2 rows, so cells 4 and 5 are empty.
    EXPECT_EQ(h.app->gridColumns, 3);
    EXPECT_EQ(h.app->gridRows, 2);
    h.release(400, 350);  // cell 4 is empty
    EXPECT_EQ(h.app->viewMode, ViewMode::grid);
    // With three columns and two rows over 900 by 600, the point (650, 100) falls in the third
    // column of the first row, cell 2.
    h.release(650, 100, 2);  // any button
    EXPECT_EQ(h.app->viewMode, ViewMode::page);
    EXPECT_EQ(h.app->previousViewMode, ViewMode::grid);
    EXPECT_EQ(h.app->selectedModule, 2);
    // Escape returns to previousViewMode, which the grid set when it opened the page.
    h.key(OF_KEY_ESC);
    EXPECT_EQ(h.app->viewMode, ViewMode::grid) << "back to the grid it came from";
    // Back in the grid, (100, 350) falls in the first column of the second row, cell 3.
    h.release(100, 350);
    EXPECT_EQ(h.app->selectedModule, 3);
    // The first Escape leaves the page for the grid, the second leaves the grid for the graph and
    // clears the selection.
    h.key(OF_KEY_ESC);
    h.key(OF_KEY_ESC);
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
    EXPECT_EQ(h.app->selectedModule, -1);
    for (auto& m : h.app->graph.modules())
        EXPECT_FALSE(m->isSelected());
}

TEST(Views, TheGridWithoutModulesFallsBackToTheGraph) {
    AppHarness h;
    REQUIRE_APP(h);
    h.loop().notifyMouseMoved(900 - 35, 600 - 35);
    h.release(900 - 35, 600 - 35);
    EXPECT_EQ(h.app->viewMode, ViewMode::graph) << "no modules: the icon does nothing";
    // Setting viewMode directly skips the icon's check, so the fallback has to come from the frame
    // itself.
    h.app->viewMode = ViewMode::grid;
    h.frame();
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
}

TEST(Views, TabAndTheEdgeZonesSwitchPagesWithWrapping) {
    AppHarness h(1.0f);
    REQUIRE_APP(h);
    ofSetWindowShape(1400, 600);  // room for the side bands
    threeModules(h);
    // The app is told of the new size directly so its layout uses the 1400-pixel width.
    h.app->windowResized(1400, 600);
    glm::vec2 c = h.boxCentre(0);
    // Two clicks 100 ms apart on the first box open its page.
    h.click(int(c.x), int(c.y));
    h.advance(100);
    h.click(int(c.x), int(c.y));
    ASSERT_EQ(h.app->viewMode, ViewMode::page);
    EXPECT_EQ(h.app->selectedModule, 0);
    h.frame();  // the page view decides whether the bands are shown
    // Bands need more than 80 pixels to the left of the page, as the next test checks at exactly
    // 80 and 81.
    ASSERT_GT(h.app->pageLeft, 80);
    EXPECT_TRUE(h.app->edgeArrowsActive);
    // Tab moves forward one module, from 0 to 1.
    h.key(OF_KEY_TAB);
    EXPECT_EQ(h.app->selectedModule, 1);
    EXPECT_TRUE(h.app->graph.modules()[1]->isSelected());
    // Each release in the left band steps back once, from 1 to 0 and then round to 2.
    h.release(10, 300);
    h.release(10, 300);
    EXPECT_EQ(h.app->selectedModule, 2) << "wraps from the first to the last";
    // The right band at x 1395 steps forward from 2 and wraps to 0.
    h.release(1395, 300);
    EXPECT_EQ(h.app->selectedModule, 0);
    // A release over the page itself changes nothing.
    h.release(700, 300);
    EXPECT_EQ(h.app->selectedModule, 0);
    h.key(OF_KEY_ESC);
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
}

TEST(Views, NoBandsWhenThePageLeavesEightyPixelsOrLess) {
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    // The page view is entered by setting the fields directly, selectModule and selectedModule
    // both, rather than through a double press.
    h.app->previousViewMode = ViewMode::graph;
    h.app->viewMode = ViewMode::page;
    h.app->selectModule(0);
    h.app->selectedModule = 0;
    h.app->pageLeft = 80;
    h.frame();
    EXPECT_FALSE(h.app->edgeArrowsActive);
    // Without bands a release in the left margin leaves the page unchanged.
    h.release(10, 300);
    EXPECT_EQ(h.app->selectedModule, 0);
    h.app->pageLeft = 81;
    h.frame();
    EXPECT_TRUE(h.app->edgeArrowsActive);
}

TEST(PageInput, PagesGetPressesWithTheDoubleFlagAndScrollsTimesFive) {
    using Presses = std::vector<RecordingModule::PressCall>;
    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    auto shown = std::make_unique<RecordingModule>("trigger", 9, true, false, false);
    auto hidden = std::make_unique<RecordingModule>("trigger", 8, true, false, false);
    RecordingModule& page = *shown;
    RecordingModule& other = *hidden;
    // hidden is added first as module 3 and shown second as module 4, so selectModule(4) shows the
    // recording page and the other must receive nothing.
    h.app->graph.addModule(std::move(hidden));
    h.app->graph.addModule(std::move(shown));
    h.app->viewMode = ViewMode::page;
    h.app->selectModule(4);
    // Each press is forwarded with its position, its button and whether it completes a double
    // press.
    h.press(100, 100, 0);
    h.advance(250);
    h.press(110, 120, 2);  // a right press: never double, and leaves the time alone
    h.advance(49);
    // Left double presses on a page use a window under 300 ms, narrower than the graph view's 500
    // ms.
    h.press(100, 100, 0);  // 299 ms after the first left press
    h.advance(300);
    // The window is measured from the previous left press, even when that press was itself a
    // double.
    h.press(100, 100, 0);  // 300 ms: too late
    EXPECT_EQ(page.presses, (Presses{{100, 100, 0, false},
                                     {110, 120, 2, false},
                                     {100, 100, 0, true},
                                     {100, 100, 0, false}}));

    // The page receives each delta times five, truncated toward zero: 1.5 gives 7.5 and then 7,
    // -0.3 gives -1.5 and then -1, and 0.1 gives 0.5 and then 0.
    for (float dy : {1.0f, 1.5f, -0.3f, 0.1f})
        h.loop().notifyMouseScrolled(100, 100, 0, dy);
    EXPECT_EQ(page.scrolls, (std::vector<int>{5, 7, -1, 0})) << "times five, cut toward zero";
    EXPECT_TRUE(other.presses.empty());
    EXPECT_TRUE(other.scrolls.empty());
}

TEST(PageInput, EachUpdateTellsAModuleWhetherThatFramesDrawShowsItsPageOrTile) {
    AppHarness h;
    REQUIRE_APP(h);
    auto first = std::make_unique<RecordingModule>("trigger", 1, true, false, false);
    auto second = std::make_unique<RecordingModule>("trigger", 2, true, false, false);
    RecordingModule& a = *first;
    RecordingModule& b = *second;
    h.app->graph.addModule(std::move(first));
    h.app->graph.addModule(std::move(second));
    struct Case {
        ViewMode viewMode;
        int selected;
        bool aShown, bShown;
    };
    // In the graph view neither module is shown, a page shows only the selected one, and the grid
    // shows both whatever is selected.
    for (const Case& c :
         {Case{ViewMode::graph, 1, false, false}, Case{ViewMode::page, 1, false, true},
          Case{ViewMode::page, 0, true, false}, Case{ViewMode::grid, 0, true, true}}) {
        SCOPED_TRACE(testing::Message() << "view " << c.viewMode << ", selected " << c.selected);
        h.app->selectModule(c.selected);
        h.app->viewMode = c.viewMode;
        // onScreen follows each frame alone: b goes from shown in the second case back to hidden
        // in the third.
        h.frame();
        EXPECT_EQ(a.onScreen, c.aShown);
        EXPECT_EQ(b.onScreen, c.bShown);
    }
}

TEST(AppRobustness, EventsInEveryViewAndZeroSizedWindowsDoNotCrash) {
    // The hook answers every file dialog with an empty result so that no handler blocks on one;
    // the previous hook is restored below.
    auto previous =
        ofSetFileDialogHook([](const ofFileDialogRequest&) { return ofFileDialogResult{}; });
    ofApp app;  // never set up, no window
    app.keyPressed(OF_KEY_CONTROL);
    app.keyReleased('s');
    app.keyReleased(OF_KEY_TAB);
    app.mousePressed(10, 10, 0);
    app.mouseReleased(10, 10, 2);
    app.mouseReleased(10, 10, 1);
    app.mouseMoved(3, 3);
    app.mouseDragged(4, 4, 0);
    app.windowResized(0, 0);
    for (ViewMode view : {ViewMode::page, ViewMode::grid}) {
        app.viewMode = view;
        app.mousePressed(10, 10, 0);
        app.mouseReleased(10, 10, 0);
        app.keyReleased(OF_KEY_TAB);
    }
    ofSetFileDialogHook(previous);

    AppHarness h;
    REQUIRE_APP(h);
    threeModules(h);
    // Each dimension is zeroed on its own, then every view is drawn, clicked with buttons 0 and 1,
    // and given a Tab.
    h.app->windowResized(0, 600);
    h.app->windowResized(900, 0);
    for (ViewMode view : {ViewMode::graph, ViewMode::page, ViewMode::grid}) {
        h.app->viewMode = view;
        h.frame();
        h.click(450, 300);
        h.click(450, 300, 1);
        h.key(OF_KEY_TAB);
    }
}
