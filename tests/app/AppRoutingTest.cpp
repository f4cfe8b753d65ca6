// The routing pass on an application without a window: connections are
// made directly, OSC goes over real loopback sockets.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Edge.h"
#include "RecordingModule.h"
#include "ofApp.h"
#include "ofxOscReceiver.h"
#include "ofxOscSender.h"

namespace {

using Calls = std::vector<RecordingModule::MidiCall>;
using Controls = std::vector<RecordingModule::ControlCall>;

// Only the fields routing reads are set; value is the raw 0 to 127 number, which routing divides
// by 127, so 127 arrives as 1.0 and 64 as about 0.504.
ofxMidiMessage controlChange(const std::string& port, int channel, int control, int value) {
    ofxMidiMessage m;
    m.status = MIDI_CONTROL_CHANGE;
    m.channel = channel;
    m.control = control;
    m.value = value;
    m.portName = port;
    return m;
}

RecordingModule& addRecorder(ofApp& app, const std::string& type, int id, bool values = true,
                             bool multi = false, bool strings = false) {
    // The reference is taken before the move, because after std::move the unique_ptr is empty and
    // the graph holds the module.
    auto module = std::make_unique<RecordingModule>(type, id, values, multi, strings);
    RecordingModule& ref = *module;
    app.graph.addModule(std::move(module));
    return ref;
}

// An application whose MIDI device "Keys" is the port "Keys / USB 1".
std::unique_ptr<ofApp> makeApp() {
    auto app = std::make_unique<ofApp>();
    // This map lets an edge named "in:Keys" match messages whose portName is "Keys / USB 1";
    // messages from ports not in it, such as "Other port" below, reach no module.
    app->midiInPorts["Keys"] = "Keys / USB 1";
    return app;
}

// A receiver on a free loopback port, and the OSC output node name for it.
struct OscPeer {
    ofxOscReceiver receiver;
    int port = 0;
    OscPeer() {
        // Tries ports 47000 to 47399 in turn and keeps the first that setup accepts; if none
        // binds, port stays 0, which every test checks with ASSERT_NE before using the peer.
        for (int p = 47000; p < 47400 && port == 0; ++p)
            if (receiver.setup(p)) port = p;
    }
    std::string node() const { return "osc:127.0.0.1:" + std::to_string(port); }
    void openIn(ofApp& app, OscAddressForm form = OscAddressForm::compatible) {
        auto sender = std::make_unique<ofxOscSender>();
        sender->setup("127.0.0.1", port);
        app.oscSenders["127.0.0.1:" + std::to_string(port)] = {std::move(sender), form};
    }
    std::vector<ofxOscMessage> receive(std::size_t n) {
        std::vector<ofxOscMessage> all;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        ofxOscMessage m;
        while (all.size() < n && std::chrono::steady_clock::now() < end) {
            if (receiver.getNextMessage(m))
                all.push_back(m);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Anything more that arrives shortly after counts too.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The 50 ms wait and this drain make a test expecting exactly n messages also catch any
        // extra ones sent.
        while (receiver.getNextMessage(m))
            all.push_back(m);
        return all;
    }
};

std::vector<float> floats(const ofxOscMessage& m) {
    std::vector<float> out;
    for (std::size_t i = 0; i < m.getNumArgs(); ++i)
        out.push_back(m.getArgAsFloat(i));
    return out;
}

}  // namespace

TEST(Routing, MidiValuesReachModulesKeyedByCleanedPortChannelAndControl) {
    auto app = makeApp();
    RecordingModule& target = addRecorder(*app, "interpolate", 1);
    setConnections(app->graph, {edge("in:Keys", "interpolate/1", true)});
    ofxMidiMessage note;
    note.status = MIDI_NOTE_ON;
    note.channel = 2;
    note.pitch = 60;
    note.velocity = 100;
    note.portName = "Keys / USB 1";
    ofxMidiMessage bend;
    bend.status = MIDI_PITCH_BEND;
    bend.channel = 3;
    bend.value = 16383;
    bend.portName = "Keys / USB 1";
    app->newMidiMessage(controlChange("Keys / USB 1", 1, 7, 127));
    app->newMidiMessage(controlChange("Keys / USB 1", 1, 8, 10));
    app->newMidiMessage(controlChange("Keys / USB 1", 1, 8, 64));  // the later value of a key wins
    app->newMidiMessage(note);
    app->newMidiMessage(bend);
    app->newMidiMessage(controlChange("Other port", 1, 9, 1));  // not this device
    app->routeValues();
    // "KeysUSB1" is the port name with its spaces and slash dropped. The two CC 8 values give one
    // call, 64/127; the note arrives as control 0 with 0.0; the bend's 16383 is divided by 127
    // too, giving about 129, above 1.
    EXPECT_EQ(target.midiCalls, (Calls{{"KeysUSB1", 1, 7, 1.0f},
                                       {"KeysUSB1", 1, 8, float(64.0 / 127.0)},
                                       {"KeysUSB1", 2, 0, 0.0f},
                                       {"KeysUSB1", 3, 0, float(16383.0 / 127.0)}}));
    // The pass empties the queue, so the same messages are not delivered again on the next pass.
    EXPECT_TRUE(app->midiQueue.empty());
}

TEST(Routing, TheMidiQueueKeepsTheNewestNineteenInArrivalOrder) {
    auto app = makeApp();
    for (int i = 0; i < 25; ++i)
        app->newMidiMessage(controlChange("Keys / USB 1", 1, i, i));
    // 25 messages are sent and 19 kept: controls 0 to 5 are dropped, so index i holds control i +
    // 6, index 0 being 6 and index 18 being 24.
    ASSERT_EQ(app->midiQueue.size(), 19u);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(app->midiQueue[std::size_t(i)].control, i + 6);
}

TEST(Routing, ModuleValuesGoToOscOutputsAsChannelAndControlAddresses) {
    auto app = makeApp();
    OscPeer peer;
    ASSERT_NE(peer.port, 0);
    peer.openIn(*app);
    RecordingModule& source = addRecorder(*app, "interpolate", 1);
    source.valueQueue = {{"x", 0.25f}, {"1/7", 0.5f}, {"x", 0.75f}};
    source.editQueue = {{"edit", 0.1f}};
    setConnections(app->graph, {edge("interpolate/1", peer.node(), false, true)});
    app->routeValues();
    // Key "x" was queued twice and keeps its later 0.75, so only two messages leave; the edit
    // queue's 0.1 is not sent on this connection.
    auto got = peer.receive(2);
    ASSERT_EQ(got.size(), 2u);
    // In ascending key order: "interpolate/1/1/7" before "interpolate/1/x".
    EXPECT_EQ(got[0].getAddress(), "channel1/control1");
    EXPECT_EQ(floats(got[0]), (std::vector<float>{0.5f}));
    EXPECT_EQ(got[1].getAddress(), "channel1/controlx");
    EXPECT_EQ(floats(got[1]), (std::vector<float>{0.75f}));
    // One clear per pass: the value queue is emptied after every connection has read it, not per
    // connection.
    EXPECT_EQ(source.clears, 1);
    EXPECT_TRUE(source.valueQueue.empty());
}

TEST(Routing, DumpConnectionsCarryOnlyTheEditQueue) {
    auto app = makeApp();
    OscPeer peer;
    ASSERT_NE(peer.port, 0);
    peer.openIn(*app);
    RecordingModule& source = addRecorder(*app, "trigger", 2, true, true);
    source.valueQueue = {{"x", 0.25f}};
    source.editQueue = {{"1/7", 0.5f}};
    source.multiValueQueue = {{"/global/control/x", 0.3f}};
    // With the last flag of edge set, only "1/7" from the edit queue goes out; module id 2 gives
    // channel2, while the value and multi-value queues stay unsent.
    setConnections(app->graph, {edge("trigger/2", peer.node(), false, true, true)});
    app->routeValues();
    auto got = peer.receive(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "channel2/control1");
    EXPECT_EQ(floats(got[0]), (std::vector<float>{0.5f}));
}

TEST(Routing, MultiValuesLeaveAsOneMessagePerAddressAndStringsUnderTheModuleAddress) {
    auto app = makeApp();
    OscPeer peer;
    ASSERT_NE(peer.port, 0);
    peer.openIn(*app);
    RecordingModule& source = addRecorder(*app, "concatenate", 1, false, true, true);
    source.multiValueQueue = {{"/b", 1}, {"/a", 2}, {"/b", 3}};
    source.stringOutputs = {"unit.wav;120", "single-file-position;4"};
    source.address = "/cbcs";
    source.valueQueue = {{"ignored", 1}};  // the page does not send values
    setConnections(app->graph, {edge("concatenate/1", peer.node(), false, true)});
    app->routeValues();
    // Three messages: "/a" and "/b" in ascending order, the two "/b" values 1 and 3 joined as the
    // arguments of one message, then the strings as two arguments of one message at the module's
    // address.
    auto got = peer.receive(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].getAddress(), "/a");
    EXPECT_EQ(floats(got[0]), (std::vector<float>{2}));
    EXPECT_EQ(got[1].getAddress(), "/b");
    EXPECT_EQ(floats(got[1]), (std::vector<float>{1, 3}));
    EXPECT_EQ(got[2].getAddress(), "/cbcs");
    ASSERT_EQ(got[2].getNumArgs(), 2u);
    EXPECT_EQ(got[2].getArgAsString(0), "unit.wav;120");
    EXPECT_EQ(got[2].getArgAsString(1), "single-file-position;4");
}

