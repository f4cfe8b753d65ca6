// The session client against a manager's double over real UDP on loopback,
// with a host that records what the client asks of the program.

#include "SessionClient.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "FakeSessionManager.h"
#include "OscTestSupport.h"
#include "TempFolder.h"
#include "ofxOscPacket.h"

namespace {

using namespace std::chrono_literals;

// Records each call the client makes into the host and answers open and save with outcomes the
// test sets beforehand; isGuiShown and isDirty report fields the test flips between polls.
struct RecordingHost : SessionHost {
    // Each open is logged as the set file and whether it already existed, with the client id kept
    // alongside. The outcome is returned as set, and a default SessionOutcome is answered as
    // success, as the failure cases below show.
    SessionOutcome openSession(const std::filesystem::path& file, bool exists,
                               const std::string& clientId) override {
        opened.push_back({file, exists});
        clientIds.push_back(clientId);
        return openOutcome;
    }
    SessionOutcome saveSession(const std::filesystem::path& file) override {
        saved.push_back(file);
        return saveOutcome;
    }
    // gui follows the last request so a later isGuiShown agrees with it, and each call is logged
    // so the order of shows and hides can be checked.
    void showGui(bool shown) override {
        gui = shown;
        guiCalls.push_back(shown);
    }
    bool isGuiShown() override { return gui; }
    bool isDirty() override { return dirty; }
    void quit() override { ++quits; }

    std::vector<std::pair<std::filesystem::path, bool>> opened;
    std::vector<std::string> clientIds;
    std::vector<std::filesystem::path> saved;
    std::vector<bool> guiCalls;
    SessionOutcome openOutcome, saveOutcome;
    bool gui = true;
    bool dirty = false;
    int quits = 0;
};

// The lambda holds its own copy of url, so the pointer it returns stays valid for as long as the
// lookup lives. Any name other than NSM_URL reads as unset.
EnvironmentLookup withUrl(const std::string& url) {
    return [url](const char* name) -> const char* {
        return std::string(name) == "NSM_URL" ? url.c_str() : nullptr;
    };
}

// A client announced to the manager, and the announce taken.
struct Session {
    // fromEnvironment gives null when the URL does not lead to a manager; then no announce is
    // awaited, and the tests' ASSERT on client or announce stops them.
    explicit Session(FakeSessionManager& manager)
        : client(SessionClient::fromEnvironment(withUrl(manager.url()), "orvane-test")) {
        // The announce is expected without any poll: it is sent when the client is made.
        if (client) announce = manager.nextOf("/nsm/server/announce", 5s);
    }
    // The manager's double runs this callback while it waits, so each call polls the client once.
    // ready false is the program not yet able to load sets. The lambda holds this and host by
    // reference, so both must outlive it.
    std::function<void()> frames(RecordingHost& host, bool ready = true) {
        return [this, &host, ready] { client->poll(host, ready); };
    }
    std::unique_ptr<SessionClient> client;
    std::optional<ofxOscMessage> announce;
};

// "/reply" or "/error" about path, with its arguments as text.
std::string answerText(const std::optional<ofxOscMessage>& m) {
    // "(none)" makes a missing answer show up in a failed EXPECT_EQ instead of a dereference of an
    // empty optional.
    if (!m) return "(none)";
    std::string text = m->getAddress();
    for (std::size_t i = 0; i < m->getNumArgs(); ++i) {
        text += " ";
        // Only int32 arguments are turned into digits; every other one goes through
        // getArgAsString. An error with path, -6 and a message thus reads "/error /nsm/client/save
        // -6 no session is open".
        text += m->getArgType(i) == OFXOSC_TYPE_INT32 ? std::to_string(m->getArgAsInt(i))
                                                      : m->getArgAsString(i);
    }
    return text;
}

// Polls through frames for up to five seconds and drops every other message, such as is_dirty or
// gui_is_shown, until a /reply or /error whose first argument names path comes; nullopt means none
// came in time.
std::optional<ofxOscMessage> answerTo(FakeSessionManager& manager, const std::string& path,
                                      const std::function<void()>& frames) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        // Each wait lasts at most 500ms, so the outer deadline is checked at least that often.
        std::optional<ofxOscMessage> m = manager.next(500ms, frames);
        if (m && (m->getAddress() == "/reply" || m->getAddress() == "/error") &&
            m->getArgAsString(0) == path)
            return m;
    }
    return std::nullopt;
}

}  // namespace

