// The real program started by a session manager's double (real UDP on
// loopback): announced, opened into a session's folder, edited and saved by
// hand and by the manager, its window hidden and shown, a stranger's
// messages (liblo's oscsend, from a port of its own) ignored, and SIGTERM
// ending it as a close does.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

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
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    osctest::Subprocess program({"env", "NSM_URL=" + manager.url(), asanOptions, programPath()});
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
