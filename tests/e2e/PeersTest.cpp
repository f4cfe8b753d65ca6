// The main road through real peers: a JACK MIDI port and liblo's OSC tools
// on one side, an application in this process with its endpoints opened
// through the menu on the other.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AppHarness.h"
#include "GuiInput.h"
#include "MidiTestSupport.h"
#include "OscTestSupport.h"
#include "ofxDatGuiFolder.h"

namespace {

using namespace std::chrono_literals;

ofxDatGuiFolder* openFolder(AppHarness& h, const std::string& name) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) click(menu.getFooter());
    h.frame();
    ofxDatGuiFolder* folder = menu.getFolder(name);
    if (!folder->getIsExpanded()) click(folder);
    h.frame();
    return folder;
}

void submit(AppHarness& h, const char* field, const std::string& text) {
    openFolder(h, "OSC");
    click(h.app->menu->getTextInput(field));
    typeText(text);
    pressKey(OF_KEY_RETURN);
    h.frame();
}

// PortHit holds nOutputs, then nInputs: an input endpoint has no input, an
// output endpoint no output.
PortHit endpoint(const std::string& name, bool input) {
    return {1, {0, 0}, input ? 1 : 0, input ? 0 : 1, name};
}

}  // namespace

TEST(Peers, AControlChangeFromJackLeavesAsAnOscMessagePrintedByOscdump) {
    ofxMidiOut keys("orvanekeys");
    if (!keys.openVirtualPort("e2e cc 1")) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    AppHarness h;
    REQUIRE_APP(h);
    std::string device =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), "e2e cc 1"));
    ASSERT_EQ(h.app->midiInPorts.count(device), 1u) << device;

    ofxDatGuiFolder* midiIn = openFolder(h, "Midi In");
    ofxDatGuiToggle* toggle = midiIn->getToggle(device);
    ASSERT_NE(toggle, nullptr);
    click(toggle);
    ASSERT_EQ(h.app->midiIns.count("in:" + device), 1u);
    submit(h, "oscOut", std::to_string(port));
    h.app->addConnection(endpoint("in:" + device, true),
                         endpoint("osc:127.0.0.1:" + std::to_string(port), false), false);

    // Sent until it shows: the JACK connection takes a period or two.
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
        keys.sendControlChange(1, 7, 127);
        std::this_thread::sleep_for(10ms);
        h.frame();
        seen = dump.readOutput(1ms).find("channel1/control7 f 1.000000") != std::string::npos;
    }
    EXPECT_TRUE(seen) << dump.readOutput(10ms);

    click(toggle);  // off: the device closes and its node goes
    EXPECT_TRUE(h.app->midiIns.empty());
    EXPECT_TRUE(h.app->graph.inputNodes().empty());
    EXPECT_TRUE(h.app->graph.connections().empty());
}

TEST(Peers, ThreeOscsendMessagesInOneFrameLeaveAsOneMessageWithThreeFloats) {
    int in = osctest::freeUdpPort();
    ofxOscReceiver peer;
    int out = osctest::listenOnFreePort(peer);
    AppHarness h;
    REQUIRE_APP(h);
    submit(h, "oscIn", std::to_string(in));
    submit(h, "oscOut", std::to_string(out));
    h.app->addConnection(endpoint("osc:" + std::to_string(in), true),
                         endpoint("osc:127.0.0.1:" + std::to_string(out), false), false);
    for (const char* value : {"0.25", "0.5", "0.75"})
        ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/fader", "f", value}),
                  0);
    ofxOscReceiver& receiver = *h.app->oscReceivers.at(std::to_string(in));
    ASSERT_TRUE(osctest::waitFor([&] { return receiver.getNumWaitingMessages() >= 3; }, 5s));
    h.frame();
    auto got = osctest::receive(peer, 1, 5s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/fader");
    ASSERT_EQ(got[0].getNumArgs(), 3u);
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), 0.25f);
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(2), 0.75f);
}

TEST(Peers, AMidiInputFeedsAMidiOutputThroughWithItsChannelAndController) {
    ofxMidiOut keys("orvanethru");
    miditest::Recorder recorder;
    ofxMidiIn synth("orvanesynth");
    if (!keys.openVirtualPort("e2e thru src") || !synth.openVirtualPort("e2e thru dst")) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    synth.addListener(&recorder);
    AppHarness h;
    REQUIRE_APP(h);
    std::string source =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), "e2e thru src"));
    std::string target =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiOut::getOutPortList(), "e2e thru dst"));
    click(openFolder(h, "Midi In")->getToggle(source));
    click(openFolder(h, "Midi Out")->getToggle(target));
    ASSERT_EQ(h.app->midiOuts.count("out:" + target), 1u);
    h.app->addConnection(endpoint("in:" + source, true), endpoint("out:" + target, false), false);
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
        keys.sendControlChange(3, 21, 100);
        std::this_thread::sleep_for(10ms);
        h.frame();
        for (const auto& m : recorder.messages())
            if (m.status == MIDI_CONTROL_CHANGE && m.channel == 3 && m.control == 21 &&
                m.value == 100)
                seen = true;
    }
    EXPECT_TRUE(seen);
    synth.removeListener(&recorder);
}
