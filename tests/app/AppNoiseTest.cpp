// Noise modules in the application: their point routed to the modules they
// are connected to, and saved in set files.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "OpenSetState.h"
#include "OscTestSupport.h"
#include "TempFolder.h"
#include "ofMath.h"

namespace {

NoiseGenerator& noiseOf(AppHarness& h, int module) {
    return dynamic_cast<ModuleNode<NoiseGenerator>&>(
               *h.app->graph.modules().at(std::size_t(module)))
        .getPage();
}

const NNI& mapOf(AppHarness& h, int module) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*h.app->graph.modules().at(std::size_t(module)))
        .getPage()
        .getMap();
}

ofJson noiseData(bool active, glm::vec2 center, glm::vec2 radius, glm::vec2 speed) {
    return {{"active", active},     {"center x", center.x}, {"center y", center.y},
            {"radius x", radius.x}, {"radius y", radius.y}, {"xSpeed", speed.x},
            {"ySpeed", speed.y}};
}

bool within(glm::vec2 p, glm::vec2 center, glm::vec2 radius) {
    const float eps = 1e-6f;
    return p.x >= center.x - radius.x - eps && p.x <= center.x + radius.x + eps &&
           p.y >= center.y - radius.y - eps && p.y <= center.y + radius.y + eps;
}

}  // namespace

TEST(NoiseModule, ANewModuleIsInactiveAndItsConnectionsCarryNothing) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.2f, 0.2f);
    h.app->addModule("noise", 0.6f, 0.2f);
    h.app->graph.connect(edge("noise/1", "noise/2"));
    h.frame(5);
    EXPECT_FALSE(noiseOf(h, 0).isActive());
    EXPECT_EQ(noiseOf(h, 0).getPosition(), glm::vec2(-1, -1));
    EXPECT_EQ(noiseOf(h, 1).getCenter(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(noiseOf(h, 0).getCanvas().getWidth(), 1024);
    EXPECT_EQ(noiseOf(h, 0).getCanvas().getHeight(), 1024);
}

TEST(NoiseModule, ConnectedToAFreshInterpolateModuleItMovesTheCursorWithinItsBoxEveryFrame) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.2f, 0.2f);
    h.app->addModule("interpolate", 0.6f, 0.2f);
    const glm::vec2 center(0.3f, 0.6f), radius(0.1f, 0.2f);
    ASSERT_TRUE(h.app->graph.modules()[0]->loadJson(noiseData(true, center, radius, {5, 5})));
    h.app->graph.connect(edge("noise/1", "interpolate/1"));
    // No cursor was ever placed: "control/x" comes first in every frame,
    // and moves the cursor from where the sliders stand.
    glm::vec2 first(-1);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // The point moves by the clock, which the harness holds.
        h.advance(17);
        h.frame();
        const glm::vec2 p = noiseOf(h, 0).getPosition();
        ASSERT_TRUE(within(p, center, radius)) << p.x << ", " << p.y;
        EXPECT_EQ(mapOf(h, 1).getCursor(), p);
        if (i == 0) first = p;
    }
    EXPECT_NE(mapOf(h, 1).getCursor(), first) << "the cursor wanders";
}

