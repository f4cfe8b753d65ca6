#pragma once
// An OSCQuery server on one TCP port: HTTP requests for the namespace of an
// OscQueryTree (the JSON tree of a path, an attribute, "?HOST_INFO"), and
// WebSocket clients on the same port that LISTEN to (and IGNORE) paths and
// get each listened value as a binary OSC message when it changes, PATH_ADDED
// and PATH_REMOVED when addresses come and go. OSC datagrams a client sends
// as binary frames, and a request's "?VALUE=0.5", go to deliver, which hands
// them on to the frame loop as the OSC input would.
//
// Threads: everything runs on the server's own thread, started by the
// constructor and joined by the destructor; it looks at the tree for changes
// every 10 ms. deliver is called on that thread. The frame loop never waits
// on the server: it only writes the tree.
//
// Bounds, so that no client makes the server hold without end: at most
// maxClients WebSocket clients (more are refused at the handshake), each
// LISTENing to at most maxListens paths of the namespace (more, and paths
// the namespace does not hold, are ignored), messages and
// request bodies of at most maxMessageBytes, and at most maxBacklogBytes
// waiting to go out to a client (a client that reads too slowly misses
// updates until it catches up). A connection that does not finish its
// request or handshake within five seconds is closed.
//
// A port that cannot be bound is logged; the server then serves nothing
// (isListening false).

#include <cstddef>
#include <functional>
#include <memory>

#include "OscQueryTree.h"

class OscQueryServer {
  public:
    static constexpr std::size_t maxClients = 64;
    static constexpr std::size_t maxListens = 4096;
    static constexpr std::size_t maxMessageBytes = 64 * 1024;
    static constexpr std::size_t maxBacklogBytes = 1024 * 1024;

    using Deliver = std::function<void(const char* data, std::size_t size)>;

    OscQueryServer(std::shared_ptr<const OscQueryTree> tree, OscQueryHost host, int httpPort,
                   Deliver deliver);
    ~OscQueryServer();
    OscQueryServer(const OscQueryServer&) = delete;
    OscQueryServer& operator=(const OscQueryServer&) = delete;

    bool isListening() const;
    int getPort() const;
    // The WebSocket clients connected now; any thread.
    std::size_t clientCount() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