TEST(SessionUrl, ReadsTheManagersAddressAndRefusesEveryOtherForm) {
    struct Case {
        const char* url;
        bool reads;
        const char* host;
        int port;
    };
    // A URL is read only with osc.udp, a host, a port from 1 to 65535 written in plain digits, and
    // nothing after the port but one slash. An empty host, a missing, empty, zero, too large,
    // non-numeric or signed port, a path, a slash inside the host, or an empty string are each
    // refused.
    const Case cases[] = {
        {"osc.udp://127.0.0.1:17372/", true, "127.0.0.1", 17372},
        {"osc.udp://localhost:1", true, "localhost", 1},
        {"osc.udp://studio.local:65535/", true, "studio.local", 65535},
        {"osc.tcp://127.0.0.1:17372/", false, "", 0},
        {"127.0.0.1:17372", false, "", 0},
        {"osc.udp://:17372/", false, "", 0},
        {"osc.udp://127.0.0.1/", false, "", 0},
        {"osc.udp://127.0.0.1:/", false, "", 0},
        {"osc.udp://127.0.0.1:0/", false, "", 0},
        {"osc.udp://127.0.0.1:65536/", false, "", 0},
        {"osc.udp://127.0.0.1:99999999999/", false, "", 0},
        {"osc.udp://127.0.0.1:12a/", false, "", 0},
        {"osc.udp://127.0.0.1:-5/", false, "", 0},
        {"osc.udp://127.0.0.1:17372/path", false, "", 0},
        {"osc.udp://a/b:17372/", false, "", 0},
        {"", false, "", 0},
    };
    // SCOPED_TRACE labels any failure with the URL under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<SessionAddress> address = parseSessionUrl(c.url);
        // ASSERT stops at the first mismatch, so an address that is absent is never dereferenced
        // below.
        ASSERT_EQ(address.has_value(), c.reads);
        if (!c.reads) continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(SessionClient, StartsOnlyWhenNsmUrlNamesAManagerWhoseHostResolves) {
    auto none = [](const char*) -> const char* { return nullptr; };
    EXPECT_EQ(SessionClient::fromEnvironment(none, "orvane"), nullptr);
    EXPECT_EQ(SessionClient::fromEnvironment(withUrl(""), "orvane"), nullptr);
    // A URL without a port gives no client.
    EXPECT_EQ(SessionClient::fromEnvironment(withUrl("osc.udp://localhost/"), "orvane"), nullptr);
    // The .invalid top-level name is reserved and never resolves, so this case fails at the host
    // lookup rather than the parse.
    EXPECT_EQ(
        SessionClient::fromEnvironment(withUrl("osc.udp://no-such-host.invalid:4000/"), "orvane"),
        nullptr);
    FakeSessionManager manager;
    const std::string byName = "osc.udp://localhost:" + std::to_string(manager.port()) + "/";
    // By name, with the double's real port, the client is made.
    EXPECT_NE(SessionClient::fromEnvironment(withUrl(byName), "orvane"), nullptr);
}

TEST(SessionClient, AnnouncesItselfWithTheApiVersionAndItsProcessFromThePortItListensOn) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.client);
    ASSERT_TRUE(session.announce) << "no announce arrived";
    const ofxOscMessage& m = *session.announce;
    // Six arguments of types sssiii: the application name, the capability string, the executable
    // name given to fromEnvironment, then the API major and minor versions and the process id.
    ASSERT_EQ(m.getNumArgs(), 6u);
    const std::string types = {m.getArgType(0), m.getArgType(1), m.getArgType(2),
                               m.getArgType(3), m.getArgType(4), m.getArgType(5)};
    EXPECT_EQ(types, "sssiii");
    EXPECT_EQ(m.getArgAsString(0), "Orvane");
    EXPECT_EQ(m.getArgAsString(1), ":switch:dirty:optional-gui:");
    EXPECT_EQ(m.getArgAsString(2), "orvane-test");
    EXPECT_EQ(m.getArgAsInt(3), 1);
    EXPECT_EQ(m.getArgAsInt(4), 1);
    EXPECT_EQ(m.getArgAsInt(5), int(getpid()));
    // The manager answers to where the announce came from.
    EXPECT_EQ(manager.clientPort(), session.client->localPort());
    // Until the manager answers, the client stays announcing.
    EXPECT_EQ(session.client->state(), SessionClient::State::announcing);
}

