#pragma once
// The program as one client of a session manager, which saves and recalls a
// rig of many programs together. A manager that starts the program names
// itself in the environment variable NSM_URL ("osc.udp://host:port/"); the
// client then speaks the manager's protocol (API 1.1.2) over OSC/UDP, from
// one port of its own that both sends and receives (the manager answers to
// the address a message came from):
//
//   client -> manager  /nsm/server/announce "Orvane" ":switch:dirty:optional-gui:"
//                      <executable name> 1 1 <process id>        (at start)
//   manager -> client  /reply "/nsm/server/announce" <message> <manager> <capabilities>
//   client -> manager  /nsm/client/gui_is_shown (or _hidden)    (after that reply)
//   manager -> client  /nsm/client/open <path prefix> <display name> <client id>
//   client -> manager  /reply "/nsm/client/open" "OK"  or  /error "/nsm/client/open" <code> <why>
//   manager -> client  /nsm/client/save
//   client -> manager  /reply "/nsm/client/save" "OK"  or  /error "/nsm/client/save" <code> <why>
//   manager -> client  /nsm/client/show_optional_gui, /nsm/client/hide_optional_gui
//   client -> manager  /nsm/client/gui_is_shown, /nsm/client/gui_is_hidden
//   client -> manager  /nsm/client/is_dirty, /nsm/client/is_clean (when the mark changes)
//   SIGTERM            the program ends as when its window is closed, without a dialog
//
// The set of a session is the one file "<path prefix>.vrk": the manager
// makes the prefix from the session's folder and the client id, so the file
// sits in the session's folder beside the other clients' files. An open of a
// prefix whose file exists loads it; otherwise the set starts empty and the
// first save writes the file. Files a set refers to (a corpus's sound files,
// a Draw page's images) stay where they are and are not copied into the
// session. An open may come again for another session (":switch:"); it
// replaces the set as a load does.
//
// Messages whose sender is not the manager (another address, or another
// port of the same host) are ignored, and replies go only to the manager.
// Loopback addresses count as one: a manager that names its host by a name
// that resolves to 127.0.1.1 still answers from 127.0.0.1.
//
// States: announcing (the announce sent, no answer yet; open and save are
// served already) -> registered (the manager answered "/reply") or refused
// (it answered "/error": logged, and the client goes quiet for good, the
// program running on unmanaged). A session is open once an open succeeded;
// a failed open closes it, so that a save never writes over a set file that
// did not load.
//
// Everything here runs on the main thread, save the SIGTERM handler, which
// only sets a flag that poll() reads.

#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "UserFolders.h"
#include "ofxOscPeer.h"

// The protocol's error codes.
enum class SessionError : int {
    general = -1,
    incompatibleApi = -2,
    blacklisted = -3,
    launchFailed = -4,
    noSuchFile = -5,
    noSessionOpen = -6,
    unsavedChanges = -7,
    notNow = -8,
    badProject = -9,
    createFailed = -10,
};

// What the program made of an open or a save: nothing set means it went
// well.
struct SessionOutcome {
    std::optional<SessionError> error;
    std::string message;  // why, when it failed
};

// The program's side of a session, which the client calls from poll().
class SessionHost {
  public:
    virtual ~SessionHost() = default;
    // Opens the set file, or (exists false) starts an empty set to be saved
    // there. clientId: the manager's name for this client, which the
    // program's JACK clients take from then on.
    virtual SessionOutcome openSession(const std::filesystem::path& file, bool exists,
                                       const std::string& clientId) = 0;
    virtual SessionOutcome saveSession(const std::filesystem::path& file) = 0;
    virtual void showGui(bool shown) = 0;
    virtual bool isGuiShown() = 0;
    // The set may differ from the file last opened or saved.
    virtual bool isDirty() = 0;
    // Ends the program as closing its window does.
    virtual void quit() = 0;
};

// Where the manager listens.
struct SessionAddress {
    std::string host;  // as NSM_URL gives it
    int port = 0;
};

// "osc.udp://host:port/" (the last "/" may be missing); nothing for any
// other form, a port that is not 1 to 65535, or an empty host.
std::optional<SessionAddress> parseSessionUrl(const std::string& url);

class SessionClient {
  public:
    static constexpr const char* applicationName = "Orvane";
    static constexpr const char* capabilities = ":switch:dirty:optional-gui:";
    static constexpr int apiMajor = 1;
    static constexpr int apiMinor = 1;

    enum class State { announcing, registered, refused };

    // A client when NSM_URL is set and names a manager whose host resolves;
    // null without NSM_URL (silently) or with a bad one (logged). The
    // client has announced itself when it is returned. executableName: what
    // the manager starts the program by.
    static std::unique_ptr<SessionClient> fromEnvironment(const EnvironmentLookup& environment,
                                                          const std::string& executableName);

    ~SessionClient();
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    // From then on SIGTERM asks poll() to end the program. The handler is
    // the process's; the previous one comes back when the client goes.
    void catchTermination();

    // Once per frame. Takes the manager's messages and answers them when
    // ready (the program can load sets: its port lists are read), else
    // leaves them waiting; tells the manager when the modified mark
    // changed; and quits the host once SIGTERM came.
    void poll(SessionHost& host, bool ready);

    // Saves the open session's set as a save from the manager does, and
    // tells the manager that the set is clean (the menu's "Save" under a
    // session). False when no session is open.
    bool saveNow(SessionHost& host);

    State state() const { return state_; }
    bool isSessionOpen() const { return !sessionFile_.empty(); }
    const std::filesystem::path& sessionFile() const { return sessionFile_; }
    const std::string& clientId() const { return clientId_; }
    const std::string& displayName() const { return displayName_; }
    // The port the client sends from and listens on.
    int localPort() const { return peer_.getPort(); }

  private:
    SessionClient() = default;
    bool start(const SessionAddress& address, const std::string& executableName);
    bool fromManager(const ofxOscMessage& message) const;
    void handle(const ofxOscMessage& message, SessionHost& host);
    void open(const ofxOscMessage& message, SessionHost& host);
    void save(SessionHost& host);
    void reply(const std::string& path, const std::string& text);
    void fail(const std::string& path, SessionError code, const std::string& text);
    void send(const std::string& path);
    void tellDirty(SessionHost& host);

    ofxOscPeer peer_;
    std::string managerHost_;  // the resolved, dotted address
    int managerPort_ = 0;
    State state_ = State::announcing;
    std::filesystem::path sessionFile_;
    std::string clientId_;
    std::string displayName_;
    // What the manager was last told of the modified mark; unset before.
    std::optional<bool> toldDirty_;
    bool catching_ = false;
    struct sigaction previous_ {};
};
