// Control addresses through the graph: OSC messages sent by liblo's oscsend
// to an OSC In endpoint opened through the menu reach the Interpolate
// modules connected to it, in an application in this process.

#include <gtest/gtest.h>

#include <chrono>

#include "AppHarness.h"
#include "GuiInput.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "OscTestSupport.h"
#include "ofxDatGuiFolder.h"

namespace {

using namespace std::chrono_literals;

// The port typed into the menu's "oscIn" field, as a user opens it.
void openOscIn(AppHarness& h, int port) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) click(menu.getFooter());
    h.frame();
    ofxDatGuiFolder* folder = menu.getFolder("OSC");
    if (!folder->getIsExpanded()) click(folder);
    h.frame();
    click(menu.getTextInput("oscIn"));
    typeText(std::to_string(port));
    pressKey(OF_KEY_RETURN);
    h.frame();
}

void connectFromOscIn(AppHarness& h, int port, const std::string& module) {
    h.app->addConnection({1, {0, 0}, 1, 0, "osc:" + std::to_string(port)},
                         {1, {0, 0}, 1, 1, module}, false);
}

const NNI& mapOf(AppHarness& h, int module) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*h.app->graph.modules().at(std::size_t(module)))
        .getPage()
        .getMap();
}

// Sends one float and steps a frame once the endpoint holds it.
void send(AppHarness& h, int port, const std::string& address, const char* value) {
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(port), address, "f", value}), 0);
    ofxOscReceiver& receiver = *h.app->oscReceivers.at(std::to_string(port));
    ASSERT_TRUE(osctest::waitFor([&] { return receiver.getNumWaitingMessages() >= 1; }, 5s));
    h.frame();
}

}  // namespace

TEST(GraphControl, AnOscsendActiveMessageSwitchesOnOnlyTheModuleItNames) {
    int port = osctest::freeUdpPort();
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("interpolate", 0.2f, 0.2f);
    h.app->addModule("interpolate", 0.6f, 0.2f);
    h.frame();
    openOscIn(h, port);
    connectFromOscIn(h, port, "interpolate/1");
    connectFromOscIn(h, port, "interpolate/2");
    ASSERT_FALSE(mapOf(h, 0).active);

    send(h, port, "/interpolate/1/active", "1");
    EXPECT_TRUE(mapOf(h, 0).active);
    EXPECT_FALSE(mapOf(h, 1).active);
    EXPECT_EQ(h.app->graph.modules()[0]->saveJson()["active"], true);

    // Anything but exactly 1 switches it off again.
    send(h, port, "/interpolate/1/active", "0.999");
    EXPECT_FALSE(mapOf(h, 0).active);
}

TEST(GraphControl, GlobalControlXAloneMovesEveryConnectedFreshModuleAndNoOther) {
    int port = osctest::freeUdpPort();
    AppHarness h;
    REQUIRE_APP(h);
    for (float x : {0.2f, 0.5f, 0.8f})
        h.app->addModule("interpolate", x, 0.2f);
    h.frame();
    openOscIn(h, port);
    connectFromOscIn(h, port, "interpolate/1");
    connectFromOscIn(h, port, "interpolate/2");

    // No cursor was ever placed: each stands where its sliders do.
    send(h, port, "/global/control/x", "0.75");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mapOf(h, i).getCursor(), glm::vec2(0.75f, 0.5f)) << i;
    EXPECT_EQ(mapOf(h, 2).getCursor(), glm::vec2(0.5f, 0.5f));
    send(h, port, "/global/control/y", "0");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mapOf(h, i).getCursor(), glm::vec2(0.75f, NNI::edgeInset)) << i;
}