TEST(SessionClient, TheManagersAnswerRegistersItAndItTellsWhetherItsWindowShows) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        FakeSessionManager manager;
        Session session(manager);
        ASSERT_TRUE(session.announce);
        RecordingHost host;
        host.gui = shown;
        // The client sees the manager's answer only when polled, so the next message is awaited
        // while frames polls it.
        manager.acceptAnnounce();
        // The first message after registering tells the window's state, read from host.gui.
        std::optional<ofxOscMessage> told = manager.next(5s, session.frames(host));
        EXPECT_EQ(answerText(told),
                  shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden");
        EXPECT_EQ(session.client->state(), SessionClient::State::registered);
    }
}

TEST(SessionClient, OpenOfANewSessionStartsAnEmptySetThatSavesWriteToThePrefixedFile) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    TempFolder dir;
    // A prefix one folder below the session's: the folder is made.
    const std::string prefix = (dir / "clients" / "Orvane.nABCD").string();
    // The open carries the path prefix, the display name and the client id; the client appends
    // ".vrk" to the prefix to get the set file.
    manager.open(prefix, "My Session", "nABCD");
    EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/open", session.frames(host))),
              "/reply /nsm/client/open OK");
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].first, prefix + ".vrk");
    EXPECT_FALSE(host.opened[0].second) << "no file there: a new set";
    EXPECT_EQ(host.clientIds, std::vector<std::string>{"nABCD"}) << "the JACK clients' name";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "clients"));
    EXPECT_TRUE(session.client->isSessionOpen());
    EXPECT_EQ(session.client->clientId(), "nABCD");
    EXPECT_EQ(session.client->displayName(), "My Session");
    // Right after a successful open the client tells the mark, and host.dirty is false, so it is
    // clean.
    EXPECT_EQ(answerText(manager.next(5s, session.frames(host))), "/nsm/client/is_clean");

    // The save goes to the same file that the open named.
    manager.save();
    EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/save", session.frames(host))),
              "/reply /nsm/client/save OK");
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0], prefix + ".vrk");

    // An existing file is opened as one.
    std::ofstream(prefix + ".vrk") << "{}";
    // A second open while a session is open is answered OK again, and this time the file exists.
    manager.open(prefix, "My Session", "nABCD");
    EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/open", session.frames(host))),
              "/reply /nsm/client/open OK");
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_TRUE(host.opened[1].second);
}

