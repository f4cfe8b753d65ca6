// The end of the start animation against the MIDI port listing: the graph
// view comes at once, the menu's MIDI folders when the lists do, with a JACK
// server and without one. The listing is held back by the lock under which
// the MIDI part's JACK calls take turns, so that its slowness is the test's
// to choose and not the machine's.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "MidiTestSupport.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"
#include "ofxMidiApi.h"
#include "ofxMidiBackend.h"

namespace {

using namespace std::chrono_literals;

// Holds the MIDI system's lock on a thread of its own, so that a port
// listing started meanwhile waits, until release or the limit: a program
// that waits for the lists on its main thread is then held up to the limit
// instead of for ever.
class ListingHold {
  public:
    explicit ListingHold(std::chrono::milliseconds limit = 5s) {
        thread_ = std::thread([this, limit] {
            std::lock_guard<std::recursive_mutex> midi(ofxMidiBackend::jackLock());
            std::unique_lock<std::mutex> lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, limit, [this] { return released_; });
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    ~ListingHold() {
        release();
        thread_.join();
    }
    ListingHold(const ListingHold&) = delete;
    ListingHold& operator=(const ListingHold&) = delete;
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false;
    std::thread thread_;
};

// JACK with no server of the name asked for, for as long as it lives.
class NoJackServer {
  public:
    NoJackServer() {
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        had_ = previous != nullptr;
        if (had_) saved_ = previous;
        setenv("JACK_DEFAULT_SERVER", ("orvane-no-server-" + std::to_string(getpid())).c_str(), 1);
        ofxMidiSetApi(MIDI_API_JACK);
    }
    ~NoJackServer() {
        ofxMidiSetApi(MIDI_API_DEFAULT);
        if (had_)
            setenv("JACK_DEFAULT_SERVER", saved_.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    NoJackServer(const NoJackServer&) = delete;
    NoJackServer& operator=(const NoJackServer&) = delete;

  private:
    bool had_ = false;
    std::string saved_;
};

std::vector<std::string> labels(AppHarness& h, const char* folder) {
    std::vector<std::string> out;
    for (ofxDatGuiComponent* item : h.app->menu->getFolder(folder)->getItems())
        out.push_back(item->getLabel());
    return out;
}

bool waitUntilListed(ofApp& app) {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!app.midiListing.ready() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    return app.midiListing.ready();
}

// A key released during the animation shows the graph view in the next
// frame while the lists are still on their way; they fill the folders in
// the first frame after they came.
void graphViewComesBeforeTheLists(const std::string& device) {
    ofApp::introFrameIndex = 0;
    AppHarness h(1.0f, false);
    REQUIRE_APP(h);
    {
        ListingHold hold;
        h.frame(3);  // the listing starts in the second
        ASSERT_TRUE(h.app->introPlaying);
        ASSERT_TRUE(h.app->midiListing.pending());
        h.loop().notifyKeyPressed('a');
        h.loop().notifyKeyReleased('a');
        EXPECT_FALSE(h.app->introPlaying);
        ASSERT_NE(h.app->menu, nullptr) << "the menu is built at once";
        h.frame();
        EXPECT_EQ(h.app->viewMode, ViewMode::graph);
        EXPECT_TRUE(h.app->menu->getVisible()) << "the graph view's update ran";
        EXPECT_TRUE(h.app->midiListing.pending()) << "the lists were waited for";
        EXPECT_FALSE(h.app->midiListing.ready());
        EXPECT_TRUE(labels(h, "Midi In").empty());
        EXPECT_TRUE(labels(h, "Midi Out").empty());
        h.frame();  // and the frames go on while the lists are held
        EXPECT_FALSE(h.app->midiPortsTaken);
    }
    ASSERT_TRUE(waitUntilListed(*h.app));
    EXPECT_FALSE(h.app->midiPortsTaken) << "taken by a frame, not by the listing";
    h.frame();
    EXPECT_TRUE(h.app->midiPortsTaken);
    std::vector<std::string> in;
    for (const auto& [display, port] : h.app->midiInPorts)
        in.push_back(display);
    EXPECT_EQ(labels(h, "Midi In"), in);
    if (!device.empty()) {
        EXPECT_EQ(h.app->midiInPorts.count(device), 1u) << device;
        ofxDatGuiToggle* toggle = h.app->menu->getFolder("Midi In")->getToggle(device);
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->getChecked());
    } else {
        EXPECT_TRUE(in.empty());
        EXPECT_TRUE(labels(h, "Midi Out").empty());
    }
}

}  // namespace

TEST(AppIntro, AKeyReleaseShowsTheGraphViewAtOnceAndTheMidiFoldersFillWhenTheListsCome) {
    ofxMidiOut keys("orvaneintro");
    std::string name = miditest::uniqueName("intro");
    if (!keys.openVirtualPort(name)) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    std::string device =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), name));
    ASSERT_FALSE(device.empty());
    graphViewComesBeforeTheLists(device);
}