TEST(NoiseModule, DrivingAFreshInterpolateModuleItsValuesReachAnOscReceiver) {
    ofxOscReceiver peer;
    const int out = osctest::listenOnFreePort(peer);
    AppHarness h;
    REQUIRE_APP(h);
    ofSeedRandom(11);
    h.app->addModule("noise", 0.2f, 0.2f);
    h.app->addModule("interpolate", 0.5f, 0.2f);
    const glm::vec2 center(0.3f, 0.6f), radius(0.1f, 0.2f);
    ASSERT_TRUE(h.app->graph.modules()[0]->loadJson(noiseData(true, center, radius, {5, 5})));
    // Two points on a line across: the value is (x - 0.1) / 0.8 between
    // them, whatever y, so the box's x range 0.2 to 0.4 gives 0.125 to 0.375.
    const ofJson points = {
        {{"id", 0}, {"pos", {{"x", 0.1}, {"y", 0.5}}}, {"parameters", {{"1/7", 0.0}}}},
        {{"id", 1}, {"pos", {{"x", 0.9}, {"y", 0.5}}}, {"parameters", {{"1/7", 1.0}}}}};
    ASSERT_TRUE(h.app->graph.modules()[1]->loadJson(
        {{"active", true}, {"parameters", {"1/7"}}, {"points", points}}));
    h.app->addOscOut("127.0.0.1", std::to_string(out), 0.8f, 0.2f);
    const std::string outName = "osc:127.0.0.1:" + std::to_string(out);
    h.app->graph.connect(edge("noise/1", "interpolate/1"));
    h.app->graph.connect(edge("interpolate/1", outName, false, true));

    h.app->graph.modules()[1]->clearQueues();  // the loaded point 0's values

    // A value leaves only when the counted weights change: where the noise
    // turns, the point can stay within a pixel of the counting image for a
    // few frames, so its starting phases come from a fixed seed. The point
    // moves by the clock, which the harness holds.
    for (int i = 0; i < 60; ++i) {
        h.advance(17);
        h.frame();
    }
    std::vector<ofxOscMessage> got = osctest::receive(peer, 10);
    ASSERT_GE(got.size(), 10u) << "the wandering cursor sends its values";
    std::vector<float> sent;
    for (const ofxOscMessage& m : got) {
        ASSERT_EQ(m.getNumArgs(), 1u);
        sent.push_back(m.getArgAsFloat(0));
    }
    // The first frame's value is the centre's, where the cursor starts; the
    // point's position reaches the module in that frame's routing.
    EXPECT_NEAR(sent.front(), 0.5f, 0.01f);
    sent.erase(sent.begin());
    for (float v : sent) {
        EXPECT_GE(v, 0.125f - 0.01f);
        EXPECT_LE(v, 0.375f + 0.01f);
    }
    EXPECT_GT(
        *std::max_element(sent.begin(), sent.end()) - *std::min_element(sent.begin(), sent.end()),
        0.001f)
        << "the values follow the wandering point";
}

TEST(NoiseModule, ConnectedToAnotherNoiseModuleItMovesThatModulesBoxCentre) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.2f, 0.2f);
    h.app->addModule("noise", 0.6f, 0.2f);
    const glm::vec2 center(0.7f, 0.2f), radius(0.2f, 0.1f);
    ASSERT_TRUE(h.app->graph.modules()[0]->loadJson(noiseData(true, center, radius, {3, 3})));
    h.app->graph.connect(edge("noise/1", "noise/2"));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        h.frame();
        const glm::vec2 p = noiseOf(h, 0).getPosition();
        ASSERT_TRUE(within(p, center, radius));
        EXPECT_EQ(noiseOf(h, 1).getCenter(), p);
    }
    // The second module's sliders keep their values; its saved centre is
    // where the first module put it.
    PagePanel& panel = *noiseOf(h, 1).getPanel();
    EXPECT_EQ(panel.getSlider("center x")->getValue(), 0.5);
    EXPECT_EQ(panel.getSlider("center y")->getValue(), 0.5);
    EXPECT_FLOAT_EQ(h.app->graph.modules()[1]->saveJson()["center x"].get<float>(),
                    noiseOf(h, 0).getPosition().x);
    EXPECT_FALSE(noiseOf(h, 1).isActive());
}

