// The main road through real peers: a JACK MIDI port and liblo's OSC tools
// on one side, an application in this process with its endpoints opened
// through the menu on the other.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "GuiInput.h"
#include "MidiTestSupport.h"
#include "OscTestSupport.h"
#include "RecordingModule.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"

namespace {

using namespace std::chrono_literals;

// Expands the menu through its footer, then the named folder, skipping either click when that part
// is already open, so calling it again leaves both open. The frame after each click lets the menu
// lay out what it just opened before the next lookup or click.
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
    // The name carries the prefix the application keys that endpoint by, "in:", "out:" or "osc:",
    // as each caller writes it.
    return {1, {0, 0}, input ? 1 : 0, input ? 0 : 1, name};
}

}  // namespace

// A virtual MIDI port made in this process plays the peer's keyboard. When it cannot be opened,
// the test fails only where MIDI ports are required and is skipped elsewhere.
TEST(Peers, AControlChangeFromJackLeavesAsAnOscMessagePrintedByOscdump) {
    ofxMidiOut keys("orvanekeys");
    if (!keys.openVirtualPort("e2e cc 1")) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    int port = osctest::freeUdpPort();
    // oscdump is started before the application so that it already listens when the first message
    // leaves.
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    AppHarness h;
    REQUIRE_APP(h);
    // The system may list the virtual port under a longer name, so the listed name is found, and
    // the menu's name is made from it; the count checks that the application found the port at
    // start.
    std::string portName = miditest::findListed(ofxMidiIn::getInPortList(), "e2e cc 1");
    std::string device = ofApp::midiDisplayName(portName);
    ASSERT_EQ(h.app->midiInPorts.count(device), 1u) << device;
    // The value's key, as an output made from the menu sends it: the port
    // name without its spaces, the channel and the controller.
    std::string address = "/";
    // Spaces are dropped: a listed name "a b" gives the address "/ab/1/7".
    for (char c : portName)
        if (c != ' ') address += c;
    // Channel 1 and controller 7, as sent below; the value 127 is expected to be printed as the
    // float 1.000000.
    address += "/1/7";

    ofxDatGuiFolder* midiIn = openFolder(h, "Midi In");
    ofxDatGuiToggle* toggle = midiIn->getToggle(device);
    ASSERT_NE(toggle, nullptr);
    // Ticking the toggle opens the device, which the application keys as "in:" plus its menu name.
    click(toggle);
    ASSERT_EQ(h.app->midiIns.count("in:" + device), 1u);
    submit(h, "oscOut", std::to_string(port));
    h.app->addConnection(endpoint("in:" + device, true),
                         endpoint("osc:127.0.0.1:" + std::to_string(port), false), false);

    // Sent until it shows: the JACK connection takes a period or two.
    bool seen = false;
    // Up to 300 rounds of about 10 ms each. The message is sent again every round because messages
    // sent before the connection is made are lost.
    for (int i = 0; i < 300 && !seen; ++i) {
        keys.sendControlChange(1, 7, 127);
        std::this_thread::sleep_for(10ms);
        h.frame();
        // readOutput gives everything oscdump has printed so far, so a line printed in an earlier
        // round still matches here.
        seen = dump.readOutput(1ms).find(address + " f 1.000000") != std::string::npos;
    }
    EXPECT_TRUE(seen) << dump.readOutput(10ms);

    click(toggle);  // off: the device closes and its node goes
    // Unticking has to remove the input's node and, with it, the connection made above.
    EXPECT_TRUE(h.app->midiIns.empty());
    EXPECT_TRUE(h.app->graph.inputNodes().empty());
    EXPECT_TRUE(h.app->graph.connections().empty());
}

