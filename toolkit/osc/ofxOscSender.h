#pragma once
// Sends OSC over UDP (IPv4) to one host and port. The datagrams are written
// by oscpack; the socket is our own so that send failures can be logged.
//
// A host that cannot be resolved, or a port beyond 1 to 65535, is logged at
// setup() and the sender stays inert: it sends nothing until set up again.
// A failing send is logged; the same failure again is logged only every ten
// seconds (with the count of those left out), so that a receiver that is not
// running yet does not flood the log at the frame rate. A send over UDP that
// succeeds tells only that the datagram left: a closed port on the
// receiving host shows as "Connection refused" on a later send.

#include <memory>
#include <string>

#include "ofxOscMessage.h"

class ofxOscSender {
  public:
    ofxOscSender();
    ~ofxOscSender();
    ofxOscSender(ofxOscSender&&) noexcept;
    ofxOscSender& operator=(ofxOscSender&&) noexcept;
    ofxOscSender(const ofxOscSender&) = delete;
    ofxOscSender& operator=(const ofxOscSender&) = delete;

    // Shuts down any earlier socket, resolves host (a name or a dotted
    // address) and opens a socket towards host:port. False (logged) when the
    // host cannot be resolved or the socket cannot be made.
    bool setup(const std::string& host, int port);
    // Closes the socket; the sender is inert until set up again.
    void shutdown();
    bool isReady() const;
    const std::string& getHost() const;
    int getPort() const;

    // Sends the message, by default wrapped in a bundle of its own (immediate
    // time tag). False when the sender is inert, the message cannot be written
    // (for example an empty address) or the send failed; all but the first
    // are logged.
    bool sendMessage(const ofxOscMessage& message, bool wrapInBundle = true);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