TEST(Routing, AnOutputOfTheFullFormSendsEachSingleValueUnderSlashAndItsKeyAndTheRestAsBefore) {
    auto app = makeApp();
    OscPeer full, compatible;
    ASSERT_NE(full.port, 0);
    ASSERT_NE(compatible.port, 0);
    full.openIn(*app, OscAddressForm::full);
    compatible.openIn(*app);
    RecordingModule& interpolate = addRecorder(*app, "interpolate", 1, true, true, true);
    RecordingModule& trigger = addRecorder(*app, "trigger", 1);
    // Full form traced: "1/7" becomes "/interpolate/1/1/7" and "filter cut" becomes
    // "/interpolate/1/filter_cut", its space turned to an underscore. Compatible form: "1/7" and
    // "1/9" both become "channel1/control1".
    interpolate.valueQueue = {{"1/7", 0.25f}, {"1/9", 0.5f}, {"filter cut", 0.75f}};
    interpolate.multiValueQueue = {{"/global/control/x", 0.3f}};
    interpolate.stringOutputs = {"unit.wav;120"};
    interpolate.address = "/cbcs";
    trigger.valueQueue = {{"1/7", 1}};
    std::vector<std::pair<std::string, std::vector<float>>> fullExpected = {
        {"/global/control/x", {0.3f}},
        {"/interpolate/1/1/7", {0.25f}},
        {"/interpolate/1/1/9", {0.5f}},
        {"/interpolate/1/filter_cut", {0.75f}},
        {"/cbcs", {}},
        {"/trigger/1/1/7", {1}},
        {"/KeysUSB1/1/7", {float(64.0 / 127.0)}}};
    std::vector<std::pair<std::string, std::vector<float>>> compatibleExpected = {
        {"/global/control/x", {0.3f}},
        {"channel1/control1", {0.25f}},
        {"channel1/control1", {0.5f}},
        {"channel1/controlfilter cut", {0.75f}},
        {"/cbcs", {}},
        {"channel1/control1", {1}},
        {"channel1/control7", {float(64.0 / 127.0)}}};
    std::string outputs[] = {full.node(), compatible.node()};
    // Connections start empty and are added one by one so each output's edges follow the order
    // interpolate, trigger, MIDI input, which is the order the expected lists keep.
    setConnections(app->graph, {});
    for (const std::string& out : outputs) {
        app->graph.connect(edge("interpolate/1", out, false, true));
        app->graph.connect(edge("trigger/1", out, false, true));
        app->graph.connect(edge("in:Keys", out, true, true));
    }
    app->newMidiMessage(controlChange("Keys / USB 1", 1, 7, 64));
    app->routeValues();
    for (auto [peer, expected] :
         {std::pair{&full, &fullExpected}, std::pair{&compatible, &compatibleExpected}}) {
        SCOPED_TRACE(peer == &full ? "full" : "compatible");
        auto got = peer->receive(expected->size());
        ASSERT_EQ(got.size(), expected->size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].getAddress(), (*expected)[i].first) << i;
            // The string message carries one string argument and no floats, so it is checked apart
            // from the others.
            if ((*expected)[i].first == "/cbcs") {
                ASSERT_EQ(got[i].getNumArgs(), 1u);
                EXPECT_EQ(got[i].getArgAsString(0), "unit.wav;120");
            } else {
                EXPECT_EQ(floats(got[i]), (*expected)[i].second) << i;
            }
        }
    }
}

