// Without a MIDI system, or with JACK but no server: empty lists, opening
// fails and is logged, nothing throws.

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "ThreadLogCapture.h"
#include "ofxMidi.h"
#include "ofxMidiBackend.h"
#include "ofxMidiPortListing.h"

namespace {

class ForcedApi : public testing::Test {
  protected:
    void TearDown() override { ofxMidiSetApi(MIDI_API_DEFAULT); }
};

void expectNothingOpens(ThreadLogCapture& log, const std::string& reason) {
    EXPECT_TRUE(ofxMidiIn::getInPortList().empty());
    EXPECT_TRUE(ofxMidiOut::getOutPortList().empty());
    ofxMidiIn in;
    ofxMidiOut out;
    EXPECT_FALSE(in.openPort("Some Port 1"));
    EXPECT_FALSE(in.openVirtualPort("virtual"));
    EXPECT_FALSE(out.openPort("Some Port 1"));
    EXPECT_FALSE(out.openVirtualPort("virtual"));
    EXPECT_FALSE(in.isOpen());
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(in.getName(), "");
    EXPECT_FALSE(out.sendControlChange(1, 7, 100));
    in.closePort();
    out.closePort();
    EXPECT_TRUE(log.contains("cannot open MIDI input \"Some Port 1\"")) << log.text();
    EXPECT_TRUE(log.contains("cannot open MIDI output \"Some Port 1\"")) << log.text();
    EXPECT_TRUE(log.contains(reason)) << log.text();
}

}  // namespace

TEST_F(ForcedApi, NoMidiSystemMeansNoPortsAndLoggedFailures) {
    ofxMidiSetApi(MIDI_API_NONE);
    EXPECT_EQ(ofxMidiGetApi(), MIDI_API_NONE);
    ThreadLogCapture log;
    expectNothingOpens(log, "no MIDI system");
}

TEST_F(ForcedApi, JackWithoutAServerMeansNoPortsAndLoggedFailures) {
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    std::string saved = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "orvane-no-such-server", 1);
    ofxMidiSetApi(MIDI_API_JACK);
    {
        ThreadLogCapture log;
        expectNothingOpens(log, "no JACK server is running");
    }
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

TEST_F(ForcedApi, AListingReadAgainWithoutAServerLogsTheMissingServerOnce) {
    // A program reads its port lists again and again, waiting for devices;
    // with no server that is one warning, not one a second.
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    std::string saved = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "orvane-no-such-server", 1);
    ofxMidiSetApi(MIDI_API_JACK);
    {
        ThreadLogCapture log;
        ofxMidiPortListing listing;
        for (int i = 0; i < 3; ++i) {
            listing.start("orvane listing test", "orvane listing test");
            ofxMidiPortListing::Lists lists = listing.take();
            EXPECT_TRUE(lists.in.empty());
            EXPECT_TRUE(lists.out.empty());
        }
        // The warning comes after the lists are handed over.
        for (int i = 0; i < 100 && log.count("cannot list the MIDI inputs") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(log.count("cannot list the MIDI inputs"), 1u) << log.text();
        EXPECT_EQ(log.count("cannot list the MIDI outputs"), 1u) << log.text();
    }
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

TEST(MidiApi, TheOptionWinsOverTheSettingWhichWinsOverARunningJackServerThenAlsa) {
    struct Case {
        bool jackRunning, alsaPresent;
        ofxMidiApi setting, option, chosen;
    };
    const ofxMidiApi D = MIDI_API_DEFAULT;
    const Case cases[] = {
        {true, true, D, D, MIDI_API_JACK},
        {true, false, D, D, MIDI_API_JACK},
        {false, true, D, D, MIDI_API_ALSA},
        {false, false, D, D, MIDI_API_NONE},
        {true, true, MIDI_API_ALSA, D, MIDI_API_ALSA},
        {false, true, MIDI_API_JACK, D, MIDI_API_JACK},
        {true, true, MIDI_API_NONE, D, MIDI_API_NONE},
        {true, true, MIDI_API_ALSA, MIDI_API_JACK, MIDI_API_JACK},
        {false, false, MIDI_API_JACK, MIDI_API_ALSA, MIDI_API_ALSA},
        {true, false, D, MIDI_API_NONE, MIDI_API_NONE},
        {false, true, MIDI_API_NONE, MIDI_API_JACK, MIDI_API_JACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("server ") + (c.jackRunning ? "yes" : "no") + ", ALSA " +
                     (c.alsaPresent ? "yes" : "no") + ", setting " + ofxMidiGetApiName(c.setting) +
                     ", option " + ofxMidiGetApiName(c.option));
        EXPECT_EQ(ofxMidiChooseApi(c.option, c.setting, c.jackRunning, c.alsaPresent), c.chosen);
    }
}

// With nothing forced, the machine's own answers: the test run's JACK server
// (see scripts/test.sh) wins over an ALSA sequencer.
// A MIDI system whose calls never return (a JACK call stuck inside libjack
// holds the lock every opening and closing of a client takes) must not hold
// the program up for good: taking the lists gives up after a while, with no
// ports and a logged line, and the listing is no longer pending.
TEST(MidiPortLists, TakingGivesUpOnAMidiSystemThatDoesNotAnswer) {
    ofxMidiSetApi(MIDI_API_DEFAULT);
    if (ofxMidiGetApi() == MIDI_API_NONE) GTEST_SKIP() << "this machine has no MIDI system";
    ThreadLogCapture log;
    std::promise<void> held, release;
    std::thread stuck([&] {
        std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    {
        ofxMidiPortListing listing;
        listing.start("orvane stuck listing", "orvane stuck listing");
        const auto begun = std::chrono::steady_clock::now();
        ofxMidiPortListing::Lists lists = listing.take();
        const auto waited = std::chrono::steady_clock::now() - begun;
        EXPECT_TRUE(lists.in.empty());
        EXPECT_TRUE(lists.out.empty());
        EXPECT_GE(waited, ofxMidiPortListing::takeWaitLimit);
        EXPECT_FALSE(listing.pending());
        EXPECT_TRUE(log.contains("did not list its ports in time")) << log.text();
        release.set_value();
        stuck.join();
    }
}

TEST(MidiApi, DefaultChoiceFollowsTheMachine) {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("orvane api test", JackNoStartServer, &status);
    const bool jack = probe != nullptr;
    if (probe) jack_client_close(probe);
    const bool alsa = access("/dev/snd/seq", F_OK) == 0;
    ofxMidiApi api = ofxMidiGetApi();
    EXPECT_EQ(api, ofxMidiChooseApi(MIDI_API_DEFAULT, MIDI_API_DEFAULT, jack, alsa));
    if (std::getenv("JACK_DEFAULT_SERVER")) EXPECT_EQ(api, MIDI_API_JACK);
    EXPECT_STREQ(ofxMidiGetApiName(MIDI_API_JACK), "JACK");
}

TEST(MidiOut, NumbersOutOfRangeSendNothingAndAreLoggedOnce) {
    ThreadLogCapture log;
    ofxMidiOut out;
    EXPECT_FALSE(out.sendControlChange(0, 7, 1));
    EXPECT_FALSE(out.sendControlChange(17, 7, 1));
    EXPECT_FALSE(out.sendControlChange(1, 128, 1));
    EXPECT_FALSE(out.sendNoteOn(1, -1, 1));
    EXPECT_EQ(log.count("out of range"), 1u) << log.text();
    // Closed: nothing to send to, and no complaint for every frame.
    EXPECT_FALSE(out.sendControlChange(1, 7, 1));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
}
