#pragma once
// Helpers of the MIDI tests: a listener that records what arrives and on
// which thread, waiting, and the question whether real ports can be made.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofxMidi.h"

namespace miditest {

class Recorder : public ofxMidiListener {
  public:
    void newMidiMessage(const ofxMidiMessage& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(message);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    // Waits until at least n messages have come; all that came.
    std::vector<ofxMidiMessage> waitFor(
        std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return messages_.size() >= n; });
        return messages_;
    }
    std::vector<ofxMidiMessage> messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    std::size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ofxMidiMessage> messages_;
    std::vector<std::thread::id> threads_;
};

// A port name no other test process uses.
inline std::string uniqueName(const std::string& what) {
    static std::atomic<int> counter{0};
    return "orvane " + what + " " + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The listed port whose name holds part, or "".
inline std::string findListed(const std::vector<std::string>& ports, const std::string& part) {
    for (const auto& p : ports)
        if (p.find(part) != std::string::npos) return p;
    return "";
}

// Under scripts/test.sh (which sets JACK_DEFAULT_SERVER and starts that
// server) the port tests must run; elsewhere they may be skipped.
inline bool portsRequired() {
    return std::getenv("JACK_DEFAULT_SERVER") != nullptr && ofxMidiGetApi() == MIDI_API_JACK;
}

}  // namespace miditest