TEST(Routing, GlobalAndNodeNameAddressesReachModulesAsControlAddresses) {
    auto app = makeApp();
    RecordingModule& source = addRecorder(*app, "gesture", 1, false, true);
    RecordingModule& first = addRecorder(*app, "interpolate", 1);
    RecordingModule& second = addRecorder(*app, "interpolate", 2);
    // Addresses are read in ascending order and the first value of each kept, so the repeated
    // "/global/control/x" gives 0.3, not 0.9. "/global/" is stripped; "/interpolate/1/active"
    // reaches only interpolate/1 as "active"; "/elsewhere/x" reaches neither target.
    source.multiValueQueue = {{"/global/control/x", 0.3f},  {"/global/control/x", 0.9f},
                              {"/interpolate/1/active", 1}, {"/interpolate/2/point/3/x", 0.5f},
                              {"/elsewhere/x", 1},          {"/interpolate/1", 0.4f}};
    setConnections(app->graph,
                   {edge("gesture/1", "interpolate/1"), edge("gesture/1", "interpolate/2")});
    app->routeValues();
    // First value per address; addresses in ascending order.
    EXPECT_EQ(first.controlCalls,
              (Controls{{"control/x", 0.3f}, {"interpolate/1", 0.4f}, {"active", 1}}));
    // The second target gets no call from "/interpolate/1" or "/interpolate/1/active", only the
    // global address and its own "point/3/x".
    EXPECT_EQ(second.controlCalls, (Controls{{"control/x", 0.3f}, {"point/3/x", 0.5f}}));
}

