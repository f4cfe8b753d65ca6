// Real ports of the machine's MIDI system (here JACK, with the server that
// scripts/test.sh starts): our output into our input, a client of the
// test's own into our input, our output into our input's virtual port.

#include <gtest/gtest.h>

#include <RtMidi.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MidiTestSupport.h"
#include "ThreadLogCapture.h"
#include "ofxMidi.h"
#include "ofxMidiBackend.h"

using namespace std::chrono_literals;
using miditest::findListed;
using miditest::Recorder;
using miditest::uniqueName;

namespace {

class MidiPorts : public testing::Test {
  protected:
    void SetUp() override {
        ofxMidiSetApi(MIDI_API_DEFAULT);
        if (ofxMidiGetApi() == MIDI_API_NONE) GTEST_SKIP() << "this machine has no MIDI system";
        source = uniqueName("source");
        if (!out.openVirtualPort(source)) {
            if (miditest::portsRequired())
                FAIL() << "no MIDI port could be made, though JACK_DEFAULT_SERVER="
                       << std::getenv("JACK_DEFAULT_SERVER") << " is set";
            GTEST_SKIP() << "no " << ofxMidiGetApiName(ofxMidiGetApi())
                         << " server reachable (start one, e.g. jackd --no-realtime -d dummy)";
        }
        listed = findListed(ofxMidiIn::getInPortList(), source);
        ASSERT_NE(listed, "") << "our virtual output is not among the inputs";
        in.addListener(&recorder);
        ASSERT_TRUE(in.openPort(listed));
        ASSERT_TRUE(miditest::waitUntilConnected(out, recorder)) << "nothing came through";
    }

    // The recorder outlives the input that calls it.
    Recorder recorder;
    ofxMidiOut out;
    ofxMidiIn in;
    std::string source, listed;
};

}  // namespace

TEST_F(MidiPorts, OurOutputReachesOurInputWithEveryKindOnTheMidiThread) {
    EXPECT_TRUE(in.isOpen());
    EXPECT_FALSE(in.isVirtual());
    EXPECT_EQ(in.getName(), listed);
    EXPECT_TRUE(out.isOpen());
    EXPECT_TRUE(out.isVirtual());
    ASSERT_TRUE(out.sendControlChange(1, 7, 100));
    ASSERT_TRUE(out.sendControlChange(16, 0, 127));
    ASSERT_TRUE(out.sendNoteOn(2, 60, 90));
    ASSERT_TRUE(out.sendNoteOff(2, 60, 0));
    ASSERT_TRUE(out.sendProgramChange(3, 5));
    ASSERT_TRUE(out.sendPitchBend(4, 8192));
    ASSERT_TRUE(out.sendPitchBend(4, 16383));
    ASSERT_TRUE(out.sendPitchBend(4, 0));
    ASSERT_TRUE(out.sendAftertouch(5, 33));
    ASSERT_TRUE(out.sendMidiBytes({0xA5, 64, 77}));
    auto got = recorder.waitFor(10);
    ASSERT_EQ(got.size(), 10u);

    struct Expected {
        MidiStatus status;
        int channel, control, value, pitch, velocity;
    };
    const Expected expected[] = {
        {MIDI_CONTROL_CHANGE, 1, 7, 100, 0, 0}, {MIDI_CONTROL_CHANGE, 16, 0, 127, 0, 0},
        {MIDI_NOTE_ON, 2, 0, 0, 60, 90},        {MIDI_NOTE_OFF, 2, 0, 0, 60, 0},
        {MIDI_PROGRAM_CHANGE, 3, 0, 5, 0, 0},   {MIDI_PITCH_BEND, 4, 0, 8192, 0, 0},
        {MIDI_PITCH_BEND, 4, 0, 16383, 0, 0},   {MIDI_PITCH_BEND, 4, 0, 0, 0, 0},
        {MIDI_AFTERTOUCH, 5, 0, 33, 0, 0},      {MIDI_POLY_AFTERTOUCH, 6, 0, 77, 64, 0},
    };
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("message " + std::to_string(i) + ": " + got[i].toString());
        EXPECT_EQ(got[i].status, expected[i].status);
        EXPECT_EQ(got[i].channel, expected[i].channel);
        EXPECT_EQ(got[i].control, expected[i].control);
        EXPECT_EQ(got[i].value, expected[i].value);
        EXPECT_EQ(got[i].pitch, expected[i].pitch);
        EXPECT_EQ(got[i].velocity, expected[i].velocity);
        EXPECT_EQ(got[i].portName, listed);
    }
    for (auto id : recorder.threads())
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(MidiPorts, DataValuesAreClampedOnTheWayOut) {
    ASSERT_TRUE(out.sendControlChange(1, 1, 300));
    ASSERT_TRUE(out.sendControlChange(1, 2, -5));
    ASSERT_TRUE(out.sendPitchBend(1, 99999));
    auto got = recorder.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].value, 127);
    EXPECT_EQ(got[1].value, 0);
    EXPECT_EQ(got[2].value, 16383);
}

