// The application under a session manager's double (real UDP on loopback):
// the session's set file opened, started, saved through the manager and
// the menu, the modified mark, the window shown and hidden, and SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "FakeSessionManager.h"
#include "FileText.h"
#include "TempFolder.h"
#include "ofKeys.h"

namespace {

using namespace std::chrono_literals;

// An application that a session manager started: its client announced
// before set-up, as the program entry does it, and the manager's answer
// given.
struct ManagedApp {
    // The hook runs during the harness's set-up, so the client exists before set-up ends, as it
    // does at program entry. The environment lookup it gets returns this manager's address for
    // NSM_URL and null for any other name, so the client takes its address from this manager
    // alone.
    explicit ManagedApp(FakeSessionManager& manager)
        : harness(1.0f, true, false,
                  [&manager](ofApp& app) {
                      const std::string url = manager.url();
                      app.session = SessionClient::fromEnvironment(
                          [url](const char* name) -> const char* {
                              return std::string(name) == "NSM_URL" ? url.c_str() : nullptr;
                          },
                          "orvane");
                  }),
          manager(manager) {
        // The test waits for an announce only when the app started and made a client. `announced`
        // stays false if none comes within 5 s, and the manager's acceptance is sent in either
        // case.
        if (harness.ok() && harness.app->session) {
            announced = manager.nextOf("/nsm/server/announce", 5s).has_value();
            manager.acceptAnnounce();
        }
    }
    // This callback is handed to the manager's waiting calls, so the app keeps running frames, and
    // can read and answer messages, while the test listens.
    std::function<void()> frames() {
        return [this] { harness.frame(); };
    }
    // The manager's next "/reply" or "/error" about path, as text.
    std::string answer(const std::string& path) {
        // The loop allows 10 s in all, with each wait lasting at most 1 s. It skips every message
        // that is not a reply or error about `path`, such as the dirty and clean notices. For
        // `/error` with arguments (`path`, -6, "no session is open") it builds "/error -6 no
        // session is open". A timeout returns "(none)", so a failed EXPECT_EQ prints something
        // readable.
        auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            std::optional<ofxOscMessage> m = manager.next(1s, frames());
            if (!m || (m->getAddress() != "/reply" && m->getAddress() != "/error") ||
                m->getArgAsString(0) != path)
                continue;
            std::string text = m->getAddress();
            for (std::size_t i = 1; i < m->getNumArgs(); ++i)
                text +=
                    " " + (m->getArgType(i) == OFXOSC_TYPE_INT32 ? std::to_string(m->getArgAsInt(i))
                                                                 : m->getArgAsString(i));
            return text;
        }
        return "(none)";
    }
    // The addresses the client told the manager within the time.
    std::vector<std::string> told(std::chrono::milliseconds time = 300ms) {
        std::vector<std::string> addresses;
        for (const ofxOscMessage& m : manager.during(time, frames()))
            addresses.push_back(m.getAddress());
        return addresses;
    }

