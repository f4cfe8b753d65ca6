// MIDI feedback through real ports of the MIDI system (JACK under the test
// run): a mapped control's value going back to the controller when it moves
// from anything but the controller, once a frame at most, never echoing what
// the controller sent, and once for every fed-back mapping when a set loads.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "GesturePage.h"
#include "GuiInput.h"
#include "MidiTestSupport.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "OscTestSupport.h"
#include "TempFolder.h"

namespace {

using namespace std::chrono_literals;
using CC = std::array<int, 3>;  // channel, control, value

NNIPage& pageOf(AppHarness& h, int module) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*h.app->graph.modules().at(std::size_t(module)))
        .getPage();
}

std::vector<CC> controlChanges(const miditest::Device& device) {
    std::vector<CC> out;
    for (const auto& m : device.recorder.messages())
        if (m.status == MIDI_CONTROL_CHANGE) out.push_back({m.channel, m.control, m.value});
    return out;
}

// Frames until the synth side has n control changes (the ports' connections
// take a period or two of the MIDI system), then a few more for any that
// should not come; what came.
std::vector<CC> framesUntilChanges(
    AppHarness& h, miditest::Device& device, std::size_t n,
    const std::function<void()>& each = [] {}) {
    for (int i = 0; i < 300 && controlChanges(device).size() < n; ++i) {
        each();
        h.frame();
        std::this_thread::sleep_for(5ms);
    }
    for (int i = 0; i < 10; ++i) {
        h.frame();
        std::this_thread::sleep_for(5ms);
    }
    return controlChanges(device);
}

// A controller's two ports, an Interpolate module whose "x" and "y" sliders
// are mapped from it (channel 1, controls 7 and 8) with feedback, its MIDI
// input connected to the module and its MIDI output chosen in the page for
// the feedback (the two ports of a JACK device never share a name), saved
// to a set and loaded from it.
struct Rig {
    miditest::Device device{"orvanefbkeys", "orvanefbsynth"};
    bool plugged = device.plugIn();
    AppHarness h;
    TempFolder dir;
    std::string inDevice, outDevice;

    bool load() {
        if (!h.ok()) return false;
        inDevice = ofApp::midiDisplayName(device.in);
        outDevice = ofApp::midiDisplayName(device.out);
        h.app->addMidiIn(inDevice, 0.1f, 0.5f);
        h.app->addMidiOut(outDevice, 0.9f, 0.5f);
        h.app->addModule("interpolate", 0.5f, 0.5f);
        h.app->graph.connect(edge("in:" + inDevice, "interpolate/1", true, false));
        NNIPage& page = pageOf(h, 0);
        MidiMappingMode fed;
        fed.feedback = true;
        ofJson data = {{"midi",
                        {{{"name", "slider/x"}, {"value", "1/7"}, {"feedback", true}},
                         {{"name", "slider/y"}, {"value", "1/8"}, {"feedback", true}}}}};
        if (!page.loadMidi(data)) return false;
        page.setFeedbackDevice(outDevice);
        ::save(*h.app, dir / "fed.vrk");
        ::load(*h.app, dir / "fed.vrk");
        return h.app->graph.modules().size() == 1 &&
               miditest::waitUntilConnected(
                   [&] { h.app->midiOuts.at("out:" + outDevice)->sendControlChange(16, 127, 0); },
                   device.recorder);
    }
};

#define REQUIRE_RIG(rig)                                         \
    if (!(rig).plugged) {                                        \
        if (miditest::portsRequired()) FAIL() << "no JACK port"; \
        GTEST_SKIP() << "no MIDI system";                        \
    }                                                            \
    REQUIRE_APP((rig).h);                                        \
    ASSERT_TRUE((rig).load()) << "the set with fed-back mappings did not load";

}  // namespace

TEST(MidiFeedback, ASetLoadedSendsEveryFedBackMappingsValueOnceAndAPageShownSendsThemAgain) {
    Rig rig;
    REQUIRE_RIG(rig);
    // The cursor stands at the centre: 0.5 x 127, rounded.
    const std::vector<CC> sent = framesUntilChanges(rig.h, rig.device, 2);
    EXPECT_EQ(sent, (std::vector<CC>{{1, 7, 64}, {1, 8, 64}}));
    // Nothing moves: nothing more goes.
    rig.device.recorder.clear();
    rig.h.frame(5);
    EXPECT_TRUE(framesUntilChanges(rig.h, rig.device, 0).empty());
    // The page shown: the controller learns again where the controls stand.
    rig.h.app->graph.modules()[0]->setSelected(true);
    EXPECT_EQ(framesUntilChanges(rig.h, rig.device, 2), (std::vector<CC>{{1, 7, 64}, {1, 8, 64}}));
}

