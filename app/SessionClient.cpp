/*
 * Implements the session-manager client. fromEnvironment parses NSM_URL, resolves the manager's
 * host and announces from one OSC peer. After that, poll drains the peer each frame, keeps only
 * messages from the manager's address and port, and passes them through handle to open, save and
 * the GUI toggles. The SIGTERM handler and poll share only the file-scope flag, which poll clears
 * before quitting the host. state_ and sessionFile_ decide what poll, save and saveNow may do:
 * refused stops all further message handling, and an empty session file stands for no open
 * session.
 */
#include "SessionClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <system_error>

#include "ofLog.h"

namespace {

const char* const module = "session";

// Besides being the announce's own path, this is matched against the first argument of /reply and
// /error, which is how handle tells answers to the announce from answers to anything else.
constexpr const char* announcePath = "/nsm/server/announce";
constexpr const char* openPath = "/nsm/client/open";
constexpr const char* savePath = "/nsm/client/save";

// Set by the SIGTERM handler, read and cleared by poll().
volatile std::sig_atomic_t terminationRequested = 0;

// C linkage for sigaction; the handler only stores to a sig_atomic_t, which is what a signal
// handler may do.
extern "C" void onTermination(int) {
    terminationRequested = 1;
}

// The host's IPv4 address as dotted text; empty when it does not resolve.
std::string resolve(const std::string& host) {
    // IPv4 datagram addresses only, so the first result's ai_addr is a sockaddr_in and the cast
    // below holds.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // A failed lookup may still have filled found, so it is freed on this path too.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        if (found) freeaddrinfo(found);
        return {};
    }
    // INET_ADDRSTRLEN fits the longest dotted quad and its terminator; if inet_ntop fails, the
    // empty initial text is returned.
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof(text));
    freeaddrinfo(found);
    return text;
}

bool isLoopback(const std::string& dotted) {
    in_addr address{};
    return inet_pton(AF_INET, dotted.c_str(), &address) == 1 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

// An empty string fails, so a URL ending in ":" or ":/" has no port.
bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// OSC symbols are taken as text as well as strings.
bool isString(const ofxOscMessage& message, std::size_t index) {
    ofxOscArgType type = message.getArgType(index);
    return type == OFXOSC_TYPE_STRING || type == OFXOSC_TYPE_SYMBOL;
}

}  // namespace

std::optional<SessionAddress> parseSessionUrl(const std::string& url) {
    const std::string scheme = "osc.udp://";
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    SessionAddress address{rest.substr(0, colon), 0};
    const std::string port = rest.substr(colon + 1);
    // Five digits at most, so that the number cannot overflow.
    if (!allDigits(port) || port.size() > 5) return std::nullopt;
    // stoi cannot overflow on five digits; "0" and "99999" both get this far and are refused by
    // the range check.
    address.port = std::stoi(port);
    if (address.port < 1 || address.port > 65535) return std::nullopt;
    if (address.host.find('/') != std::string::npos) return std::nullopt;
    return address;
}

