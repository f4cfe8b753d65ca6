/*
 * Tests how the application names and places new modules and how a window point resolves to a node
 * part. addModule lowercases the kind and adds a per-kind counter that only rises until clearSet
 * resets it. addModuleWithId keeps the kind as written and lifts the counter past a higher stored
 * id. Hit tests report the part (-1 none, 0 box, 1 output port), the node's name, its port counts
 * and a grab offset, and need a frame first because drawing places the ports.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"

using Names = std::vector<std::string>;

TEST(ModuleCreation, NamesModulesByKindAndAPerKindCounter) {
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("Interpolate", 0.5f, 0.5f);
    app.addModule("trigger", 0.5f, 0.5f);
    app.addModule("interpolate", 0.5f, 0.5f);
    app.addModule("Noise", 0.5f, 0.5f);
    EXPECT_EQ(h.moduleNames(), (Names{"interpolate/1", "trigger/1", "interpolate/2", "noise/1"}));
    EXPECT_EQ(app.graph.modules()[3]->node().getTypeKey(), "noise");

    // An unknown kind returns -1 and adds no module.
    EXPECT_EQ(app.addModule("sampler", 0.5f, 0.5f), -1);
    EXPECT_EQ(app.graph.modules().size(), 4u);

    // Removing interpolate/2 does not lower the counter, so the next interpolate is numbered 3.
    app.graph.removeModule(2);
    app.addModule("interpolate", 0.5f, 0.5f);
    EXPECT_EQ(app.graph.modules().back()->node().getName(), "interpolate/3")
        << "ids are not given again";

    app.clearSet();
    EXPECT_TRUE(app.graph.modules().empty());
    app.addModule("interpolate", 0.5f, 0.5f);
    EXPECT_EQ(h.moduleNames(), (Names{"interpolate/1"}));
}

TEST(ModuleCreation, StoredIdsSetTheNameAndRaiseTheCounterOnlyUpwards) {
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    app.clearSet();
    // Stored id 7 lifts the interpolate count, so the interpolate created next is interpolate/8.
    app.addModuleWithId("interpolate", 0.1f, 0.1f, 7);
    app.addModule("interpolate", 0.5f, 0.5f);
    app.addModuleWithId("draw", 0.1f, 0.1f, 5);
    app.addModuleWithId("draw", 0.1f, 0.1f, 1);  // creation gives 6; the counter stays 6
    app.addModule("draw", 0.5f, 0.5f);
    app.addModuleWithId("Trigger", 0.1f, 0.1f, 9);  // a capital: the trigger count is not raised
    app.addModule("trigger", 0.5f, 0.5f);
    EXPECT_EQ(h.moduleNames(), (Names{"interpolate/7", "interpolate/8", "draw/5", "draw/1",
                                      "draw/7", "Trigger/9", "trigger/2"}));
    // The type key is lowercase even where the name keeps the capital "Trigger".
    EXPECT_EQ(app.graph.modules()[5]->node().getTypeKey(), "trigger");
    EXPECT_EQ(app.addModuleWithId("nothing", 0, 0, 3), -1);
}

TEST(ModuleCreation, PlacesTheWholeBoxInsideTheWindowByTheFractions) {
    AppHarness h;
    REQUIRE_APP(h);
    int index = h.app->addModule("interpolate", 0.5f, 0.5f);
    VRKNode& node = h.app->graph.modules()[std::size_t(index)]->node();
    int w = node.getWidth();
    // Worked: the x fraction is taken of the room left after the box, (900 - w) * 0.5 / 900, which
    // puts the box's centre at x = 450.
    EXPECT_FLOAT_EQ(node.getPosition().x, float(900 - w) * 0.5f / 900.0f);
    EXPECT_FLOAT_EQ(node.getPosition().y, 570 * 0.5f / 600.0f);
    ofRectangle box = node.pixelBox();
    EXPECT_NEAR(box.x + box.width / 2, 450, 1);
    EXPECT_NEAR(box.y + box.height / 2, 300, 1);
    // The width follows the measured name: measured width x 1.2 + 5.
    float measured = h.app->font.getStringBoundingBox("interpolate/1", 0, 0).width;
    EXPECT_NEAR(node.getBox().width, measured * 1.2f + 5, 1e-3);

    // Fractions of 1 put the box's right and bottom edges on the window's 900 and 600 pixel edges.
    int right = h.app->addModule("trigger", 1.0f, 1.0f);
    ofRectangle corner = h.app->graph.modules()[std::size_t(right)]->node().pixelBox();
    EXPECT_NEAR(corner.getRight(), 900, 1);
    EXPECT_NEAR(corner.getBottom(), 600, 1);
}

TEST(HitTest, LaterNodesWinAndOutputEndpointsBeatInputsBeatModules) {
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    app.addModule("interpolate", 0.5f, 0.5f);
    app.addModule("trigger", 0.5f, 0.5f);  // over the first
    h.frame();
    // trigger/1 was added after interpolate/1 at the same place, so it wins at their shared
    // centre.
    glm::vec2 c = h.boxCentre(1);
    PortHit hit = app.hitTest(int(c.x), int(c.y));
    EXPECT_EQ(hit.part, 0);
    EXPECT_EQ(hit.nodeName, "trigger/1");
    EXPECT_EQ(hit.nInputs, 1);
    EXPECT_EQ(hit.nOutputs, 1);

    VRKNode box = app.graph.modules()[1]->node();
    ofRectangle r = box.pixelBox();
    // An input endpoint at the box's corner beats the module under it, and an output endpoint
    // added later beats both. The output endpoint reports no outputs.
    h.addEndpoint("in:Keys", true, r.x / 900.0f, r.y / 600.0f);
    EXPECT_EQ(app.hitTest(int(r.x + 5), int(r.y + 5)).nodeName, "in:Keys");
    h.addEndpoint("osc:127.0.0.1:9000", false, r.x / 900.0f, r.y / 600.0f);
    PortHit top = app.hitTest(int(r.x + 5), int(r.y + 5));
    EXPECT_EQ(top.nodeName, "osc:127.0.0.1:9000");
    EXPECT_EQ(top.nOutputs, 0);

    h.frame();  // ports are placed by drawing
    // At a point over no node the result is part -1, an empty name and a grab offset of (-1, -1).
    PortHit none = app.hitTest(5, 5);
    EXPECT_EQ(none.part, -1);
    EXPECT_EQ(none.nodeName, "");
    EXPECT_EQ(none.grabOffset, glm::vec2(-1, -1));
}

TEST(HitTest, BordersAreOutsideTheLeftMarginInsideAndTheGrabOffsetIsFromTheCorner) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.2f, 0.2f);
    VRKNode& node = h.app->graph.modules()[0]->node();
    node.setPosition(0.2f, 0.2f);  // on whole pixels: (180, 120)
    h.frame();
    ofRectangle r = node.pixelBox();
    ASSERT_EQ(r.x, std::floor(r.x)) << "the test needs a box on whole pixels";
    struct Case {
        float x, y;
        int part;
    };
    const Case cases[] = {
        {r.x + 10, r.y + 5, 0},              // inside
        {r.x - 2, r.y + 15, 0},              // in the 3-pixel margin left of the box
        {r.x - 3, r.y + 15, -1},             // on the widened border
        {r.x + 10, r.y, -1},                 // on the top border
        {r.x + 10, r.y + r.height, -1},      // on the bottom border
        {r.x + r.width + 5, r.y + 15, 1},    // on the output port
        {r.x + r.width + 12, r.y + 15, -1},  // beyond the 10-pixel port
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.app->hitTest(int(c.x), int(c.y)).part, c.part)
            << c.x - r.x << ", " << c.y - r.y;
    // The grab offset is the point less the box's top-left corner: (r.x + 10, r.y + 5) gives (10,
    // 5).
    EXPECT_EQ(h.app->hitTest(int(r.x + 10), int(r.y + 5)).grabOffset, glm::vec2(10, 5));
    // A hit test also sets the node's selected output: over the port it becomes 0, and over the
    // box it goes back to -1.
    h.app->hitTest(int(r.x + r.width + 5), int(r.y + 15));
    EXPECT_EQ(node.getSelectedOutput(), 0) << "the port under the point lights up";
    h.app->hitTest(int(r.x + 10), int(r.y + 5));
    EXPECT_EQ(node.getSelectedOutput(), -1);
}
