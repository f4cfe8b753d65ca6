#pragma once
// Helpers of the OSC tests: free UDP ports, raw datagrams, waiting for a
// condition, the process's memory and child processes (liblo's tools).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ofxOscReceiver.h"

extern char** environ;

namespace osctest {

// A UDP port nobody had bound a moment ago.
inline int freeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Sets the receiver up on a free port (another process may take the port in
// between, so a few tries); the port, or 0.
inline int listenOnFreePort(ofxOscReceiver& receiver) {
    for (int i = 0; i < 10; ++i) {
        int port = freeUdpPort();
        if (receiver.setup(port)) return port;
    }
    return 0;
}

// Sends datagrams to 127.0.0.1:port from a socket of its own.
class RawSender {
  public:
    explicit RawSender(int port) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to_.sin_port = htons(uint16_t(port));
    }
    ~RawSender() { close(fd_); }
    RawSender(const RawSender&) = delete;
    RawSender& operator=(const RawSender&) = delete;

    bool send(const void* data, std::size_t size) {
        return sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof(to_)) ==
               ssize_t(size);
    }
    bool send(const std::vector<char>& data) { return send(data.data(), data.size()); }
    bool send(const std::string& data) { return send(data.data(), data.size()); }

  private:
    int fd_;
    sockaddr_in to_{};
};

// Polls until the condition holds or the time is up; whether it held.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Holds a sender back while more than ahead of its datagrams are not yet
// through the receiver's thread, so that the socket's buffer in the kernel
// never overflows, however slow the thread (a sanitizer build, a loaded
// machine). Gives up waiting after a second.
inline void keepUp(const ofxOscReceiver& receiver, uint64_t sent, uint64_t ahead = 128) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (sent > receiver.getReceivedCount() + receiver.getMalformedCount() + ahead &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Takes every waiting message.
inline std::vector<ofxOscMessage> drain(ofxOscReceiver& receiver) {
    std::vector<ofxOscMessage> all;
    ofxOscMessage m;
    while (receiver.getNextMessage(m))
        all.push_back(m);
    return all;
}

// Waits until at least n messages wait, then takes them all.
inline std::vector<ofxOscMessage> receive(
    ofxOscReceiver& receiver, std::size_t n,
    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::vector<ofxOscMessage> all;
    waitFor(
        [&] {
            ofxOscMessage m;
            while (receiver.getNextMessage(m))
                all.push_back(m);
            return all.size() >= n;
        },
        timeout);
    return all;
}

// The process's resident memory now, in bytes (VmRSS).
inline std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// A child process started from an argument vector (no shell), its standard
// output readable through a pipe; killed and reaped when the object goes.
class Subprocess {
  public:
    explicit Subprocess(const std::vector<std::string>& argv, bool captureOutput = false) {
        int out[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (captureOutput && pipe2(out, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (out[1] >= 0) close(out[1]);
        out_ = out[0];
    }
    ~Subprocess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for the child to end; its exit status, or -1.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the child has printed so far, waiting at most timeout for more.
    const std::string& readOutput(std::chrono::milliseconds timeout) {
        if (out_ < 0) return output_;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, int(timeout.count())) > 0) {
            char buffer[4096];
            ssize_t n = read(out_, buffer, sizeof(buffer));
            if (n > 0) output_.append(buffer, std::size_t(n));
        }
        return output_;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int out_ = -1;
    std::string output_;
};

// Runs a program to its end; its exit status.
inline int run(const std::vector<std::string>& argv) {
    Subprocess p(argv);
    return p.wait();
}

}  // namespace osctest
