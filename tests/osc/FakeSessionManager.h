#pragma once
// A session manager's double for the tests of the session client: one UDP
// socket on loopback that takes the client's messages and sends the
// manager's from that same port, as a manager does. Messages are written
// and read with the toolkit's packet functions, which the OSC tests check
// against liblo's tools.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ofxOscMessage.h"
#include "ofxOscPacket.h"

class FakeSessionManager {
  public:
    FakeSessionManager() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~FakeSessionManager() { close(fd_); }
    FakeSessionManager(const FakeSessionManager&) = delete;
    FakeSessionManager& operator=(const FakeSessionManager&) = delete;

    int port() const { return port_; }
    std::string url() const { return "osc.udp://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Where the last message came from: the client, once it announced.
    int clientPort() const { return clientPort_; }

    // The next message, waiting at most timeout; step runs between short
    // waits (an in-process client's frames). Nothing when none came.
    std::optional<ofxOscMessage> next(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                      const std::function<void()>& step = {}) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (!pending_.empty()) {
                ofxOscMessage m = pending_.front();
                pending_.erase(pending_.begin());
                return m;
            }
            if (step) step();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) read();
            if (pending_.empty() && std::chrono::steady_clock::now() > end) return std::nullopt;
        }
    }
    // The next message of that address, the ones before it dropped.
    std::optional<ofxOscMessage> nextOf(
        const std::string& address, std::chrono::milliseconds timeout = std::chrono::seconds(10),
        const std::function<void()>& step = {}) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            std::optional<ofxOscMessage> m = next(left, step);
            if (!m || m->getAddress() == address) return m;
        }
    }
    // Everything that arrives within the time, step running meanwhile.
    std::vector<ofxOscMessage> during(std::chrono::milliseconds time,
                                      const std::function<void()>& step = {}) {
        std::vector<ofxOscMessage> all;
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            if (std::optional<ofxOscMessage> m = next(std::chrono::milliseconds(1), step))
                all.push_back(*m);
        }
        return all;
    }

    // Sends to the client from the manager's port.
    bool send(const ofxOscMessage& message) { return sendTo(message, clientPort_); }
    bool sendTo(const ofxOscMessage& message, int port) {
        std::string error;
        std::vector<char> datagram = ofxOscEncodeMessage(message, false, error);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(port));
        return sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof(to)) == ssize_t(datagram.size());
    }
    // The manager's answer to an announce, and its requests.
    bool acceptAnnounce() {
        ofxOscMessage m("/reply");
        m.addStringArg("/nsm/server/announce")
            .addStringArg("Howdy, what took you so long?")
            .addStringArg("Fake Session Manager")
            .addStringArg(":server-control:broadcast:optional-gui:");
        return send(m);
    }
    bool open(const std::string& prefix, const std::string& displayName = "Test Session",
              const std::string& clientId = "nTEST") {
        ofxOscMessage m("/nsm/client/open");
        m.addStringArg(prefix).addStringArg(displayName).addStringArg(clientId);
        return send(m);
    }
    bool save() { return send(ofxOscMessage("/nsm/client/save")); }

  private:
    void read() {
        char buffer[65536];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        ssize_t n = recvfrom(fd_, buffer, sizeof(buffer), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) return;
        clientPort_ = ntohs(from.sin_port);
        std::vector<ofxOscMessage> messages;
        std::string error;
        if (ofxOscDecodePacket(buffer, std::size_t(n), messages, error))
            pending_.insert(pending_.end(), messages.begin(), messages.end());
    }

    int fd_;
    int port_ = 0;
    int clientPort_ = 0;
    std::vector<ofxOscMessage> pending_;
};