std::unique_ptr<SessionClient> SessionClient::fromEnvironment(const EnvironmentLookup& environment,
                                                              const std::string& executableName) {
    // NSM_URL unset or empty means no manager, and nothing is logged.
    const char* url = environment("NSM_URL");
    if (!url || !*url) return nullptr;
    std::optional<SessionAddress> address = parseSessionUrl(url);
    if (!address) {
        ofLogError(module) << "NSM_URL \"" << url
                           << "\" is not of the form osc.udp://host:port/; running without a "
                              "session manager";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SessionClient> client(new SessionClient);
    // Only a resolve failure is logged inside start; a failed peer setup or announce send returns
    // null without a message here.
    if (!client->start(*address, executableName)) return nullptr;
    return client;
}

// The handler saved by catchTermination goes back only if installing ours succeeded.
SessionClient::~SessionClient() {
    if (catching_) sigaction(SIGTERM, &previous_, nullptr);
}

bool SessionClient::start(const SessionAddress& address, const std::string& executableName) {
    // The dotted text is kept because fromManager compares each sender's host text against it.
    managerHost_ = resolve(address.host);
    if (managerHost_.empty()) {
        ofLogError(module) << "the session manager's host \"" << address.host
                           << "\" (NSM_URL) cannot be resolved; running without a session manager";
        return false;
    }
    managerPort_ = address.port;
    if (!peer_.setup(0)) return false;
    ofxOscMessage announce(announcePath);
    announce.addStringArg(applicationName)
        .addStringArg(capabilities)
        .addStringArg(executableName)
        .addIntArg(apiMajor)
        .addIntArg(apiMinor)
        .addIntArg(int32_t(getpid()));
    if (!peer_.sendMessage(announce, managerHost_, managerPort_)) return false;
    ofLogNotice(module) << "announced to the session manager at " << managerHost_ << ":"
                        << managerPort_;
    return true;
}

// A second call does nothing, so previous_ keeps the handler from before the first call.
void SessionClient::catchTermination() {
    if (catching_) return;
    terminationRequested = 0;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls interrupted by SIGTERM instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    // If sigaction fails, catching_ stays false, SIGTERM keeps its old handling and the destructor
    // restores nothing.
    catching_ = sigaction(SIGTERM, &action, &previous_) == 0;
}

void SessionClient::poll(SessionHost& host, bool ready) {
    // Checked before the refused and readiness tests, so SIGTERM still quits the host when the
    // client is refused or not ready.
    if (terminationRequested) {
        terminationRequested = 0;
        ofLogNotice(module) << "ending at the session manager's request";
        host.quit();
    }
    if (state_ == State::refused || !ready) return;
    ofxOscMessage message;
    // The state is checked again for each message, so once an /error refuses the client, the
    // messages still queued are left unread.
    while (state_ != State::refused && peer_.getNextMessage(message)) {
        if (fromManager(message))
            handle(message, host);
        else
            ofLogWarning(module) << "ignored \"" << message.getAddress() << "\" from "
                                 << message.getRemoteHost() << ":" << message.getRemotePort()
                                 << ", which is not the session manager";
    }
    // Sent after the messages, so an open in this poll, which resets toldDirty_, is followed at
    // once by a fresh is_dirty or is_clean.
    if (state_ != State::refused) tellDirty(host);
}

bool SessionClient::fromManager(const ofxOscMessage& message) const {
    if (message.getRemotePort() != managerPort_) return false;
    const std::string& host = message.getRemoteHost();
    // The port must match exactly; the host matches by equal text, or by both being loopback.
    return host == managerHost_ || (isLoopback(host) && isLoopback(managerHost_));
}

void SessionClient::handle(const ofxOscMessage& message, SessionHost& host) {
    const std::string& path = message.getAddress();
    const bool aboutAnnounce = message.getArgAsString(0) == announcePath;
    if (path == "/reply" && aboutAnnounce) {
        // Only the first /reply to the announce registers and sends the GUI state; a repeated one
        // is ignored.
        if (state_ == State::announcing) {
            state_ = State::registered;
            ofLogNotice(module) << "registered with " << message.getArgAsString(2) << ": "
                                << message.getArgAsString(1);
            send(host.isGuiShown() ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden");
        }
    } else if (path == "/error" && aboutAnnounce) {
        // An /error about the announce refuses from any state, registered included.
        state_ = State::refused;
        ofLogError(module) << "the session manager refused the program (" << message.getArgAsInt(1)
                           << " " << message.getArgAsString(2)
                           << "); running without a session manager";
    } else if (path == openPath) {
        open(message, host);
    } else if (path == savePath) {
        save(host);
    } else if (path == "/nsm/client/show_optional_gui" || path == "/nsm/client/hide_optional_gui") {
        const bool show = path == "/nsm/client/show_optional_gui";
        host.showGui(show);
        // The requested state is reported without reading isGuiShown back.
        send(show ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden");
    }
    // Anything else ("/nsm/client/session_is_loaded", the answers to what
    // the client tells) needs nothing from the program.
}

void SessionClient::open(const ofxOscMessage& message, SessionHost& host) {
    // All three arguments must be text and the prefix non-empty before anything touches the file
    // system.
    if (!isString(message, 0) || !isString(message, 1) || !isString(message, 2) ||
        message.getArgAsString(0).empty()) {
        fail(openPath, SessionError::general,
             "expected a path prefix, a display name and a client id");
        return;
    }
    // Example: prefix "/s/rig/Orvane" gives file "/s/rig/Orvane.vrk" and folder "/s/rig".
    const std::filesystem::path file = message.getArgAsString(0) + ".vrk";
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (!exists) {
        // The manager makes the session's folder; a prefix that names a
        // folder further down is made here. The file itself is written by
        // the first save.
        const std::filesystem::path folder = file.parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        // The set file is written only at the first save, so the folder's writability is checked
        // now; errno here is the one access set.
        if (!ec && !folder.empty() && access(folder.c_str(), W_OK) != 0)
            ec = std::error_code(errno, std::generic_category());
        if (ec) {
            sessionFile_.clear();
            fail(openPath, SessionError::createFailed,
                 "cannot make the set file " + file.string() + ": " + ec.message());
            return;
        }
    }
    // The host gets the client id before any of this client's fields change, so a failed open
    // leaves the display name and id of the previous session.
    SessionOutcome outcome = host.openSession(file, exists, message.getArgAsString(2));
    if (outcome.error) {
        sessionFile_.clear();
        fail(openPath, *outcome.error, outcome.message);
        return;
    }
    sessionFile_ = file;
    displayName_ = message.getArgAsString(1);
    clientId_ = message.getArgAsString(2);
    ofLogNotice(module) << (exists ? "opened " : "started ") << file.string() << " as "
                        << clientId_;
    reply(openPath, "OK");
    // Unset again, so the next tellDirty reports the new set's mark even if it equals what the
    // previous session was told.
    toldDirty_.reset();
}

void SessionClient::save(SessionHost& host) {
    if (!isSessionOpen()) {
        fail(savePath, SessionError::noSessionOpen, "no session is open");
        return;
    }
    SessionOutcome outcome = host.saveSession(sessionFile_);
    if (outcome.error) {
        fail(savePath, *outcome.error, outcome.message);
        return;
    }
    reply(savePath, "OK");
}

bool SessionClient::saveNow(SessionHost& host) {
    // True even when the host's save fails: that failure is only logged, and the manager gets no
    // /reply or /error since it did not ask.
    if (!isSessionOpen() || state_ == State::refused) return false;
    SessionOutcome outcome = host.saveSession(sessionFile_);
    if (outcome.error) ofLogError(module) << outcome.message;
    tellDirty(host);
    return true;
}

void SessionClient::tellDirty(SessionHost& host) {
    if (!isSessionOpen()) return;
    const bool dirty = host.isDirty();
    // An unset optional never equals a bool, so the first call with an open session always sends.
    if (toldDirty_ == dirty) return;
    toldDirty_ = dirty;
    send(dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean");
}

void SessionClient::reply(const std::string& path, const std::string& text) {
    ofxOscMessage m("/reply");
    m.addStringArg(path).addStringArg(text);
    peer_.sendMessage(m, managerHost_, managerPort_);
}

// The code goes out as its negative protocol number; createFailed, for example, sends -10.
void SessionClient::fail(const std::string& path, SessionError code, const std::string& text) {
    ofLogError(module) << path << ": " << text;
    ofxOscMessage m("/error");
    m.addStringArg(path).addIntArg(int32_t(code)).addStringArg(text);
    peer_.sendMessage(m, managerHost_, managerPort_);
}

void SessionClient::send(const std::string& path) {
    peer_.sendMessage(ofxOscMessage(path), managerHost_, managerPort_);
}