TEST(SessionClient, FailuresAnswerWithTheProtocolsErrorCodesAndASaveNeverFollowsAFailedOpen) {
    TempFolder dir;
    // A plain file where a folder must be made makes the first case's prefix impossible to create.
    std::ofstream(dir / "a-file") << "not a folder";
    struct Case {
        const char* what;
        std::string prefix;
        SessionOutcome openOutcome;
        SessionOutcome saveOutcome;
        std::string openAnswer;  // "" for an open that is not sent
        std::string saveAnswer;
        bool hostOpens;
    };
    // The first case fails before the host is asked, so its -10 comes from the client itself; the
    // second passes the host's badProject on as -9 with its text; the fourth opens and turns a
    // general save failure into -1. Wherever the open failed or never came, the save answers -6
    // without reaching the host.
    const Case cases[] = {
        {"a prefix below a file cannot be made",
         (dir / "a-file" / "Orvane.nX").string(),
         {},
         {},
         "/error /nsm/client/open -10",
         "/error /nsm/client/save -6 no session is open",
         false},
        {"a set file that does not load",
         (dir / "Orvane.nY").string(),
         {SessionError::badProject, "cannot load"},
         {},
         "/error /nsm/client/open -9 cannot load",
         "/error /nsm/client/save -6 no session is open",
         true},
        {"a save with no session open",
         "",
         {},
         {},
         "",
         "/error /nsm/client/save -6 no session is open",
         false},
        {"a set file that cannot be written",
         (dir / "Orvane.nZ").string(),
         {},
         {SessionError::general, "cannot write"},
         "/reply /nsm/client/open OK",
         "/error /nsm/client/save -1 cannot write",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSessionManager manager;
        Session session(manager);
        ASSERT_TRUE(session.announce);
        RecordingHost host;
        host.openOutcome = c.openOutcome;
        host.saveOutcome = c.saveOutcome;
        // An empty prefix skips the open, so the save finds no session.
        if (!c.prefix.empty()) {
            manager.open(c.prefix);
            std::string answer =
                answerText(answerTo(manager, "/nsm/client/open", session.frames(host)));
            // substr makes openAnswer a prefix match, so the -10 case need not name any text after
            // the code; the whole answer is printed on failure.
            EXPECT_EQ(answer.substr(0, c.openAnswer.size()), c.openAnswer) << answer;
        }
        // hostOpens false means the client refused before asking the host, as for a folder that
        // cannot be made.
        EXPECT_EQ(host.opened.size(), c.hostOpens ? 1u : 0u);
        manager.save();
        EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/save", session.frames(host))),
                  c.saveAnswer);
    }
}

TEST(SessionClient, AnOpenWithoutItsThreeStringsIsRefused) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    ofxOscMessage m("/nsm/client/open");
    // A string and an int where three strings are needed.
    m.addStringArg("/tmp/x").addIntArg(3);
    manager.send(m);
    std::string answer = answerText(answerTo(manager, "/nsm/client/open", session.frames(host)));
    // 27 is the length of "/error /nsm/client/open -1 " with its trailing space, so some message
    // must follow the code.
    EXPECT_EQ(answer.substr(0, 27), "/error /nsm/client/open -1 ") << answer;
    EXPECT_TRUE(host.opened.empty());
}

TEST(SessionClient, MessagesFromAnotherPortThanTheManagersAreIgnored) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    TempFolder dir;
    ofxOscMessage open("/nsm/client/open");
    open.addStringArg((dir / "Orvane.nEVIL").string()).addStringArg("x").addStringArg("nEVIL");
    std::string error;
    // From the same host, another port: a program that is not the manager.
    osctest::RawSender other(session.client->localPort());
    other.send(ofxOscEncodeMessage(open, false, error));
    other.send(ofxOscEncodeMessage(ofxOscMessage("/nsm/client/save"), false, error));
    other.send(ofxOscEncodeMessage(ofxOscMessage("/nsm/client/hide_optional_gui"), false, error));
    EXPECT_TRUE(manager.during(500ms, session.frames(host)).empty())
        << "the client answered a stranger (or the manager about it)";
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.saved.empty());
    EXPECT_TRUE(host.guiCalls.empty());
    // None of the stranger's three messages had any effect on the client's state either.
    EXPECT_FALSE(session.client->isSessionOpen());
    // The manager itself is still heard.
    manager.open((dir / "Orvane.nGOOD").string());
    EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/open", session.frames(host))),
              "/reply /nsm/client/open OK");
}