    AppHarness harness;
    FakeSessionManager& manager;
    // Set only by the constructor. It is true when an announce reached the manager in time.
    bool announced = false;
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The first block's manager and app end with the block, so the second run starts a new client that
// finds only what the save left on disk.
TEST(AppSession, ANewSessionsSetIsWrittenByTheSaveAndOpensAgainInTheNextRun) {
    TempFolder dir;
    // The manager passes this prefix, and the client's set file is the prefix plus ".vrk".
    const std::string prefix = (dir / "Orvane.nTEST").string();
    const std::filesystem::path file = prefix + ".vrk";
    std::string saved;
    {
        FakeSessionManager manager;
        ManagedApp m(manager);
        REQUIRE_APP(m.harness);
        ASSERT_TRUE(m.announced);
        ofApp& app = *m.harness.app;
        // This module is added before the open. The open must clear it, because a new session
        // starts with an empty set.
        app.addModule("noise", 0.2f, 0.3f);  // gone: a new session starts empty
        manager.open(prefix);
        EXPECT_EQ(m.answer("/nsm/client/open"), "/reply OK");
        EXPECT_TRUE(app.graph.modules().empty());
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - Orvane.nTEST.vrk");
        EXPECT_FALSE(std::filesystem::exists(file)) << "written only by a save";
        EXPECT_TRUE(contains(m.told(), "/nsm/client/is_clean"));

        app.addModule("interpolate", 0.4f, 0.5f);
        app.addModule("trigger", 0.6f, 0.5f);
        // Two edits in a row give one is_dirty notice: the client reports a change of the mark,
        // not each edit.
        EXPECT_EQ(m.told(), (std::vector<std::string>{"/nsm/client/is_dirty"}));
        manager.save();
        EXPECT_EQ(m.answer("/nsm/client/save"), "/reply OK");
        ASSERT_TRUE(std::filesystem::exists(file));
        saved = readFile(file);
        EXPECT_EQ(ofLoadJson(file), app.setDocument());
        EXPECT_TRUE(contains(m.told(), "/nsm/client/is_clean"));
    }
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    manager.open(prefix);
    EXPECT_EQ(m.answer("/nsm/client/open"), "/reply OK");
    EXPECT_EQ(m.harness.moduleNames(), (std::vector<std::string>{"interpolate/1", "trigger/1"}));
    manager.save();
    EXPECT_EQ(m.answer("/nsm/client/save"), "/reply OK");
    // Opening and saving without edits must give back the exact bytes of the first run's save.
    EXPECT_EQ(readFile(file), saved) << "a set saved unchanged keeps its bytes";
}

// The copy stands as the session's existing set, so the open must load it instead of starting
// empty.
TEST(AppSession, AnExistingSetFileOpensAsTheSessionsSet) {
    TempFolder dir;
    std::filesystem::copy_file(std::string(ORVANE_TEST_DATA) + "/sets/noise.vrk",
                               dir / "Orvane.nTEST.vrk");
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    manager.open((dir / "Orvane.nTEST").string());
    EXPECT_EQ(m.answer("/nsm/client/open"), "/reply OK");
    EXPECT_EQ(m.harness.moduleNames(), (std::vector<std::string>{"noise/1", "noise/2"}));
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - Orvane.nTEST.vrk");
    EXPECT_TRUE(contains(m.told(), "/nsm/client/is_clean"));
}

TEST(AppSession, TheMenusSaveWritesTheSessionsFileWithoutAskingForOne) {
    TempFolder dir;
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    ofApp& app = *m.harness.app;
    manager.open((dir / "Orvane.nTEST").string());
    ASSERT_EQ(m.answer("/nsm/client/open"), "/reply OK");
    app.addModule("gesture", 0.5f, 0.5f);
    // Frames come slowly on a loaded machine: the manager listens longer.
    EXPECT_TRUE(contains(m.told(2s), "/nsm/client/is_dirty"));
    // The dialog is armed with another path, so if the menu's save did ask, the file would appear
    // there and the check below would fail.
    DialogAnswer dialog(dir / "elsewhere.vrk");
    app.saveSet();
    EXPECT_TRUE(dialog.asked.empty()) << "a dialog was shown";
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.vrk"));
    EXPECT_EQ(ofLoadJson(dir / "Orvane.nTEST.vrk"), app.setDocument());
    // The save clears the mark, and nothing else is sent in that time.
    EXPECT_EQ(m.told(2s), (std::vector<std::string>{"/nsm/client/is_clean"}));
}

TEST(AppSession, ASetFileThatDoesNotLoadIsAnErrorAndNoSaveWritesOverIt) {
    TempFolder dir;
    const std::filesystem::path file = dir / "Orvane.nTEST.vrk";
    // The module's type is a number, so this file fails to load.
    std::ofstream(file) << "{ \"VRK_Version\": 2, \"Modules\": [ { \"type\": 3 } ] }";
    const std::string before = readFile(file);
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    manager.open((dir / "Orvane.nTEST").string());
    // The error text after the code may vary, so only the address and code -9 are compared.
    EXPECT_EQ(m.answer("/nsm/client/open").substr(0, 10), "/error -9 ");
    manager.save();
    // The failed open leaves no session open, so the manager's save is refused with -6.
    EXPECT_EQ(m.answer("/nsm/client/save"), "/error -6 no session is open");
    // Nor the menu's "Save": without an open session it asks, as before.
    DialogAnswer cancel("");
    m.harness.app->saveSet();
    // The menu's save asks once, and the file keeps its earlier bytes.
    EXPECT_EQ(cancel.asked.size(), 1u);
    EXPECT_EQ(readFile(file), before);
}

TEST(AppSession, AnEditByHandMarksTheSetModifiedAndViewChangesDoNot) {
    TempFolder dir;
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    manager.open((dir / "Orvane.nTEST").string());
    ASSERT_EQ(m.answer("/nsm/client/open"), "/reply OK");
    // This drains the notices the open sent, such as is_clean, so the next check sees only what
    // the keys cause.
    m.told();
    m.harness.key(OF_KEY_ESC);
    m.harness.key(OF_KEY_TAB);
    // Escape and Tab change only the view, so the client sends nothing.
    EXPECT_TRUE(m.told().empty());
    m.harness.click(450, 300);
    // A click inside the window edits the set and marks it modified once.
    EXPECT_EQ(m.told(), (std::vector<std::string>{"/nsm/client/is_dirty"}));
}

TEST(AppSession, TheManagerShowsAndHidesTheWindow) {
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    // The harness's window starts hidden, and the client said so.
    EXPECT_TRUE(contains(m.told(), "/nsm/client/gui_is_hidden"));
    // The manager's request alone shows the window. The client confirms with gui_is_shown, and the
    // window must really be visible.
    manager.send(ofxOscMessage("/nsm/client/show_optional_gui"));
    EXPECT_TRUE(contains(m.told(), "/nsm/client/gui_is_shown"));
    EXPECT_TRUE(m.harness.window->isVisible());
    manager.send(ofxOscMessage("/nsm/client/hide_optional_gui"));
    EXPECT_TRUE(contains(m.told(), "/nsm/client/gui_is_hidden"));
    EXPECT_FALSE(m.harness.window->isVisible());
}

TEST(AppSession, SigtermClosesTheWindowAsTheUserWould) {
    FakeSessionManager manager;
    ManagedApp m(manager);
    REQUIRE_APP(m.harness);
    // The handler is installed before the signal is raised. The first frame shows the window is
    // not closing beforehand.
    m.harness.app->session->catchTermination();
    m.harness.frame();
    EXPECT_FALSE(m.harness.window->shouldClose());
    raise(SIGTERM);
    m.harness.frame();
    // The close request is seen after the next frame, the same way a user's close would be.
    EXPECT_TRUE(m.harness.window->shouldClose());
}