TEST_F(MidiPorts, BurstOfControlChangesArrivesCompleteAndInOrder) {
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(out.sendControlChange(1, 10, i));
    auto got = recorder.waitFor(25);
    ASSERT_EQ(got.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(got[std::size_t(i)].value, i);
}

TEST_F(MidiPorts, ClosedInputAndRemovedListenerHearNothing) {
    Recorder second;
    in.addListener(&second);
    ASSERT_TRUE(out.sendControlChange(1, 1, 1));
    ASSERT_EQ(second.waitFor(1).size(), 1u);
    in.removeListener(&second);
    EXPECT_EQ(in.getNumListeners(), 1u);
    ASSERT_TRUE(out.sendControlChange(1, 1, 2));
    ASSERT_EQ(recorder.waitFor(2).size(), 2u);
    EXPECT_EQ(second.count(), 1u);
    in.closePort();
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.getName(), "");
    ASSERT_TRUE(out.sendControlChange(1, 1, 3));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.count(), 2u);
    // Opened again, it hears again; the listener stayed.
    recorder.clear();
    ASSERT_TRUE(in.openPort(listed));
    ASSERT_TRUE(miditest::waitUntilConnected(out, recorder));
    ASSERT_TRUE(out.sendControlChange(1, 1, 4));
    auto got = recorder.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 4);
}

TEST_F(MidiPorts, MovedInputGoesOnDelivering) {
    ofxMidiIn moved = std::move(in);
    EXPECT_TRUE(moved.isOpen());
    EXPECT_FALSE(in.isOpen());
    ASSERT_TRUE(out.sendControlChange(2, 3, 4));
    auto got = recorder.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].portName, listed);
}

TEST_F(MidiPorts, UnknownPortNamesFailAndAreLogged) {
    ThreadLogCapture log;
    ofxMidiIn other;
    ofxMidiOut otherOut;
    EXPECT_FALSE(other.openPort(uniqueName("missing")));
    EXPECT_FALSE(otherOut.openPort(uniqueName("missing")));
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(otherOut.isOpen());
    EXPECT_TRUE(log.contains("there is no such input port")) << log.text();
    EXPECT_TRUE(log.contains("there is no such output port")) << log.text();
    // A failed open closes what was open before.
    EXPECT_FALSE(in.openPort(uniqueName("missing")));
    EXPECT_FALSE(in.isOpen());
}

TEST_F(MidiPorts, OurInputsVirtualPortIsListedAndOurOutputOpensIt) {
    std::string sink = uniqueName("sink");
    ofxMidiIn virtualIn;
    Recorder r;
    virtualIn.addListener(&r);
    ASSERT_TRUE(virtualIn.openVirtualPort(sink));
    EXPECT_TRUE(virtualIn.isVirtual());
    std::string target = findListed(ofxMidiOut::getOutPortList(), sink);
    ASSERT_NE(target, "") << "our virtual input is not among the outputs";
    ofxMidiOut sender;
    ASSERT_TRUE(sender.openPort(target));
    ASSERT_TRUE(miditest::waitUntilConnected(sender, r));
    EXPECT_TRUE(sender.isOpen());
    EXPECT_FALSE(sender.isVirtual());
    EXPECT_EQ(sender.getName(), target);
    ASSERT_TRUE(sender.sendControlChange(9, 74, 64));
    ASSERT_TRUE(sender.sendNoteOn(9, 36, 127));
    auto got = r.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, MIDI_CONTROL_CHANGE);
    EXPECT_EQ(got[0].channel, 9);
    EXPECT_EQ(got[0].control, 74);
    EXPECT_EQ(got[0].value, 64);
    EXPECT_EQ(got[0].portName, sink);
    EXPECT_EQ(got[1].pitch, 36);
    sender.closePort();
    EXPECT_FALSE(sender.isOpen());
}