// All three messages reach the receiver before a single frame is stepped, and that frame merges
// them into one message to the peer.
TEST(Peers, ThreeOscsendMessagesInOneFrameLeaveAsOneMessageWithThreeFloats) {
    int in = osctest::freeUdpPort();
    ofxOscReceiver peer;
    // The peer is a receiver in this process on a free port; its port is where the application's
    // output sends.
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
    // Without this wait the frame could see only one or two of the messages and send them apart,
    // making got hold more than one message.
    ASSERT_TRUE(osctest::waitFor([&] { return receiver.getNumWaitingMessages() >= 3; }, 5s));
    h.frame();
    auto got = osctest::receive(peer, 1, 5s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/fader");
    ASSERT_EQ(got[0].getNumArgs(), 3u);
    // The first and last arguments show that the order in which the messages were sent is kept.
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), 0.25f);
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(2), 0.75f);
}

// Both ends are virtual ports in this process: keys plays into the application, and synth receives
// what it passes on, with the recorder collecting it.
TEST(Peers, AMidiInputFeedsAMidiOutputThroughWithItsChannelAndController) {
    ofxMidiOut keys("orvanethru");
    miditest::Recorder recorder;
    ofxMidiIn synth("orvanesynth");
    if (!keys.openVirtualPort("e2e thru src") || !synth.openVirtualPort("e2e thru dst")) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    // The listener is added only after both ports opened, and it is removed before synth goes out
    // of scope.
    synth.addListener(&recorder);
    AppHarness h;
    REQUIRE_APP(h);
    std::string source =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), "e2e thru src"));
    std::string target =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiOut::getOutPortList(), "e2e thru dst"));
    click(openFolder(h, "Midi In")->getToggle(source));
    click(openFolder(h, "Midi Out")->getToggle(target));
    // Ticking an output device opens it under the key "out:" plus its menu name.
    ASSERT_EQ(h.app->midiOuts.count("out:" + target), 1u);
    h.app->addConnection(endpoint("in:" + source, true), endpoint("out:" + target, false), false);
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
        keys.sendControlChange(3, 21, 100);
        std::this_thread::sleep_for(10ms);
        h.frame();
        // A control change on channel 3, controller 21 with value 100 must arrive with all three
        // unchanged.
        for (const auto& m : recorder.messages())
            if (m.status == MIDI_CONTROL_CHANGE && m.channel == 3 && m.control == 21 &&
                m.value == 100)
                seen = true;
    }
    EXPECT_TRUE(seen);
    synth.removeListener(&recorder);
}

namespace {

// Steps frames until oscdump has printed every line, or a few seconds pass;
// what it printed.
std::string printedAll(AppHarness& h, osctest::Subprocess& dump,
                       const std::vector<std::string>& lines) {
    // Each round steps a frame and waits up to 10 ms for output. The loop stops early once every
    // line is there; either way, all that was printed is returned, so the caller's expectations
    // can report the lines that are missing.
    for (int i = 0; i < 300; ++i) {
        h.frame();
        const std::string& printed = dump.readOutput(10ms);
        bool all = true;
        for (const std::string& line : lines)
            all = all && printed.find(line + "\n") != std::string::npos;
        if (all) break;
    }
    return dump.readOutput(10ms);
}

// Two modules of two kinds with one id, whose values every frame sends again
// (the recorder's queues are not emptied).
void addSources(AppHarness& h, const std::string& out) {
    auto interpolate = std::make_unique<RecordingModule>("interpolate", 1, true, false, false);
    // The queue is left in place, so every frame sends the same three values again, and printedAll
    // may step as many frames as it needs.
    interpolate->valueQueue = {{"1/7", 0.25f}, {"1/9", 0.5f}, {"filter cut", 0.75f}};
    auto trigger = std::make_unique<RecordingModule>("trigger", 1, true, false, false);
    // Both modules have id 1 and queue the key "1/7", so in the full form only the module's name
    // tells their messages apart.
    trigger->valueQueue = {{"1/7", 1}};
    h.app->graph.addModule(std::move(interpolate));
    h.app->graph.addModule(std::move(trigger));
    h.app->graph.connect(edge("interpolate/1", out, false, true));
    h.app->graph.connect(edge("trigger/1", out, false, true));
}

}  // namespace

