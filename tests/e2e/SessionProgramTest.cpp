// The real program started by a session manager's double (real UDP on
// loopback): announced, opened into a session's folder, edited and saved by
// hand and by the manager, its window hidden and shown, a stranger's
// messages (liblo's oscsend, from a port of its own) ignored, and SIGTERM
// ending it as a close does; and its JACK clients named by the session's
// client id.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "FakeSessionManager.h"
#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

using namespace std::chrono_literals;

namespace {

std::string programPath() {
    return (ofGetExecutableFolder() / "orvane").string();
}

// The manager's next "/reply" or "/error", as text ("" when none came).
std::string nextAnswer(FakeSessionManager& manager, std::chrono::milliseconds wait = 20s) {
    auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        std::optional<ofxOscMessage> m = manager.next(500ms);
        if (!m || (m->getAddress() != "/reply" && m->getAddress() != "/error")) continue;
        std::string text = m->getAddress();
        for (std::size_t i = 0; i < m->getNumArgs(); ++i)
            text += " " + (m->getArgType(i) == OFXOSC_TYPE_INT32 ? std::to_string(m->getArgAsInt(i))
                                                                 : m->getArgAsString(i));
        return text;
    }
    return "";
}

// The program under the session manager, its leak checker quiet at exit
// (see the first test).
osctest::Subprocess managedProgram(FakeSessionManager& manager) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    return osctest::Subprocess({"env", "NSM_URL=" + manager.url(), asanOptions, programPath()});
}

bool told(FakeSessionManager& manager, const std::string& address,
          std::chrono::milliseconds wait = 20s) {
    return manager.nextOf(address, wait).has_value();
}

}  // namespace

TEST(ProgramSession, AManagedProgramOpensSavesShowsHidesAndEndsAsTheManagerAsks) {
    TempFolder session;
    const std::string prefix = (session / "Orvane.nTEST").string();
    const std::filesystem::path file = prefix + ".vrk";
    FakeSessionManager manager;
    // Its exit status is the point here: in the sanitizer build the leak
    // checker's report at exit (it counts the loader's thread-local buffers,
    // see scripts/test.sh) would turn a clean end into a failure, so this one
    // program runs without it, as every other started program's end goes
    // unchecked.
    osctest::Subprocess program = managedProgram(manager);
    ASSERT_TRUE(program.started());

    std::optional<ofxOscMessage> announce = manager.nextOf("/nsm/server/announce", 20s);
    ASSERT_TRUE(announce) << "no announce";
    EXPECT_EQ(announce->getArgAsString(0), "Orvane");
    EXPECT_EQ(announce->getArgAsString(2), "orvane");
    EXPECT_EQ(announce->getArgAsInt(3), 1);
    EXPECT_EQ(announce->getArgAsInt(4), 1);
    EXPECT_EQ(announce->getArgAsInt(5), int(program.pid()));
    const int clientPort = manager.clientPort();
    manager.acceptAnnounce();
    // Answered once the start animation has ended.
    EXPECT_TRUE(told(manager, "/nsm/client/gui_is_shown"));

    // A stranger on the same host, from a port of its own, is not heard.
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(clientPort), "/nsm/client/open",
                            "sss", (session / "Orvane.nEVIL").string(), "Evil", "nEVIL"}),
              0)
        << "oscsend (liblo-tools) did not run";
    ASSERT_EQ(
        osctest::run({"oscsend", "127.0.0.1", std::to_string(clientPort), "/nsm/client/save"}), 0);

    manager.open(prefix);
    EXPECT_EQ(nextAnswer(manager), "/reply /nsm/client/open OK");
    const std::string window = program::findWindow("^Orvane - Orvane.nTEST.vrk$");
    ASSERT_FALSE(window.empty()) << "the window is not titled by the session's set";
    EXPECT_TRUE(told(manager, "/nsm/client/is_clean"));

    // An edit by hand, then Control+S: the session's file, no dialog.
    program::xdo({"windowfocus", "--sync", window});
    program::xdo({"mousemove", "--window", window, "450", "300", "click", "1"});
    EXPECT_TRUE(told(manager, "/nsm/client/is_dirty"));
    program::xdo({"keydown", "--window", window, "ctrl"});
    program::xdo({"key", "--window", window, "s"});
    program::xdo({"keyup", "--window", window, "ctrl"});
    EXPECT_TRUE(told(manager, "/nsm/client/is_clean"));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(program::findWindow("Save VRK set", 5).empty()) << "a save dialog opened";

    std::filesystem::remove(file);
    manager.save();
    EXPECT_EQ(nextAnswer(manager), "/reply /nsm/client/save OK");
    ofJson saved = ofLoadJson(file);
    EXPECT_TRUE(saved.is_object() && saved.contains("VRK_Version")) << saved.dump();
    EXPECT_FALSE(std::filesystem::exists(session / "Orvane.nEVIL.vrk"));

    manager.send(ofxOscMessage("/nsm/client/hide_optional_gui"));
    EXPECT_TRUE(told(manager, "/nsm/client/gui_is_hidden"));
    EXPECT_TRUE(program::findWindow("^Orvane - Orvane.nTEST.vrk$", 10).empty())
        << "the window still shows";
    manager.send(ofxOscMessage("/nsm/client/show_optional_gui"));
    EXPECT_TRUE(told(manager, "/nsm/client/gui_is_shown"));
    EXPECT_FALSE(program::findWindow("^Orvane - Orvane.nTEST.vrk$").empty());

    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.wait(), 0) << "SIGTERM did not end the program as a close does";
}

