#pragma once
// Receives OSC over UDP on one port of every interface. setup() binds the
// port and starts a listening thread of its own, which unpacks each datagram
// (bundles into their messages, in order) and queues the messages behind a
// lock; the main thread polls with hasWaitingMessages() and takes them with
// getNextMessage(), oldest first.
//
// Bounds: the queue holds at most queueLimit (4096) messages and at most
// queueByteLimit (8 MiB) of their estimated size in memory, whichever is
// reached first; when a new datagram's messages do not fit, the oldest
// waiting messages are dropped (and counted). A datagram is read into a
// buffer of about 4 KiB (oscpack's), so longer datagrams arrive cut short and
// are dropped as malformed. Malformed datagrams are dropped and counted; the
// thread goes on with the next one. Bundle time tags are ignored: every
// message is queued at once.
//
// A port that cannot be bound (in use, 0, beyond 65535) is logged; the
// receiver then stays inert (nothing waits, ever). Destroying the receiver,
// or stop(), ends the thread promptly, also in the middle of a flood.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ofxOscMessage.h"

class ofxOscReceiver {
  public:
    static constexpr std::size_t queueLimit = 4096;
    static constexpr std::size_t queueByteLimit = 8 * 1024 * 1024;

    ofxOscReceiver();
    ~ofxOscReceiver();
    ofxOscReceiver(ofxOscReceiver&&) noexcept;
    ofxOscReceiver& operator=(ofxOscReceiver&&) noexcept;
    ofxOscReceiver(const ofxOscReceiver&) = delete;
    ofxOscReceiver& operator=(const ofxOscReceiver&) = delete;

    // Stops any earlier listening, drops what waits, then binds the port and
    // starts listening. False (logged) when the port cannot be bound.
    bool setup(int port);
    // Stops listening and closes the port; waiting messages stay to be taken.
    void stop();
    bool isListening() const;
    // The port given to the last successful setup(); 0 when there was none.
    int getPort() const;

    // Any thread: queues the messages of one OSC datagram as if it had come
    // in on the port from host and port, under the same bounds and counts
    // (for messages that reach the receiver another way than UDP). Also
    // while not listening.
    void post(const char* data, std::size_t size, const std::string& host = "", int port = 0);

    bool hasWaitingMessages() const;
    // Moves the oldest waiting message into message; false when none waits.
    bool getNextMessage(ofxOscMessage& message);
    std::size_t getNumWaitingMessages() const;

    // Since the last setup(): messages queued, messages dropped because the
    // queue was full, datagrams dropped as malformed.
    uint64_t getReceivedCount() const;
    uint64_t getDroppedCount() const;
    uint64_t getMalformedCount() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