TEST(Peers, AnOutputMadeFromTheMenuSendsModuleValuesUnderDistinctAddressesThatOscdumpPrints) {
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    AppHarness h;
    REQUIRE_APP(h);
    submit(h, "oscOut", std::to_string(port));
    const std::string key = "127.0.0.1:" + std::to_string(port);
    // oscSenders is keyed without the "osc:" prefix that graph endpoints use.
    ASSERT_EQ(h.app->oscSenders.at(key).addressForm, OscAddressForm::full);
    // Saved, the output keeps its form; loaded again, it sends in it.
    TempFolder dir;
    save(*h.app, dir / "full.vrk");
    ofJson saved = ofLoadJson(dir / "full.vrk");
    ASSERT_TRUE(saved["out"].is_array());
    EXPECT_EQ(saved["out"][0]["address"], "full");
    load(*h.app, dir / "full.vrk");
    ASSERT_EQ(h.app->oscSenders.count(key), 1u);
    EXPECT_EQ(h.app->oscSenders.at(key).addressForm, OscAddressForm::full);

    // In the full form, addresses are "/" + module + "/" + id + "/" + key, and a space in the key
    // becomes "_": "filter cut" is printed as "filter_cut".
    addSources(h, "osc:" + key);
    const std::vector<std::string> full = {
        "/interpolate/1/1/7 f 0.250000", "/interpolate/1/1/9 f 0.500000",
        "/interpolate/1/filter_cut f 0.750000", "/trigger/1/1/7 f 1.000000"};
    std::string printed = printedAll(h, dump, full);
    for (const std::string& line : full)
        EXPECT_NE(printed.find(line + "\n"), std::string::npos) << line << " in\n" << printed;
    // No compatible-form address is sent at the same time.
    EXPECT_EQ(printed.find("channel"), std::string::npos) << printed;

    // Unticked, the menu opens outputs of the compatible form.
    openFolder(h, "OSC");
    // The toggle sets the form of outputs opened from now on; the output opened earlier is no
    // longer fed, because the graph is cleared below.
    click(h.app->menu->getToggle("full addresses"));
    int second = osctest::freeUdpPort();
    osctest::Subprocess old({"oscdump", "-L", std::to_string(second)}, true);
    ASSERT_TRUE(old.started());
    submit(h, "oscOut", std::to_string(second));
    // Clearing removes the modules and their connections to the first output, so only the second
    // output is fed.
    h.app->graph.clear();
    addSources(h, "osc:127.0.0.1:" + std::to_string(second));
    // In the compatible form, both modules and both numeric keys print the same address, so only
    // the values tell these four lines apart; the key with a space keeps it.
    const std::vector<std::string> compatible = {
        "channel1/control1 f 0.250000", "channel1/control1 f 0.500000",
        "channel1/controlfilter cut f 0.750000", "channel1/control1 f 1.000000"};
    printed = printedAll(h, old, compatible);
    for (const std::string& line : compatible)
        EXPECT_NE(printed.find(line + "\n"), std::string::npos) << line << " in\n" << printed;
}

TEST(Peers, AStoredSetsOutputSendsTheAddressesItSentBeforeAndSavesItsEntryAsItWas) {
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    TempFolder dir;
    // An entry as every set stored before the address forms holds it.
    const std::string entry = "{\n            \"port\": \"osc:127.0.0.1:" + std::to_string(port) +
                              "\",\n            \"x\": 0.75,\n            \"y\": 0.5\n        }";
    const std::string stored =
        "{\n    \"Connections\": null,\n    \"Modules\": null,\n"
        "    \"VRK_Version\": 2,\n    \"in\": null,\n    \"out\": [\n"
        "        " +
        entry + "\n    ]\n}";
    // An out entry without an "address" field has to load in the compatible form.
    std::ofstream(dir / "stored.vrk") << stored;
    AppHarness h;
    REQUIRE_APP(h);
    load(*h.app, dir / "stored.vrk");
    ASSERT_EQ(h.app->fileName, "stored.vrk");
    EXPECT_EQ(h.app->oscSenders.at("127.0.0.1:" + std::to_string(port)).addressForm,
              OscAddressForm::compatible);
    save(*h.app, dir / "again.vrk");
    std::ifstream again(dir / "again.vrk");
    // An identical text shows that saving adds no "address" field to an entry that had none.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), stored);

    addSources(h, "osc:127.0.0.1:" + std::to_string(port));
    const std::vector<std::string> before = {
        "channel1/control1 f 0.250000", "channel1/control1 f 0.500000",
        "channel1/controlfilter cut f 0.750000", "channel1/control1 f 1.000000"};
    std::string printed = printedAll(h, dump, before);
    for (const std::string& line : before)
        EXPECT_NE(printed.find(line + "\n"), std::string::npos) << line << " in\n" << printed;
    // Nothing is sent in the full form at the same time.
    EXPECT_EQ(printed.find("/interpolate"), std::string::npos) << printed;
}

