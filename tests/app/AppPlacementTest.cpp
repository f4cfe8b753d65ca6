// Where the nodes made from the menu go: clear of each other and of the open
// menu, inside the window, whatever the window's size and however many.

#include <gtest/gtest.h>

#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "NodePlacement.h"
#include "TempFolder.h"
#include "ofJson.h"
#include "ofxDatGuiFolder.h"

namespace {

void expandMenuWith(AppHarness& h, std::initializer_list<const char*> folders) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) click(menu.getFooter());
    h.frame();
    for (const char* name : folders) {
        ofxDatGuiFolder* folder = menu.getFolder(name);
        if (!folder->getIsExpanded()) click(folder);
        h.frame();
    }
}

void submit(AppHarness& h, ofxDatGuiTextInput* field, const std::string& text) {
    click(field);
    typeText(text);
    pressKey(OF_KEY_RETURN);
    h.frame();
}

// The menu with every folder open: its column down to the window's bottom.
ofRectangle menuColumn(AppHarness& h) {
    const ofxDatGui& menu = *h.app->menu;
    return {float(menu.getX()), float(menu.getY()), float(menu.getWidth()),
            float(ofGetHeight() - menu.getY())};
}

bool overlaps(const ofRectangle& a, const ofRectangle& b) {
    return a.getLeft() < b.getRight() && b.getLeft() < a.getRight() && a.getTop() < b.getBottom() &&
           b.getTop() < a.getBottom();
}

// A node's box with its output port, drawn on its right.
ofRectangle withPort(const VRKNode& node) {
    ofRectangle r = node.pixelBox();
    if (node.getNumOutputs() > 0) r.width += 10;
    return r;
}

}  // namespace

TEST(Placement, NodesMadeFromTheMenuNeitherOverlapNorHideUnderTheMenuNorLeaveTheWindow) {
    struct Case {
        int w, h, count;
    };
    const Case cases[] = {{900, 600, 1},   {900, 600, 6},   {900, 600, 30},
                          {1920, 1080, 1}, {1920, 1080, 6}, {1920, 1080, 30}};
    int nextPort = 47700;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.count << " nodes");
        AppHarness h;
        REQUIRE_APP(h);
        ofSetWindowShape(c.w, c.h);
        h.loop().notifyWindowResized(c.w, c.h);
        ASSERT_EQ(ofGetWidth(), c.w);
        ASSERT_EQ(ofGetHeight(), c.h);
        // The OSC folder opened first, Modules only later: the menu
        // lengthens over what was made below it before.
        expandMenuWith(h, {"OSC"});
        ofxDatGuiFolder* modules = h.app->menu->getFolder("Modules");
        const std::vector<ofxDatGuiComponent*> buttons = modules->getItems();
        // OSC outputs, modules of every kind and OSC inputs, taken in turn;
        // an output comes first, before "Modules" opens.
        for (int i = 0; i < c.count; ++i) {
            switch (i % 4) {
                case 0:
                    submit(h, h.app->menu->getTextInput("oscOut"), std::to_string(nextPort++));
                    break;
                case 2:
                    submit(h, h.app->menu->getTextInput("oscIn"), std::to_string(nextPort++));
                    break;
                default:
                    expandMenuWith(h, {"Modules"});
                    click(buttons.at(std::size_t(i / 2) % buttons.size()));
                    h.frame();
                    break;
            }
        }
        std::vector<const VRKNode*> nodes;
        h.app->graph.forEachNode([&](VRKNode& n) { nodes.push_back(&n); });
        ASSERT_EQ(int(nodes.size()), c.count);
        const ofRectangle window{0, 0, float(c.w), float(c.h)};
        const ofRectangle menu = menuColumn(h);
        ASSERT_TRUE(h.app->menu->getIsExpanded());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const ofRectangle box = withPort(*nodes[i]);
            const std::string& name = nodes[i]->getName();
            EXPECT_TRUE(window.inside(box.getLeft(), box.getTop()) &&
                        window.inside(box.getRight(), box.getBottom()))
                << name << " leaves the window";
            EXPECT_FALSE(overlaps(box, menu)) << name << " lies under the menu";
            for (std::size_t j = i + 1; j < nodes.size(); ++j)
                EXPECT_FALSE(overlaps(box, withPort(*nodes[j])))
                    << name << " overlaps " << nodes[j]->getName();
        }
    }
}

TEST(Placement, ASpotIsSoughtOutwardFromTheOnePreferred) {
    const ofRectangle centre{400, 285, 100, 30};
    NodePlacement where;
    where.windowWidth = 900;
    where.windowHeight = 600;
    // Free: the preferred spot itself.
    EXPECT_EQ(placeNode(where, {100, 30}, {400, 285}), glm::vec2(400, 285));
    // Taken: a spot next to it, nearer than any farther one.
    where.taken = {&centre, 1};
    glm::vec2 at = placeNode(where, {100, 30}, {400, 285});
    EXPECT_FALSE(overlaps({at.x - 12, at.y - 12, 124, 54}, centre));
    EXPECT_LT(glm::length(at - glm::vec2(400, 285)), 60.0f) << at.x << ", " << at.y;
    // Off the window's edge: moved inside it, the margin kept.
    where.taken = {};
    EXPECT_EQ(placeNode(where, {100, 30}, {880, -20}), glm::vec2(900 - 8 - 100, 8));
}

TEST(Placement, AFullWindowStillGivesASpotInsideIt) {
    const ofRectangle all{0, 0, 300, 200};
    NodePlacement where;
    where.windowWidth = 300;
    where.windowHeight = 200;
    where.covered = {&all, 1};
    EXPECT_EQ(placeNode(where, {100, 30}, {250, 190}), glm::vec2(200, 170));
    // A window smaller than the box: its top-left corner.
    where.windowWidth = 50;
    EXPECT_EQ(placeNode(where, {100, 30}, {20, 20}), glm::vec2(0, 20));
}

TEST(Placement, NodesOfALoadedSetKeepTheirStoredPositions) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    // Two modules on one spot and an input where the menu shows, as stored.
    const char* noise = R"("data":{"active":false,"center x":0.5,"center y":0.5,"radius x":0.5,)"
                        R"("radius y":0.5,"xSpeed":1,"ySpeed":1}})";
    std::ofstream(dir / "stacked.vrk")
        << R"({"VRK_Version":2,"Modules":[)"
        << R"({"type":"noise","id":1,"x":0.5,"y":0.5,)" << noise << ","
        << R"({"type":"noise","id":2,"x":0.5,"y":0.5,)" << noise << "],"
        << R"("in":[{"port":"osc:47690","x":0.9,"y":0.1}]})";
    expandMenuWith(h, {"Modules", "OSC"});
    load(*h.app, dir / "stacked.vrk");
    ASSERT_EQ(h.app->graph.modules().size(), 2u);
    EXPECT_EQ(h.app->graph.modules()[1]->node().getPosition(),
              h.app->graph.modules()[0]->node().getPosition());
    ASSERT_EQ(h.app->graph.inputNodes().size(), 1u);
    EXPECT_EQ(h.app->graph.inputNodes()[0].getPosition(), glm::vec2(0.9f, 0.1f));

    // Saved again, the positions are the stored ones.
    save(*h.app, dir / "again.vrk");
    ofJson saved = ofLoadJson(dir / "again.vrk");
    EXPECT_EQ(saved["in"][0]["x"].get<float>(), 0.9f);
    EXPECT_EQ(saved["Modules"][0]["x"], saved["Modules"][1]["x"]);
}
