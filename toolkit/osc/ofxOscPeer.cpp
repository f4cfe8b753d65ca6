/*
 * Runs one non-blocking IPv4 UDP socket that is polled for OSC datagrams and that sends from the
 * same bound port. setup() opens and binds the socket and sizes buffer_ for the largest datagram.
 * getNextMessage() fills the arrived_ queue from the socket only when the queue is empty, and
 * hands out one message per call. sendMessage() resolves the host, encodes the message and sends
 * it. close() resets the state and drops queued messages, and the destructor calls it.
 */
#include "ofxOscPeer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "ofLog.h"
#include "ofxOscPacket.h"
#include "ofxOscUdpAddress.h"

namespace {

const char* const module = "ofxOscPeer";

// The largest UDP payload over IPv4.
constexpr std::size_t datagramLimit = 65507;

}  // namespace

ofxOscPeer::~ofxOscPeer() {
    close();
}

bool ofxOscPeer::setup(int port) {
    // close() runs first, so a failed setup leaves the peer closed rather than still on its
    // earlier socket.
    close();
    if (port < 0 || port > 65535) {
        ofLogError(module) << "cannot bind UDP port " << port << ": not a port number up to 65535";
        return false;
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        ofLogError(module) << "no socket: " << std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The uint16_t conversion is exact because the range was checked above; port 0 asks bind to
    // choose a port.
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ofLogError(module) << "cannot bind UDP port " << port << ": " << std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // getsockname reports the port bind actually used, so getPort gives the real number even after
    // setup(0).
    port_ = ntohs(address.sin_port);
    buffer_.resize(datagramLimit);
    return true;
}

void ofxOscPeer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
    arrived_.clear();
}

bool ofxOscPeer::getNextMessage(ofxOscMessage& message) {
    // The socket is read only when nothing is queued, and the loop stops at the first datagram
    // that yields messages; later datagrams wait in the socket buffer for later calls.
    if (arrived_.empty() && fd_ >= 0) {
        // One datagram at a time: a datagram that is only malformed gives
        // no message, so read on until one gives some or none is left.
        while (arrived_.empty()) {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            ssize_t size = recvfrom(fd_, buffer_.data(), buffer_.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0) {
                if (errno == EINTR) continue;
                // EAGAIN: nothing more has arrived. A refused earlier send
                // shows here too (ECONNREFUSED) and is no message.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED) break;
                ofLogError(module)
                    << "receiving on UDP port " << port_ << " failed: " << std::strerror(errno);
                // Any other error is logged and ends this read; the next call tries the socket
                // again.
                break;
            }
            std::vector<ofxOscMessage> messages;
            std::string error;
            // size is the length recvfrom returned, at most buffer_.size().
            if (!ofxOscDecodePacket(buffer_.data(), std::size_t(size), messages, error)) {
                ++malformed_;
                ofLogWarning(module)
                    << "dropped a malformed datagram on UDP port " << port_ << " (" << error << ")";
                continue;
            }
            char host[INET_ADDRSTRLEN] = "";
            // The sender's address is formatted once per datagram and stamped on each of its
            // messages, together with the port.
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof(host));
            for (ofxOscMessage& m : messages) {
                m.setRemoteEndpoint(host, ntohs(from.sin_port));
                arrived_.push_back(std::move(m));
            }
        }
    }
    if (arrived_.empty()) return false;
    message = std::move(arrived_.front());
    arrived_.pop_front();
    return true;
}

bool ofxOscPeer::sendMessage(const ofxOscMessage& message, const std::string& host, int port,
                             bool wrapInBundle) {
    if (fd_ < 0) return false;
    sockaddr_in address{};
    // The host is resolved before encoding, so a host that does not resolve fails without building
    // the datagram.
    if (!ofxOscResolveUdpAddress(host, port, module, address)) return false;

    std::string error;
    std::vector<char> datagram = ofxOscEncodeMessage(message, wrapInBundle, error);
    if (datagram.empty()) {
        ofLogError(module) << "cannot write message \"" << message.getAddress() << "\": " << error;
        return false;
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE, and a send interrupted by a
        // signal (EINTR) is retried.
        sent = sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                      reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        ofLogError(module) << "send to " << host << ":" << port
                           << " failed: " << std::strerror(errno);
        return false;
    }
    return true;
}