TEST(Routing, QueuesAreReadByEveryConnectionAndValuesQueuedDuringThePassOnlyByLaterOnes) {
    auto app = makeApp();
    OscPeer early, late;
    ASSERT_NE(early.port, 0);
    ASSERT_NE(late.port, 0);
    early.openIn(*app);
    late.openIn(*app);
    RecordingModule& module = addRecorder(*app, "interpolate", 1);
    module.queueOnMidi = true;
    // Edges run early output, MIDI into the module, late output. The early output reads the queue
    // before the MIDI makes the module queue its value, so only the late one sends it, as
    // "channel1/controllearned".
    setConnections(app->graph, {edge("interpolate/1", early.node(), false, true),
                                edge("in:Keys", "interpolate/1", true),
                                edge("interpolate/1", late.node(), false, true)});
    app->newMidiMessage(controlChange("Keys / USB 1", 1, 7, 127));
    app->routeValues();
    EXPECT_TRUE(early.receive(1).empty());
    auto got = late.receive(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "channel1/controllearned");
    EXPECT_TRUE(module.valueQueue.empty()) << "cleared once at the end of the pass";
    EXPECT_EQ(module.clears, 1);
}

TEST(Routing, MissingNodesAndSendersCarryNothingWithoutHarm) {
    auto app = makeApp();
    RecordingModule& module = addRecorder(*app, "noise", 1, false, true);
    module.multiValueQueue = {{"/global/control/x", 0.5f}};
    // Each edge names something absent: modules noise/7 and noise/9, an OSC output with no
    // registered sender, "out:Nowhere", a bare "osc" and an unknown MIDI device; the pass must
    // skip them all.
    setConnections(app->graph, {edge("noise/7", "noise/1"), edge("noise/1", "noise/9"),
                                edge("noise/1", "osc:127.0.0.1:1", false, true),
                                edge("noise/1", "out:Nowhere", false, true),
                                edge("osc", "noise/1", true), edge("in:Unknown", "noise/1", true)});
    app->routeValues();
    EXPECT_TRUE(module.controlCalls.empty());
}

TEST(Routing, KeysSharingLongBeginningsKeepByteOrderAndTheLastValueOfEachKey) {
    auto app = makeApp();
    RecordingModule& source = addRecorder(*app, "interpolate", 1);
    RecordingModule& target = addRecorder(*app, "interpolate", 2);
    // Names alike in their first eight bytes and more, one written twice.
    source.valueQueue = {{"parameter2", 0.2f}, {"parameter10", 0.1f}, {"parameter2", 0.3f},
                         {"parameter", 0.4f},  {"3/7", 0.5f},         {"parameterB", 0.6f},
                         {"parameterA", 0.7f}};
    setConnections(app->graph, {edge("interpolate/1", "interpolate/2")});
    app->routeValues();
    // Keys are ordered by bytes: "3/7" first, digits before letters, then "parameter",
    // "parameter10", "parameter2", "parameterA", "parameterB". "parameter2" keeps its later 0.3;
    // "3/7" gives control 3, the rest control 0.
    EXPECT_EQ(target.midiCalls, (Calls{{"interpolate", 1, 3, 0.5f},
                                       {"interpolate", 1, 0, 0.4f},
                                       {"interpolate", 1, 0, 0.1f},
                                       {"interpolate", 1, 0, 0.3f},
                                       {"interpolate", 1, 0, 0.7f},
                                       {"interpolate", 1, 0, 0.6f}}));
}

