// MIDI endpoints of the application through real ports of the MIDI system
// (JACK under the test run): what leaves a MIDI output, and the menu's MIDI
// toggles following the endpoints.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "GuiInput.h"
#include "MidiTestSupport.h"
#include "RecordingModule.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"
#include "ofxMidiApi.h"

namespace {

using namespace std::chrono_literals;

// A source and a destination port of another client, made before the
// application lists the ports, and the display names the menu gives them.
struct Peer {
    ofxMidiOut keys{"orvanekeys"};
    ofxMidiIn synth{"orvanesynth"};
    miditest::Recorder recorder;
    std::string source, target;
    bool ok = false;

    Peer() {
        std::string src = miditest::uniqueName("src"), dst = miditest::uniqueName("dst");
        ok = keys.openVirtualPort(src) && synth.openVirtualPort(dst);
        if (!ok) return;
        synth.addListener(&recorder);
        source = ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), src));
        target = ofApp::midiDisplayName(miditest::findListed(ofxMidiOut::getOutPortList(), dst));
    }
    ~Peer() { synth.removeListener(&recorder); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Control changes that came, as (channel, control, value).
    std::vector<std::array<int, 3>> controlChanges() const {
        std::vector<std::array<int, 3>> out;
        for (const auto& m : recorder.messages())
            if (m.status == MIDI_CONTROL_CHANGE) out.push_back({m.channel, m.control, m.value});
        return out;
    }
};

#define REQUIRE_PORTS(peer)                                      \
    if (!(peer).ok) {                                            \
        if (miditest::portsRequired()) FAIL() << "no JACK port"; \
        GTEST_SKIP() << "no MIDI system";                        \
    }

ofxDatGuiFolder* openFolder(AppHarness& h, const std::string& name) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) click(menu.getFooter());
    h.frame();
    ofxDatGuiFolder* folder = menu.getFolder(name);
    if (!folder->getIsExpanded()) click(folder);
    h.frame();
    return folder;
}

bool ticked(AppHarness& h, const std::string& folder, const std::string& device) {
    ofxDatGuiToggle* toggle = h.app->menu->getFolder(folder)->getToggle(device);
    return toggle && toggle->getChecked();
}

// Steps frames (doing before each) until the condition holds: a port's
// connection takes a period or two of the MIDI system.
bool framesUntil(AppHarness& h, const std::function<void()>& before,
                 const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        before();
        h.frame();
        std::this_thread::sleep_for(10ms);
        if (condition()) return true;
    }
    return false;
}

std::string setText(const std::vector<ofJson>& in, const std::vector<ofJson>& out,
                    const std::vector<Connection>& connections) {
    ofJson set = {{"VRK_Version", 2}, {"in", in}, {"out", out}};
    set["Connections"] = ofJson::array();
    for (const Connection& c : connections)
        set["Connections"].push_back({{"fromId", c.fromId},
                                      {"toId", c.toId},
                                      {"fromOutput", 0},
                                      {"toInput", 0},
                                      {"fromInputNode", c.fromInputNode},
                                      {"toOutputNode", c.toOutputNode},
                                      {"isDump", c.isDump}});
    return set.dump();
}

ofJson endpoint(const std::string& port, float x, float y) {
    return {{"port", port}, {"x", x}, {"y", y}};
}

}  // namespace

TEST(MidiOutput, ALearnedParameterLeavesAsItsControlChangeAndAModulesOwnNamesNever) {
    Peer peer;
    REQUIRE_PORTS(peer);
    AppHarness h;
    REQUIRE_APP(h);
    click(openFolder(h, "Midi Out")->getToggle(peer.target));
    ASSERT_EQ(h.app->midiOuts.count("out:" + peer.target), 1u);
    auto module = std::make_unique<RecordingModule>("interpolate", 1, true, false, false);
    RecordingModule& source = *module;
    h.app->graph.addModule(std::move(module));
    h.app->graph.connect(edge("interpolate/1", "out:" + peer.target, false, true));
    // A learned parameter (channel 3, controller 7) beside value names of the
    // module's own: all digits, digits and a word, a word.
    auto queue = [&] {
        source.valueQueue = {{"3/7", 0.999f}, {"5", 0.25f}, {"12/x", 0.5f}, {"x", 0.75f}};
    };
    ASSERT_TRUE(framesUntil(h, queue, [&] { return !peer.controlChanges().empty(); }));
    h.frame(3);
    std::this_thread::sleep_for(200ms);
    for (const auto& cc : peer.controlChanges())
        EXPECT_EQ(cc, (std::array<int, 3>{3, 7, 126})) << "int(0.999 x 127) on channel 3, cc 7";
}

