#pragma once
// One UDP socket (IPv4) that both receives and sends OSC, for a protocol
// whose other end answers to the address a message came from: what is sent
// leaves from the port that receives. It has no thread of its own: the
// owner takes what has arrived with getNextMessage(), which reads the socket
// without waiting, on the one thread that owns the peer (the application's
// main thread, once per frame). Datagrams wait in the system's socket
// buffer until then.
//
// A datagram is read whole up to 64 KiB (the most UDP carries); malformed
// ones are dropped and counted. The messages of one datagram (a bundle) are
// handed out in order, each with the sender's address and port.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ofxOscMessage.h"

class ofxOscPeer {
  public:
    ofxOscPeer() = default;
    ~ofxOscPeer();
    ofxOscPeer(const ofxOscPeer&) = delete;
    ofxOscPeer& operator=(const ofxOscPeer&) = delete;

    // Closes any earlier socket and binds port on every interface; 0 lets
    // the system pick a free one. False (logged) when it cannot be bound.
    bool setup(int port = 0);
    void close();
    bool isReady() const { return fd_ >= 0; }
    // The bound port; 0 when not set up.
    int getPort() const { return port_; }

    // Moves the oldest message that has arrived into message; false when
    // none has.
    bool getNextMessage(ofxOscMessage& message);
    // Sends the message from the bound port to host (a dotted address or a
    // name) and port, bare or wrapped in a bundle of its own. False (logged)
    // when the peer is not set up, the host does not resolve, the message
    // cannot be written or the send failed.
    bool sendMessage(const ofxOscMessage& message, const std::string& host, int port,
                     bool wrapInBundle = false);

    uint64_t getMalformedCount() const { return malformed_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::deque<ofxOscMessage> arrived_;
    std::vector<char> buffer_;  // one datagram, read whole
    uint64_t malformed_ = 0;
};