TEST(Routing, AModuleFeedingItselfGetsTheValuesItHadWhileItQueuesMore) {
    auto app = makeApp();
    RecordingModule& module = addRecorder(*app, "interpolate", 1);
    module.queueOnMidi = true;  // every value received queues another
    // Numbers from 100 keep every key three digits long, so byte order of the keys equals order of
    // i.
    for (int i = 0; i < 40; ++i)
        module.valueQueue.push_back({"value" + std::to_string(100 + i), float(i)});
    setConnections(app->graph, {edge("interpolate/1", "interpolate/1")});
    app->routeValues();
    // Exactly 40 calls: the values the module queues while receiving are not delivered in the same
    // pass, or the self-loop would keep feeding itself.
    ASSERT_EQ(module.midiCalls.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(module.midiCalls[std::size_t(i)],
                  (RecordingModule::MidiCall{"interpolate", 1, 0, float(i)}));
}

TEST(Routing, ConnectionsFollowModulesThatComeAndGoBetweenPasses) {
    auto app = makeApp();
    RecordingModule& source = addRecorder(*app, "noise", 1, false, true);
    addRecorder(*app, "interpolate", 1);
    setConnections(app->graph, {edge("noise/1", "interpolate/1"), edge("noise/1", "trigger/1")});
    source.multiValueQueue = {{"/global/control/x", 0.25f}};
    app->routeValues();
    // The target goes; a new module takes its name, and one the second
    // connection named all along arrives.
    app->graph.removeModule(1);
    RecordingModule& again = addRecorder(*app, "interpolate", 1);
    RecordingModule& late = addRecorder(*app, "trigger", 1);
    source.multiValueQueue = {{"/global/control/x", 0.5f}};
    app->routeValues();
    // Connections are resolved by name on each pass, so the new interpolate/1 and the late
    // trigger/1 both receive the second value.
    EXPECT_EQ(again.controlCalls, (Controls{{"control/x", 0.5f}}));
    EXPECT_EQ(late.controlCalls, (Controls{{"control/x", 0.5f}}));
    // The source goes: its connections carry nothing, and nothing breaks.
    app->graph.removeModule(0);
    app->routeValues();
    // The new interpolate/1 keeps only its one earlier call once the source is gone.
    EXPECT_EQ(again.controlCalls.size(), 1u);
}

TEST(Routing, TheMidiThreadHammeringWhilePassesRunNeverQueuesMoreThanNineteen) {
    auto app = makeApp();
    RecordingModule& target = addRecorder(*app, "interpolate", 1);
    setConnections(app->graph, {edge("in:Keys", "interpolate/1", true)});
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread midiThread([&] {
        // About 10,000 messages a second, in bursts of ten.
        while (!stop) {
            for (int i = 0; i < 10; ++i) {
                int n = sent++;
                // Channel is 1 + (n / 128) % 16 and control is n % 128, so 2048 consecutive
                // messages all have different keys and no coalescing by key lowers the count.
                app->newMidiMessage(
                    controlChange("Keys / USB 1", 1 + (n / 128) % 16, n % 128, n % 128));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::size_t most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Cleared each frame so the size counts the calls of a single pass.
        target.midiCalls.clear();
        app->routeValues();
        most = std::max(most, target.midiCalls.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    stop = true;
    midiThread.join();
    EXPECT_GT(sent.load(), 1000);
    // No pass may deliver more than the queue's 19, and at least one pass must deliver something.
    EXPECT_LE(most, 19u);
    EXPECT_GT(most, 0u);
    // What waits at the end is the newest run of messages, in order.
    std::lock_guard<std::mutex> lock(app->midiMutex);
    ASSERT_EQ(app->midiQueue.size(), 19u);
    int last = sent.load() - 1;
    for (std::size_t i = 0; i < 19; ++i) {
        // The last 19 sent remain, oldest first. Example: if sent is 5000, index 0 holds n = 4981,
        // control 4981 % 128 = 117, channel 1 + 38 % 16 = 7.
        int n = last - 18 + int(i);
        EXPECT_EQ(app->midiQueue[i].control, n % 128) << i;
        EXPECT_EQ(app->midiQueue[i].channel, 1 + (n / 128) % 16) << i;
    }
}