TEST_F(MidiPorts, AClientOfTheTestsOwnFeedsOurInput) {
    RtMidi::Api api = ofxMidiGetApi() == MIDI_API_ALSA ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
    std::string name = uniqueName("raw");
    RtMidiOut raw(api, "orvane test client");
    raw.openVirtualPort(name);
    std::string port = findListed(ofxMidiIn::getInPortList(), name);
    ASSERT_NE(port, "");
    ofxMidiIn other;
    Recorder r;
    other.addListener(&r);
    ASSERT_TRUE(other.openPort(port));
    const unsigned char ping[3] = {0xBF, 127, 0};
    ASSERT_TRUE(miditest::waitUntilConnected([&] { raw.sendMessage(ping, 3); }, r));
    const unsigned char bend[3] = {0xE1, 0x00, 0x40};
    const unsigned char control[3] = {0xB2, 1, 99};
    raw.sendMessage(bend, 3);
    raw.sendMessage(control, 3);
    auto got = r.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].status, MIDI_PITCH_BEND);
    EXPECT_EQ(got[0].channel, 2);
    EXPECT_EQ(got[0].control, 0);
    EXPECT_EQ(got[0].value, 8192);
    EXPECT_EQ(got[1].control, 1);
    EXPECT_EQ(got[1].value, 99);
    EXPECT_EQ(got[1].portName, port);
}

TEST_F(MidiPorts, InputCanBeClosedOrDestroyedWhileMessagesStream) {
    struct Counter : ofxMidiListener {
        std::atomic<bool> gone{false};
        std::atomic<int> calls{0}, late{0};
        void newMidiMessage(const ofxMidiMessage&) override {
            ++calls;
            if (gone) ++late;
            std::this_thread::sleep_for(100us);
        }
    };
    std::atomic<bool> stop{false};
    std::thread stream([&] {
        int i = 0;
        while (!stop) {
            out.sendControlChange(1, 20, i++ % 128);
            std::this_thread::sleep_for(200us);
        }
    });
    // A failed assertion leaves the test early: the stream stops then too.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner() {
            stop = true;
            thread.join();
        }
    } joiner{stop, stream};
    for (int round = 0; round < 5; ++round) {
        Counter counter;
        auto input = std::make_unique<ofxMidiIn>();
        input->addListener(&counter);
        ASSERT_TRUE(input->openPort(listed));
        auto end = std::chrono::steady_clock::now() + 10s;
        while (counter.calls < 5 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        EXPECT_GE(counter.calls, 5);
        if (round % 2 == 0)
            input->closePort();
        else
            input.reset();
        counter.gone = true;
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(counter.late, 0);
    }
}

TEST(MidiPortLists, ListsComeThroughTemporaryClientsAndFollowThePorts) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() == MIDI_API_NONE) GTEST_SKIP() << "this machine has no MIDI system";
    std::string name = uniqueName("listed");
    ofxMidiOut source;
    if (!source.openVirtualPort(name)) {
        if (miditest::portsRequired()) FAIL() << "no MIDI port could be made";
        GTEST_SKIP() << "no MIDI server reachable";
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(findListed(ofxMidiIn::getInPortList("ofxMidiIn Client"), name), "");
        // An output port is no input: it is not among the outputs.
        EXPECT_EQ(findListed(ofxMidiOut::getOutPortList("ofxMidiOut Client"), name), "");
    }
    source.closePort();
    EXPECT_EQ(findListed(ofxMidiIn::getInPortList(), name), "");
}

TEST(MidiPortLists, TheThreadedListingGivesTheListsOfTheClients) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() == MIDI_API_NONE) GTEST_SKIP() << "this machine has no MIDI system";
    const std::string sourceName = uniqueName("listing source"),
                      sinkName = uniqueName("listing sink");
    ofxMidiOut source;
    ofxMidiIn sink;
    if (!source.openVirtualPort(sourceName) || !sink.openVirtualPort(sinkName)) {
        if (miditest::portsRequired()) FAIL() << "no MIDI port could be made";
        GTEST_SKIP() << "no MIDI server reachable";
    }
    ofxMidiPortListing listing;
    EXPECT_FALSE(listing.pending());
    listing.start("ofxMidiIn Client", "ofxMidiOut Client");
    EXPECT_TRUE(listing.pending());
    ofxMidiPortListing::Lists lists = listing.take();
    EXPECT_FALSE(listing.pending());
    // Nothing else makes or removes ports meanwhile: the same lists, in the
    // same order.
    EXPECT_EQ(lists.in, ofxMidiIn::getInPortList("ofxMidiIn Client"));
    EXPECT_EQ(lists.out, ofxMidiOut::getOutPortList("ofxMidiOut Client"));
    EXPECT_NE(findListed(lists.in, sourceName), "");
    EXPECT_EQ(findListed(lists.in, sinkName), "");
    EXPECT_NE(findListed(lists.out, sinkName), "");
    EXPECT_EQ(findListed(lists.out, sourceName), "");
    // Taken once: a second take has nothing to give.
    EXPECT_TRUE(listing.take().in.empty());
}