TEST(MidiOutput, MidiInAndOutListedTwiceInASetStillCarryAControlChangeThrough) {
    Peer peer;
    REQUIRE_PORTS(peer);
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    std::string in = "in:" + peer.source, out = "out:" + peer.target;
    std::ofstream(dir / "twice.vrk") << setText(
        {endpoint(in, 0.1f, 0.2f), endpoint(in, 0.1f, 0.6f)},
        {endpoint(out, 0.8f, 0.2f), endpoint(out, 0.8f, 0.6f)}, {edge(in, out, true, true)});
    load(*h.app, dir / "twice.vrk");
    // The ports open off the frame loop; JACK on a loaded machine takes its
    // time, which the frames below are not there to measure.
    ASSERT_TRUE(ofxMidiWaitForPorts(std::chrono::seconds(30)));
    ASSERT_EQ(h.app->graph.inputNodes().size(), 2u);
    ASSERT_EQ(h.app->graph.outputNodes().size(), 2u);
    ASSERT_EQ(h.app->graph.connections().size(), 1u);
    EXPECT_TRUE(framesUntil(
        h, [&] { peer.keys.sendControlChange(3, 21, 100); },
        [&] {
            for (const auto& cc : peer.controlChanges())
                if (cc == std::array<int, 3>{3, 21, 100}) return true;
            return false;
        }));
}

TEST(MidiToggles, AreTickedByLoadingAndUntickedByNewAndByRemoval) {
    Peer peer;
    REQUIRE_PORTS(peer);
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    std::string in = "in:" + peer.source, out = "out:" + peer.target;
    std::ofstream(dir / "ports.vrk")
        << setText({endpoint(in, 0.1f, 0.5f)}, {endpoint(out, 0.3f, 0.8f)}, {});
    openFolder(h, "Midi In");
    openFolder(h, "Midi Out");

    load(*h.app, dir / "ports.vrk");
    EXPECT_TRUE(ticked(h, "Midi In", peer.source));
    EXPECT_TRUE(ticked(h, "Midi Out", peer.target));
    click(h.app->menu->getButton("New"));
    EXPECT_FALSE(ticked(h, "Midi In", peer.source));
    EXPECT_FALSE(ticked(h, "Midi Out", peer.target));
    EXPECT_TRUE(h.app->midiIns.empty());

    load(*h.app, dir / "ports.vrk");
    ASSERT_TRUE(ticked(h, "Midi In", peer.source));
    h.frame();  // the nodes are drawn, their boxes placed
    for (VRKNode* node : {&h.app->graph.inputNodes().at(0), &h.app->graph.outputNodes().at(0)}) {
        ofRectangle r = node->pixelBox();
        h.release(int(r.x + r.width / 2), int(r.y + r.height / 2), 2);
    }
    EXPECT_TRUE(h.app->graph.inputNodes().empty());
    EXPECT_TRUE(h.app->graph.outputNodes().empty());
    EXPECT_TRUE(h.app->midiIns.empty());
    EXPECT_TRUE(h.app->midiOuts.empty());
    EXPECT_FALSE(ticked(h, "Midi In", peer.source));
    EXPECT_FALSE(ticked(h, "Midi Out", peer.target));
}

TEST(MidiSetFile, TheListAnEntryIsInMakesItAnInputOrAnOutputWhateverItsPrefix) {
    Peer peer;
    REQUIRE_PORTS(peer);
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    // Hand-edited entries: the text before the ":" of a MIDI entry is not
    // what makes it an input or an output, its list is.
    std::ofstream(dir / "prefixes.vrk")
        << setText({endpoint("out:" + peer.source, 0.1f, 0.5f)},
                   {endpoint("anything:" + peer.target, 0.3f, 0.8f)}, {});
    load(*h.app, dir / "prefixes.vrk");
    ASSERT_EQ(h.app->graph.inputNodes().size(), 1u);
    ASSERT_EQ(h.app->graph.outputNodes().size(), 1u);
    EXPECT_EQ(h.app->graph.inputNodes()[0].getName(), "in:" + peer.source);
    EXPECT_EQ(h.app->graph.outputNodes()[0].getName(), "out:" + peer.target);
    EXPECT_TRUE(ticked(h, "Midi In", peer.source));
    EXPECT_TRUE(ticked(h, "Midi Out", peer.target));
}