namespace {

// The lines oscdump printed for an address, in order, without the time tag
// it puts before a bundle's messages.
std::vector<std::string> linesOf(const std::string& printed, const std::string& address) {
    std::vector<std::string> out;
    std::istringstream in(printed);
    // Text before the first "/", such as oscdump's time tag, is cut off. Requiring address + " "
    // keeps "/interpolate/1/a" from matching "/interpolate/1/ab f 1.0".
    for (std::string line; std::getline(in, line);) {
        const std::size_t start = line.find('/');
        if (start != std::string::npos &&
            line.compare(start, address.size() + 1, address + " ") == 0)
            out.push_back(line.substr(start));
    }
    return out;
}

// An output opened through the menu with its rate limit and "only changes"
// set there.
std::string openLimitedOutput(AppHarness& h, int port, double rate, bool onlyChanges) {
    ofxDatGuiFolder* osc = openFolder(h, "OSC");
    // Both settings are made before submit so that the output it opens takes them up. A rate of 0,
    // as the last test shows, is saved without a rateLimit entry.
    osc->getSlider("rate limit (Hz)")->setValue(rate, false);
    osc->getToggle("only changes")->setChecked(onlyChanges, false);
    submit(h, "oscOut", std::to_string(port));
    return "osc:127.0.0.1:" + std::to_string(port);
}

}  // namespace

TEST(Peers,
     AStreamAtTheFrameRateLimitedToTenHertzArrivesTenTimesASecondPerAddressEndingOnItsLastValue) {
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    AppHarness h;
    REQUIRE_APP(h);
    const std::string out = openLimitedOutput(h, port, 10, false);
    auto source = std::make_unique<RecordingModule>("interpolate", 1, true, false, false);
    RecordingModule& module = *source;
    h.app->graph.addModule(std::move(source));
    h.app->graph.connect(edge("interpolate/1", out, false, true));

    // Three seconds at 60 frames a second, the clock following the real one,
    // two addresses changing every frame.
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    // The application's elapsed time is set from the steady clock, so the rate limit is measured
    // against real time even when frames run late.
    const uint64_t startMs = ofGetElapsedTimeMillis();
    auto followClock = [&] {
        ofSetElapsedTimeMillis(
            startMs +
            uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start)
                         .count()));
    };
    const int frames = 180;
    for (int i = 0; i < frames; ++i) {
        // Each frame is scheduled from start rather than from the previous frame, so delays do not
        // add up over 180 frames.
        std::this_thread::sleep_until(start + i * 16667us);
        followClock();
        // Frame i sends a = (i + 1) / 1000 and b = 1 - a: the first frame sends 0.001 and 0.999,
        // and the last (i = 179) sends 0.180 and 0.820, the lines awaited below.
        module.valueQueue = {{"a", float(i + 1) / 1000.0f}, {"b", 1.0f - float(i + 1) / 1000.0f}};
        h.frame();
        // Takes in what oscdump has printed so far without waiting.
        dump.readOutput(0ms);
    }
    const auto streamEnd = clock::now();
    const double seconds = std::chrono::duration<double>(streamEnd - start).count();
    // From here on, frames bring no new values; any last values the limit still holds must leave
    // on these frames.
    module.valueQueue.clear();
    // Frames go on without values until the last ones arrive, or a second.
    const std::string lastA = "/interpolate/1/a f 0.180000", lastB = "/interpolate/1/b f 0.820000";
    auto arrived = [&](const std::string& line) {
        return dump.readOutput(0ms).find(line + "\n") != std::string::npos;
    };
    clock::time_point lastArrival{};
    while (clock::now() - streamEnd < 1s) {
        followClock();
        h.frame();
        dump.readOutput(5ms);
        if (arrived(lastA) && arrived(lastB)) {
            lastArrival = clock::now();
            break;
        }
    }
    const std::string printed = dump.readOutput(50ms);
    ASSERT_NE(lastArrival, clock::time_point{}) << "the last values never came:\n" << printed;
    // The last values must leave within one 10 Hz period of the stream's end.
    EXPECT_LE(lastArrival - streamEnd, 100ms);
    struct Stream {
        std::string address, first;
    };
    for (const Stream& stream : {Stream{"/interpolate/1/a", "/interpolate/1/a f 0.001000"},
                                 Stream{"/interpolate/1/b", "/interpolate/1/b f 0.999000"}}) {
        const std::string& address = stream.address;
        SCOPED_TRACE(address);
        const std::vector<std::string> lines = linesOf(printed, address);
        // At 10 Hz over about 3 s, about 30 lines are expected per address; for example, 30 lines
        // in 3.0 s gives 10, inside the 9 to 11 allowed.
        const double perSecond = double(lines.size()) / seconds;
        EXPECT_GE(perSecond, 9.0) << lines.size() << " in " << seconds << " s";
        EXPECT_LE(perSecond, 11.0) << lines.size() << " in " << seconds << " s";
        // The first value of the stream went at once, not on a later turn.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), stream.first);
    }
}