TEST(MidiFeedback,
     AValueFromOscFromThePanelAndFromAGeneratorGoesBackButOneFromTheControllerDoesNot) {
    Rig rig;
    REQUIRE_RIG(rig);
    framesUntilChanges(rig.h, rig.device, 2);
    rig.device.recorder.clear();
    NNIPage& page = pageOf(rig.h, 0);

    // OSC: a control address through an OSC input, sent by oscsend.
    const int port = osctest::freeUdpPort();
    rig.h.app->addOscIn(std::to_string(port), 0.1f, 0.2f);
    rig.h.app->graph.connect(edge("osc:" + std::to_string(port), "interpolate/1", true, false));
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(port),
                            "/interpolate/1/control/x", "f", "0.25"}),
              0);
    EXPECT_EQ(framesUntilChanges(rig.h, rig.device, 1), (std::vector<CC>{{1, 7, 32}}));
    rig.device.recorder.clear();

    // The panel: the "y" slider moved as the mouse moves it, with its event.
    page.getPanel()->getSlider("y")->setValue(1.0, true);
    EXPECT_EQ(framesUntilChanges(rig.h, rig.device, 1), (std::vector<CC>{{1, 8, 127}}));
    rig.device.recorder.clear();

    // The controller: its value moves "x" and is not sent back to it.
    // (Sent until it arrives: the input's connection takes a period or two.)
    for (int i = 0; i < 300 && std::abs(page.getMap().getCursor().x - 100.0f / 127.0f) > 0.01f;
         ++i) {
        rig.device.keys->sendControlChange(1, 7, 100);
        rig.h.frame();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_NEAR(page.getMap().getCursor().x, 100.0f / 127.0f, 0.01f);
    EXPECT_TRUE(framesUntilChanges(rig.h, rig.device, 0).empty());
    rig.device.recorder.clear();

    // A generator sweeping the cursor at 60 frames a second: one change a
    // frame at most for each control, each where the cursor then stood.
    rig.h.app->addModule("noise", 0.3f, 0.3f);
    ASSERT_TRUE(rig.h.app->graph.modules()[1]->loadJson({{"active", true},
                                                         {"center x", 0.5},
                                                         {"center y", 0.5},
                                                         {"radius x", 0.5},
                                                         {"radius y", 0.5},
                                                         {"xSpeed", 10},
                                                         {"ySpeed", 10}}));
    rig.h.app->graph.connect(edge("noise/1", "interpolate/1"));
    const int frames = 60;
    std::vector<std::array<int, 2>> stood;
    for (int i = 0; i < frames; ++i) {
        rig.h.advance(17);
        rig.h.frame();
        const glm::vec2 c = page.getMap().getCursor();
        stood.push_back({int(std::lround(c.x * 127)), int(std::lround(c.y * 127))});
        std::this_thread::sleep_for(16ms);
    }
    std::this_thread::sleep_for(200ms);
    const std::vector<CC> swept = controlChanges(rig.device);
    int x = 0, y = 0;
    for (const CC& cc : swept)
        (cc[1] == 7 ? x : y) += 1;
    EXPECT_GT(x, frames / 4) << "the sweep went back";
    EXPECT_LE(x, frames);
    EXPECT_LE(y, frames);
    // Each is the value of a frame, in frame order, none repeated.
    std::size_t from = 0;
    int last = -1;
    for (const CC& cc : swept) {
        if (cc[1] != 7) continue;
        EXPECT_NE(cc[2], last) << "a repeat";
        last = cc[2];
        while (from < stood.size() && stood[from][0] != cc[2])
            ++from;
        EXPECT_LT(from, stood.size()) << cc[2] << " is no frame's value, in order";
    }
}

TEST(MidiFeedback, AGesturePageSendsItsPositionToTheOutputChosenFromItsDropdown) {
    miditest::Device device{"orvanefbgkeys", "orvanefbgsynth"};
    if (!device.plugIn()) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    AppHarness h;
    REQUIRE_APP(h);
    const std::string outDevice = ofApp::midiDisplayName(device.out);
    h.app->addMidiOut(outDevice, 0.9f, 0.5f);
    h.app->addModule("gesture", 0.5f, 0.5f);
    GesturePage& page =
        dynamic_cast<ModuleNode<GesturePage>&>(*h.app->graph.modules().at(0)).getPage();
    ASSERT_TRUE(
        page.loadMidi({{"midi", {{{"name", "slider/x"}, {"value", "2/9"}, {"feedback", true}}}}}));

    // The page shown, its "Control" folder open, the output picked from
    // the dropdown among those the program offers, as the user does.
    h.frame();
    const glm::vec2 box = h.boxCentre(0);
    h.click(int(box.x), int(box.y));
    h.advance(100);
    h.click(int(box.x), int(box.y));
    h.frame();
    ASSERT_TRUE(page.isShown());
    click(page.getPanel()->getFolder("Control"));
    h.frame();
    ofxDatGuiDropdown* output = page.getPanel()->getDropdown("midiFeedbackOutput");
    ASSERT_NE(output, nullptr);
    click(output);
    h.frame();
    ASSERT_TRUE(output->getIsExpanded());
    // Looked up with no frame before the click: a frame may bring new port
    // lists, and the options with them.
    int option = -1;
    for (int i = 0; i < output->size(); ++i)
        if (output->getChildAt(i)->getLabel() == outDevice) option = i;
    ASSERT_GT(option, 0) << "the open output is not offered";
    click(output->getChildAt(option));
    h.frame();
    ASSERT_EQ(page.getFeedbackDevice(), outDevice);
    ASSERT_TRUE(miditest::waitUntilConnected(
        [&] { h.app->midiOuts.at("out:" + outDevice)->sendControlChange(16, 127, 0); },
        device.recorder));
    device.recorder.clear();

    // A position from a control input: "x" stands there, and goes back.
    h.app->graph.modules()[0]->controlInput("control/x", 0.75f);
    h.app->graph.modules()[0]->controlInput("control/y", 0.5f);
    EXPECT_EQ(framesUntilChanges(h, device, 1), (std::vector<CC>{{2, 9, 95}}));
}
