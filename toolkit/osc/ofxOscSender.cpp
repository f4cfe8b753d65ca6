/*
 * Implements ofxOscSender through an Impl that owns the socket, the target host and port, and the
 * state that throttles repeated failure logs. setup() resolves the address through
 * ofxOscResolveUdpAddress, then opens and connects a UDP socket. sendMessage() encodes each
 * message with ofxOscEncodeMessage and writes it as one datagram, passing any failure to fail().
 * The public methods check impl_ first, so a moved-from sender acts as inert until setup() gives
 * it a new Impl.
 */
#include "ofxOscSender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "ofLog.h"
#include "ofxOscPacket.h"
#include "ofxOscUdpAddress.h"

namespace {
const char* const module = "ofxOscSender";
}

class ofxOscSender::Impl {
  public:
    ~Impl() { shutdown(); }

    bool setup(const std::string& host, int port) {
        // The old socket is closed first, so a failed setup leaves the sender inert rather than
        // sending to the old target; host_ and port_ are set before any check, so the getters and
        // logs name the last target tried.
        shutdown();
        host_ = host;
        port_ = port;
        sockaddr_in address{};
        if (!ofxOscResolveUdpAddress(host, port, module, address)) return false;

        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            ofLogError(module) << "cannot send to " << host << ":" << port << ": no socket ("
                               << std::strerror(errno) << ")";
            return false;
        }
        int broadcast = 1;  // x.x.x.255 addresses work as elsewhere
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof(broadcast));
        // Connecting the UDP socket fixes its destination, so send() needs no address and an
        // earlier refused datagram shows up as an error on a later send.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ofLogError(module) << "cannot send to " << host << ":" << port << ": "
                               << std::strerror(errno);
            close(fd);
            return false;
        }
        fd_ = fd;
        lastError_.clear();
        // A new target clears the throttle, so its first failure is always logged.
        suppressed_ = 0;
        return true;
    }

    void shutdown() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    bool send(const ofxOscMessage& message, bool wrapInBundle) {
        if (fd_ < 0) return false;
        std::string error;
        std::vector<char> datagram = ofxOscEncodeMessage(message, wrapInBundle, error);
        if (datagram.empty())
            return fail("cannot write message \"" + message.getAddress() + "\": " + error);
        ssize_t sent;
        do {
            // Retried only when a signal interrupted the call.
            sent = ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) return fail(std::strerror(errno));
        return true;
    }

    // A failure is logged when it differs from the last one logged, or when
    // that was ten seconds ago, with the count of those left out meanwhile.
    bool fail(const std::string& why) {
        auto now = std::chrono::steady_clock::now();
        // For example, "Connection refused" on every frame at 60 fps is logged once, the next ~600
        // are counted, and the first after ten seconds is logged with that count.
        if (why != lastError_ || now - lastLogged_ > std::chrono::seconds(10)) {
            ofLogError log(module);
            log << "send to " << host_ << ":" << port_ << " failed: " << why;
            if (suppressed_ > 0) log << " (" << suppressed_ << " more failures not logged)";
            lastError_ = why;
            lastLogged_ = now;
            suppressed_ = 0;
        } else {
            ++suppressed_;
        }
        return false;
    }

    std::string host_;
    int port_ = 0;
    int fd_ = -1;
    std::string lastError_;
    std::chrono::steady_clock::time_point lastLogged_;
    unsigned suppressed_ = 0;
};

ofxOscSender::ofxOscSender() : impl_(std::make_unique<Impl>()) {}
ofxOscSender::~ofxOscSender() = default;
ofxOscSender::ofxOscSender(ofxOscSender&&) noexcept = default;
ofxOscSender& ofxOscSender::operator=(ofxOscSender&&) noexcept = default;

bool ofxOscSender::setup(const std::string& host, int port) {
    // A moved-from sender has no Impl; setup() makes it usable again.
    if (!impl_) impl_ = std::make_unique<Impl>();
    return impl_->setup(host, port);
}

void ofxOscSender::shutdown() {
    if (impl_) impl_->shutdown();
}

bool ofxOscSender::isReady() const {
    return impl_ && impl_->fd_ >= 0;
}

const std::string& ofxOscSender::getHost() const {
    static const std::string none;
    return impl_ ? impl_->host_ : none;
}

int ofxOscSender::getPort() const {
    return impl_ ? impl_->port_ : 0;
}

bool ofxOscSender::sendMessage(const ofxOscMessage& message, bool wrapInBundle) {
    return impl_ && impl_->send(message, wrapInBundle);
}