// A rate of 0 with "only changes" set: every frame may send, but an address sends only when its
// value differs from its last message.
TEST(Peers, AnOutputSendingOnlyChangesDropsEveryRepeatOfAnAddressesLastMessage) {
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started());
    AppHarness h;
    REQUIRE_APP(h);
    const std::string out = openLimitedOutput(h, port, 0, true);
    auto source = std::make_unique<RecordingModule>("interpolate", 1, true, false, false);
    RecordingModule& module = *source;
    h.app->graph.addModule(std::move(source));
    h.app->graph.connect(edge("interpolate/1", out, false, true));

    // Per frame, the values the module queues: each run of one value is one
    // message; "b" stays put throughout.
    const float a[] = {0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0.75f};
    for (float v : a) {
        module.valueQueue = {{"a", v}, {"b", 0.5f}};
        h.frame();
        // The application's clock moves 17 ms per frame, about 60 frames a second.
        h.advance(17);
    }
    module.valueQueue.clear();
    // The run of 0.25, 0.5, 0.25 and 0.75 gives four lines for "a", and "b" gives one, sent on the
    // first frame.
    std::string printed = printedAll(h, dump, {"/interpolate/1/a f 0.750000"});
    EXPECT_EQ(
        linesOf(printed, "/interpolate/1/a"),
        (std::vector<std::string>{"/interpolate/1/a f 0.250000", "/interpolate/1/a f 0.500000",
                                  "/interpolate/1/a f 0.250000", "/interpolate/1/a f 0.750000"}))
        << printed;
    EXPECT_EQ(linesOf(printed, "/interpolate/1/b"),
              std::vector<std::string>{"/interpolate/1/b f 0.500000"})
        << printed;

    // Saved and loaded again, the output keeps what it lets through.
    TempFolder dir;
    save(*h.app, dir / "changes.vrk");
    ofJson saved = ofLoadJson(dir / "changes.vrk");
    EXPECT_EQ(saved["out"][0]["onlyChanges"], true);
    EXPECT_FALSE(saved["out"][0].contains("rateLimit"));
    load(*h.app, dir / "changes.vrk");
    // The options read back as a rate of 0 with "only changes" set, matching what was saved.
    EXPECT_EQ(h.app->oscSenders.at("127.0.0.1:" + std::to_string(port)).gate.options(),
              (OscOutputOptions{0, true}));
}