TEST(SessionClient, MessagesWaitUntilTheProgramIsReadyToLoadSets) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    TempFolder dir;
    manager.open((dir / "Orvane.nA").string());
    // With ready false the open is held: nothing is answered for 300ms and the host is not called.
    EXPECT_TRUE(manager.during(300ms, session.frames(host, false)).empty());
    EXPECT_TRUE(host.opened.empty());
    // The test sends the open only once, so this answer is to the held message, handled as soon as
    // a poll passes ready true.
    EXPECT_EQ(answerText(answerTo(manager, "/nsm/client/open", session.frames(host, true))),
              "/reply /nsm/client/open OK");
}

TEST(SessionClient, ShowAndHideReachTheWindowAndAreAnswered) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    manager.send(ofxOscMessage("/nsm/client/hide_optional_gui"));
    EXPECT_EQ(answerText(manager.next(5s, session.frames(host))), "/nsm/client/gui_is_hidden");
    manager.send(ofxOscMessage("/nsm/client/show_optional_gui"));
    EXPECT_EQ(answerText(manager.next(5s, session.frames(host))), "/nsm/client/gui_is_shown");
    // Each request reaches showGui once, in the order sent.
    EXPECT_EQ(host.guiCalls, (std::vector<bool>{false, true}));
}

TEST(SessionClient, TellsTheManagerEachChangeOfTheModifiedMarkOnce) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    // Before a session is open there is no mark to tell.
    host.dirty = true;
    // Dirty before any session: 200ms of polls send nothing.
    EXPECT_TRUE(manager.during(200ms, session.frames(host)).empty());
    TempFolder dir;
    manager.open((dir / "Orvane.nA").string());
    ASSERT_TRUE(answerTo(manager, "/nsm/client/open", session.frames(host)));
    std::vector<std::string> told;
    // The mark is told after the open's reply, so answerTo has not dropped it. Polls with an
    // unchanged mark send nothing, so each 300ms window adds at most one address and exactly three
    // accumulate.
    for (const ofxOscMessage& m : manager.during(300ms, session.frames(host)))
        told.push_back(m.getAddress());
    host.dirty = false;
    for (const ofxOscMessage& m : manager.during(300ms, session.frames(host)))
        told.push_back(m.getAddress());
    host.dirty = true;
    for (const ofxOscMessage& m : manager.during(300ms, session.frames(host)))
        told.push_back(m.getAddress());
    EXPECT_EQ(told, (std::vector<std::string>{"/nsm/client/is_dirty", "/nsm/client/is_clean",
                                              "/nsm/client/is_dirty"}));
}

TEST(SessionClient, ARefusalFromTheManagerSilencesTheClient) {
    FakeSessionManager manager;
    Session session(manager);
    ASSERT_TRUE(session.announce);
    RecordingHost host;
    ofxOscMessage refusal("/error");
    // An /error to the announce with code -2 is the manager's refusal; after it even the manager's
    // open gets no answer and the host is never asked.
    refusal.addStringArg("/nsm/server/announce").addIntArg(-2).addStringArg("incompatible API");
    manager.send(refusal);
    TempFolder dir;
    manager.open((dir / "Orvane.nA").string());
    EXPECT_TRUE(manager.during(400ms, session.frames(host)).empty());
    EXPECT_EQ(session.client->state(), SessionClient::State::refused);
    EXPECT_TRUE(host.opened.empty());
}

TEST(SessionClient, SigtermAsksTheProgramToEndOnceAndTheOldHandlerComesBack) {
    // The handler in place before the test is kept to compare with the one in place after the
    // client is gone.
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        FakeSessionManager manager;
        Session session(manager);
        ASSERT_TRUE(session.client);
        // Leaving the block destroys the client, after which the earlier handler must be in place
        // again.
        session.client->catchTermination();
        RecordingHost host;
        // Not ready yet (the start animation plays): the request is heard all
        // the same.
        raise(SIGTERM);
        session.client->poll(host, false);
        // Two polls after one signal, one not ready and one ready, give exactly one quit.
        session.client->poll(host, true);
        EXPECT_EQ(host.quits, 1);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