TEST(MidiPortNames, EndpointsPortsAreTheProgramsAndNameTheirDevice) {
    // What a patchbay shows: each endpoint's own port, on a client named
    // after the program ("orvane", "orvane-01" when one is there already),
    // names the direction and the device.
    Peer peer;
    REQUIRE_PORTS(peer);
    AppHarness h;
    REQUIRE_APP(h);
    click(openFolder(h, "Midi In")->getToggle(peer.source));
    click(openFolder(h, "Midi Out")->getToggle(peer.target));
    // Opened off the frame loop.
    ASSERT_TRUE(framesUntil(
        h, [] {},
        [&] {
            return h.app->midiIns.at("in:" + peer.source)->isOpen() &&
                   h.app->midiOuts.at("out:" + peer.target)->isOpen();
        }));
    // The input's own port takes messages in, so it is listed among the
    // outputs, and the other way round.
    auto ours = [](const std::vector<std::string>& ports, const std::string& wanted) {
        for (const std::string& p : ports) {
            const std::size_t colon = p.find(':');
            if (colon == std::string::npos || p.substr(colon + 1) != wanted) continue;
            const std::string client = p.substr(0, colon);
            if (client == "orvane" || client.rfind("orvane-", 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(ours(ofxMidiOut::getOutPortList(), "in-" + peer.source));
    EXPECT_TRUE(ours(ofxMidiIn::getInPortList(), "out-" + peer.target));
}

TEST(MidiHotplug, ASetsAbsentDeviceKeepsItsNodesAndConnectionAndWorksWhenItComesAndComesBack) {
    Peer probe;  // whether there are real ports at all
    REQUIRE_PORTS(probe);
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    miditest::Device device("orvanehotkeys", "orvanehotsynth");
    const std::string in = "in:" + device.in, out = "out:" + device.out;
    const std::string text = setText({endpoint(in, 0.1f, 0.5f)}, {endpoint(out, 0.8f, 0.5f)},
                                     {edge(in, out, true, true)});
    std::ofstream(dir / "rig.vrk") << text;

    load(*h.app, dir / "rig.vrk");
    ASSERT_EQ(h.app->graph.inputNodes().size(), 1u);
    ASSERT_EQ(h.app->graph.outputNodes().size(), 1u);
    EXPECT_TRUE(h.app->graph.inputNodes()[0].isOffline());
    EXPECT_TRUE(h.app->graph.outputNodes()[0].isOffline());
    EXPECT_EQ(h.app->graph.connections().size(), 1u);
    EXPECT_TRUE(ticked(h, "Midi In", device.in));
    EXPECT_TRUE(ticked(h, "Midi Out", device.out));
    // Saved while the device is away, the endpoints and the connection are
    // as the file has them.
    const ofJson stored = ofJson::parse(text), saved = h.app->setDocument();
    for (const char* key : {"in", "out", "Connections"})
        EXPECT_EQ(saved[key], stored[key]) << key;

    auto travels = [&](int value) {
        return framesUntil(
            h, [&] { device.keys->sendControlChange(2, 20, value); },
            [&] {
                return device.received({2, 20, value});
            });
    };
    auto online = [&] {
        return !h.app->graph.inputNodes()[0].isOffline() &&
               !h.app->graph.outputNodes()[0].isOffline();
    };
    ASSERT_TRUE(device.plugIn());
    EXPECT_TRUE(travels(64)) << "the device appeared";
    EXPECT_TRUE(online());

    ASSERT_TRUE(device.unplug());
    EXPECT_TRUE(framesUntil(
        h, [] {},
        [&] {
            return h.app->graph.inputNodes()[0].isOffline() &&
                   h.app->graph.outputNodes()[0].isOffline();
        }))
        << "the device left";
    EXPECT_EQ(h.app->graph.connections().size(), 1u);
    ASSERT_TRUE(device.plugIn());
    EXPECT_TRUE(travels(65)) << "the device came back";
    EXPECT_TRUE(online());
}

TEST(MidiHotplug, ADevicePluggedInWhileRunningGetsAToggle) {
    Peer probe;
    REQUIRE_PORTS(probe);
    AppHarness h;
    REQUIRE_APP(h);
    openFolder(h, "Midi In");
    miditest::Device device("orvanehotkeys", "orvanehotsynth");
    EXPECT_EQ(h.app->menu->getFolder("Midi In")->getToggle(device.in), nullptr);
    ASSERT_TRUE(device.plugIn());
    EXPECT_TRUE(framesUntil(
        h, [] {}, [&] { return h.app->menu->getFolder("Midi In")->getToggle(device.in); }));
    click(h.app->menu->getFolder("Midi In")->getToggle(device.in));
    ASSERT_EQ(h.app->midiIns.count("in:" + device.in), 1u);
    EXPECT_TRUE(framesUntil(
        h, [] {}, [&] { return h.app->midiIns.at("in:" + device.in)->isOpen(); }));
    ASSERT_TRUE(device.unplug());
    EXPECT_TRUE(framesUntil(
        h, [] {}, [&] { return !h.app->midiIns.at("in:" + device.in)->isOpen(); }));
    EXPECT_NE(h.app->menu->getFolder("Midi In")->getToggle(device.in), nullptr)
        << "a device gone stays listed";
}