// The manager's other clients name their JACK clients by their client ids,
// and so do the program's MIDI inputs and outputs and its port listing once
// the session is open: a patchbay shows "nKEYS:in-..." and a session
// manager's JACK connections, saved by name, find the same ports next time.
TEST(ProgramSession, TheJackClientsTakeTheSessionsClientId) {
    jack_status_t status{};
    const std::string deviceClient = "sessionkeys" + std::to_string(getpid());
    jack_client_t* keys = jack_client_open(deviceClient.c_str(), JackNoStartServer, &status);
    if (!keys) {
        if (std::getenv("JACK_DEFAULT_SERVER")) FAIL() << "no JACK client could be made";
        GTEST_SKIP() << "no JACK server reachable";
    }
    std::unique_ptr<jack_client_t, int (*)(jack_client_t*)> closing(keys, jack_client_close);
    jack_port_t* keysOut =
        jack_port_register(keys, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    ASSERT_TRUE(keysOut);
    ASSERT_EQ(jack_activate(keys), 0);
    const std::string device = deviceClient + ":keys";

    TempFolder session;
    const std::string prefix = (session / "Orvane.nKEYS").string();
    ofJson set = {{"VRK_Version", 2},
                  {"in", {{{"port", "in:" + device}, {"x", 0.1}, {"y", 0.5}}}},
                  {"out", ofJson::array()},
                  {"Modules", ofJson::array()},
                  {"Connections", ofJson::array()}};
    ASSERT_TRUE(ofSavePrettyJson(prefix + ".vrk", set));
    FakeSessionManager manager;
    osctest::Subprocess program = managedProgram(manager);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(manager.nextOf("/nsm/server/announce", 20s)) << "no announce";
    manager.acceptAnnounce();
    EXPECT_TRUE(told(manager, "/nsm/client/gui_is_shown"));
    manager.open(prefix, "Orvane", "nKEYS");
    EXPECT_EQ(nextAnswer(manager), "/reply /nsm/client/open OK");

    // The set's MIDI input, on a client of the id, connected to the device;
    // the listing's client, of the id and "-ports", in place of
    // "orvane-ports" from its next reading (within a second or two).
    const std::string own = "nKEYS:in-" + device;
    bool connected = false, listing = false;
    for (int i = 0; i < 100 && !(connected && listing); ++i) {
        std::this_thread::sleep_for(100ms);
        connected = jack_port_connected_to(keysOut, own.c_str());
        char* uuid = jack_get_uuid_for_client_name(keys, "nKEYS-ports");
        listing = uuid != nullptr;
        jack_free(uuid);
    }
    EXPECT_TRUE(connected) << "no port " << own << " connected to the device";
    EXPECT_TRUE(listing) << "no listing client nKEYS-ports";

    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.wait(), 0);
}