TEST(AppIntro, WithoutAJackServerTheGraphViewComesAtOnceAndTheFoldersStayEmpty) {
    NoJackServer none;
    graphViewComesBeforeTheLists("");
}

TEST(AppIntro, ASetLoadedBeforeTheListsCameWaitsForThemAndOpensItsDevices) {
    ofxMidiOut keys("orvaneintro");
    ofxMidiIn synth("orvaneintro");
    std::string src = miditest::uniqueName("intro src"), dst = miditest::uniqueName("intro dst");
    if (!keys.openVirtualPort(src) || !synth.openVirtualPort(dst)) {
        if (miditest::portsRequired()) FAIL() << "no JACK port";
        GTEST_SKIP() << "no MIDI system";
    }
    std::string source =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiIn::getInPortList(), src));
    std::string target =
        ofApp::midiDisplayName(miditest::findListed(ofxMidiOut::getOutPortList(), dst));
    TempFolder dir;
    ofJson set = {{"VRK_Version", 2},
                  {"in", {{{"port", "in:" + source}, {"x", 0.1}, {"y", 0.5}}}},
                  {"out", {{{"port", "out:" + target}, {"x", 0.8}, {"y", 0.5}}}},
                  {"Connections",
                   {{{"fromId", "in:" + source},
                     {"toId", "out:" + target},
                     {"fromOutput", 0},
                     {"toInput", 0},
                     {"fromInputNode", true},
                     {"toOutputNode", true},
                     {"isDump", false}}}}};
    std::ofstream(dir / "devices.vrk") << set.dump();

    ofApp::introFrameIndex = 0;
    AppHarness h(1.0f, false);
    REQUIRE_APP(h);
    ListingHold hold(2s);
    h.frame(3);
    h.loop().notifyKeyReleased('a');
    h.frame();
    ASSERT_FALSE(h.app->midiPortsTaken);
    load(*h.app, dir / "devices.vrk");  // waits for the held lists
    EXPECT_TRUE(h.app->midiPortsTaken);
    EXPECT_EQ(h.app->fileName, "devices.vrk");
    EXPECT_EQ(h.app->midiIns.count("in:" + source), 1u);
    EXPECT_EQ(h.app->midiOuts.count("out:" + target), 1u);
    EXPECT_EQ(h.app->graph.connections().size(), 1u);
    for (auto [folder, device] : {std::pair{"Midi In", source}, std::pair{"Midi Out", target}}) {
        ofxDatGuiToggle* toggle = h.app->menu->getFolder(folder)->getToggle(device);
        ASSERT_NE(toggle, nullptr) << folder;
        EXPECT_TRUE(toggle->getChecked()) << folder;
    }
    h.frame(2);
    EXPECT_EQ(labels(h, "Midi In").size(), h.app->midiInPorts.size()) << "filled once";
}