// Listings started over one another, and one dropped untaken, never block
// the program: the newest is the one taken, a listing destroyed while its
// clients are still open waits for them at most closeWaitLimit, and the
// threads it leaves finish on their own. The lists come before the listing's
// client closes, so the lists read on this thread right after are read while
// it closes: two threads opening and closing JACK clients at once once
// deadlocked libjack, and the server with it.
TEST(MidiPortLists, ListingsStartedOverOneAnotherOrDroppedUntakenNeitherBlockNorMix) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() == MIDI_API_NONE) GTEST_SKIP() << "this machine has no MIDI system";
    const std::string sourceName = uniqueName("restarted listing source");
    ofxMidiOut source;
    if (!source.openVirtualPort(sourceName)) {
        if (miditest::portsRequired()) FAIL() << "no MIDI port could be made";
        GTEST_SKIP() << "no MIDI server reachable";
    }
    for (int round = 0; round < 10; ++round) {
        ofxMidiPortListing listing;
        listing.start("ofxMidiIn Client", "ofxMidiOut Client");
        listing.start("ofxMidiIn Client", "ofxMidiOut Client");
        ofxMidiPortListing::Lists lists = listing.take();
        EXPECT_NE(findListed(lists.in, sourceName), "");
        EXPECT_EQ(findListed(lists.out, sourceName), "");
        EXPECT_NE(findListed(ofxMidiIn::getInPortList("ofxMidiIn Client"), sourceName), "");
    }
    const auto begun = std::chrono::steady_clock::now();
    {
        ofxMidiPortListing dropped;
        dropped.start("ofxMidiIn Client", "ofxMidiOut Client");
    }
    EXPECT_LE(std::chrono::steady_clock::now() - begun,
              ofxMidiPortListing::closeWaitLimit + std::chrono::milliseconds(500));
}

// Reading the lists again and again, as the program does to see devices
// come and go, opens the listing's JACK client once and closes it once, with
// the listing: every client that comes and goes makes the server notify
// and wait for all its clients.
TEST(MidiPortLists, ReadingTheListsAgainKeepsOneJackClientOpen) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() != MIDI_API_JACK) GTEST_SKIP() << "the MIDI system is not JACK";
    struct Count {
        std::string name;
        std::atomic<int> registered{0}, unregistered{0};
    } count;
    count.name = uniqueName("listing");
    jack_status_t status{};
    jack_client_t* watcher =
        jack_client_open(uniqueName("watcher").c_str(), JackNoStartServer, &status);
    if (!watcher) {
        if (miditest::portsRequired()) FAIL() << "no JACK client could be made";
        GTEST_SKIP() << "no JACK server reachable";
    }
    jack_set_client_registration_callback(
        watcher,
        [](const char* name, int registered, void* arg) {
            auto* c = static_cast<Count*>(arg);
            if (name != c->name) return;
            ++(registered ? c->registered : c->unregistered);
        },
        &count);
    ASSERT_EQ(jack_activate(watcher), 0);
    {
        ofxMidiPortListing listing;
        for (int i = 0; i < 5; ++i) {
            listing.start(count.name, count.name);
            listing.take();
        }
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(count.registered, 1);
        EXPECT_EQ(count.unregistered, 0);
    }
    for (int i = 0; i < 100 && count.unregistered == 0; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(count.registered, 1);
    EXPECT_EQ(count.unregistered, 1);
    jack_client_close(watcher);
}

TEST(MidiPortLists, ATakenListingIsEmptyWithoutAMidiSystem) {
    ofxMidiSetApi(MIDI_API_NONE);
    ofxMidiPortListing listing;
    listing.start("ofxMidiIn Client", "ofxMidiOut Client");
    ofxMidiPortListing::Lists lists = listing.take();
    EXPECT_TRUE(lists.in.empty());
    EXPECT_TRUE(lists.out.empty());
    ofxMidiSetApi(MIDI_API_DEFAULT);
}

