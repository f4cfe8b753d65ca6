#pragma once
// A peer of the OSCQuery server for tests: plain HTTP requests over a TCP
// socket of its own, and a WebSocket client (websocketpp's, independent of
// the server's code) that sends LISTEN and IGNORE and OSC datagrams and
// collects what the server sends. Its own library, built as C++17 as the
// WebSocket library needs.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct HttpResponse {
    int status = 0;  // 0 when there was no answer
    std::string body;
};

// One request, "GET /interpolate/1?VALUE HTTP/1.1", to 127.0.0.1:port.
HttpResponse httpRequest(int port, const std::string& method, const std::string& target);

class WebSocketPeer {
  public:
    struct Frame {
        bool binary = false;
        std::string payload;
    };

    WebSocketPeer();
    ~WebSocketPeer();
    // False when the server refused or did not answer within the time.
    bool connect(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void sendText(const std::string& text);
    void sendBinary(const std::vector<char>& data);
    // The frames received so far, taken; waits up to the timeout for at
    // least one.
    std::vector<Frame> take(std::chrono::milliseconds timeout);
    bool isOpen() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