TEST(NoiseModule, TwoModulesWithTheSameSettingsWanderDifferently) {
    AppHarness h;
    REQUIRE_APP(h);
    // The noise repeats only every 65536 along a phase, beyond the distance
    // of any two of the 10000 whole starting phases. A fixed seed draws the
    // pair all the same, so that the outcome does not hang on the draw.
    ofSeedRandom(7);
    for (int i = 0; i < 2; ++i) {
        h.app->addModule("noise", 0.2f + 0.4f * float(i), 0.2f);
        ASSERT_TRUE(h.app->graph.modules()[i]->loadJson(
            noiseData(true, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10})));
    }
    // Within one cell of the noise lattice two phases can follow the same
    // curve (its gradients are one of two), so the paths are compared over
    // twelve cells: at speed 10 a phase crosses one in five frames of a
    // 60th of a second.
    int apart = 0;
    for (int i = 0; i < 60; ++i) {
        h.advance(17);
        h.frame();
        const glm::vec2 a = noiseOf(h, 0).getPosition(), b = noiseOf(h, 1).getPosition();
        if (glm::distance(a, b) > 0.01f) ++apart;
    }
    EXPECT_GT(apart, 30);
}

TEST(NoiseModule, PageDataWithoutYSpeedFailsTheSetFileLoadAndKeepsTheOpenSet) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofJson data = noiseData(false, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1});
    data.erase("ySpeed");
    ofJson set = {
        {"VRK_Version", 2},
        {"Modules",
         {{{"type", "interpolate"}, {"id", 1}, {"x", 0.1}, {"y", 0.1}, {"data", ofJson::object()}},
          {{"type", "noise"}, {"id", 1}, {"x", 0.5}, {"y", 0.5}, {"data", data}}}}};
    std::ofstream(dir / "broken.vrk") << set.dump();
    h.app->addModule("noise", 0.5f, 0.5f);
    const OpenSetState before = OpenSetState::of(*h.app);
    load(*h.app, dir / "broken.vrk");
    expectKept(before, *h.app);
    EXPECT_EQ(h.moduleNames().size(), 1u) << "nothing of the refused set was added";

    data["ySpeed"] = 1;
    set["Modules"][1]["data"] = data;
    std::ofstream(dir / "whole.vrk") << set.dump();
    load(*h.app, dir / "whole.vrk");
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"interpolate/1", "noise/1"}));
}

TEST(NoiseModule, ASetOfNoiseModulesSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("noise", 0.5f, 0.5f);
    app.addModule("noise", 0.5f, 0.5f);
    app.graph.modules()[0]->node().setPosition(0.25f, 0.25f);
    app.graph.modules()[1]->node().setPosition(0.5f, 0.75f);
    ofJson first = noiseData(true, {0.3f, 0.7f}, {0.25f, 0.1f}, {2.5f, 0.04f});
    first["midi"] = ofJson::array({{{"name", "slider/center x"}, {"value", "1/3"}},
                                   {{"name", "toggle/active"}, {"value", "1/7"}}});
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(first));
    ASSERT_TRUE(
        app.graph.modules()[1]->loadJson(noiseData(false, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1})));
    app.addOscIn("47641", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47642", 0.875f, 0.5f);
    app.graph.connect(edge("osc:47641", "noise/1", true, false));
    app.graph.connect(edge("noise/1", "noise/2"));
    app.graph.connect(edge("noise/2", "osc:127.0.0.1:47642", false, true));
    save(app, dir / "noise.vrk");

    const std::filesystem::path golden = std::filesystem::path(ORVANE_TEST_DATA) / "sets/noise.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    writeGoldenWhenAsked(dir / "noise.vrk", golden);
    const std::string written = readFile(dir / "noise.vrk");
    ASSERT_EQ(written, readFile(golden));

    load(app, golden);
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1", "noise/2"}));
    EXPECT_TRUE(noiseOf(h, 0).isActive());
    EXPECT_EQ(noiseOf(h, 0).getSpeed(), glm::vec2(2.5f, 0.04f));
    EXPECT_EQ(noiseOf(h, 0).getMidiMappings().size(), 2u);
    // Running frames moves the second box, which is saved: the bytes are
    // compared before any frame.
    save(app, dir / "again.vrk");
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}