namespace {

// The ports a client of ours holds, as the MIDI system lists them: an
// output's own port is a source, listed among the inputs.
std::size_t portsOf(const std::string& client) {
    std::size_t n = 0;
    for (const std::string& port : ofxMidiIn::getInPortList())
        if (port.rfind(client + ":", 0) == 0) ++n;
    return n;
}

}  // namespace

// Requests made one after the other, faster than the MIDI system opens a
// port: each is done in turn, and what is left open once they are done is
// what the last asked for, no port more. A control change sent at once after
// an opening is held for the port (whether it arrives depends on how soon
// the MIDI system makes the connection); one sent to a port closed, or never
// opened, goes nowhere.
TEST(MidiPortsInBackground, QuickRequestsLeaveOpenWhatTheLastAskedFor) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() != MIDI_API_JACK) GTEST_SKIP() << "the MIDI system is not JACK";
    miditest::Device device(uniqueName("keys"), uniqueName("synth"));
    ASSERT_TRUE(device.plugIn());
    enum Step { open, close, destroy };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool leftOpen;
    };
    const Case cases[] = {
        {"opened", {open}, true},
        {"opened then closed", {open, close}, false},
        {"opened, closed, opened", {open, close, open}, true},
        {"opened twice", {open, open}, true},
        {"opened then destroyed", {open, destroy}, false},
        {"closed only", {close}, false},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string client = uniqueName("background");
        auto output = std::make_unique<ofxMidiOut>(client);
        for (Step step : c.steps) {
            if (step == open) {
                output->openPortInBackground(device.out);
                EXPECT_EQ(output->getState(), ofxMidiPortState::opening);
                EXPECT_EQ(output->getName(), device.out);
            } else if (step == close) {
                output->closePortInBackground();
                EXPECT_EQ(output->getState(), ofxMidiPortState::closed);
            } else {
                output.reset();
            }
        }
        ++value;
        if (output) EXPECT_EQ(output->sendControlChange(1, 9, value), c.leftOpen);
        ASSERT_TRUE(ofxMidiWaitForPorts(10s));
        if (output) EXPECT_EQ(output->isOpen(), c.leftOpen);
        EXPECT_EQ(portsOf(client), c.leftOpen ? 1u : 0u);
        if (!c.leftOpen) {
            std::this_thread::sleep_for(100ms);
            EXPECT_FALSE(device.received({1, 9, value})) << "sent to no port";
        }
        output.reset();
        ASSERT_TRUE(ofxMidiWaitForPorts(10s));
        EXPECT_EQ(portsOf(client), 0u) << "closed with the output";
    }
}

// A JACK call stuck in libjack holds the lock every opening and closing
// takes: asking for openings and closings, sending, and dropping an input
// all return while it is held, and what was asked is done once it is let
// go.
TEST(MidiPortsInBackground, RequestsReturnWhileTheMidiSystemIsHeldUp) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() != MIDI_API_JACK) GTEST_SKIP() << "the MIDI system is not JACK";
    miditest::Device device(uniqueName("keys"), uniqueName("synth"));
    ASSERT_TRUE(device.plugIn());
    const std::string client = uniqueName("held up");
    auto output = std::make_unique<ofxMidiOut>(client);
    auto input = std::make_unique<ofxMidiIn>(client + " in");
    std::atomic<bool> locked{false}, returned{false}, returnedWhileLocked{false};
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
        locked = true;
        for (int i = 0; i < 1000 && !returned; ++i)
            std::this_thread::sleep_for(10ms);
        returnedWhileLocked = returned.load();
    });
    while (!locked)
        std::this_thread::sleep_for(1ms);
    output->openPortInBackground(device.out);
    input->openPortInBackground(device.in);
    output->sendControlChange(1, 10, 5);
    input->closePortInBackground();
    input->openPortInBackground(device.in);
    EXPECT_EQ(output->getState(), ofxMidiPortState::opening);
    EXPECT_EQ(input->getState(), ofxMidiPortState::opening);
    input.reset();
    returned = true;
    holder.join();
    EXPECT_TRUE(returnedWhileLocked);
    ASSERT_TRUE(ofxMidiWaitForPorts(10s));
    EXPECT_TRUE(output->isOpen());
    EXPECT_EQ(portsOf(client + " in"), 0u) << "the dropped input holds no port";
    output.reset();
    ASSERT_TRUE(ofxMidiWaitForPorts(10s));
}
