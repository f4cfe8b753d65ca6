#pragma once
// Helpers of the MIDI tests: a listener that records what arrives and on
// which thread, waiting, and the question whether real ports can be made.

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ofxMidi.h"

namespace miditest {

// The message waitUntilConnected sends: a control change on channel 16,
// controller 127, which the tests use for nothing else.
inline bool isPing(const ofxMidiMessage& m) {
    return m.status == MIDI_CONTROL_CHANGE && m.channel == 16 && m.control == 127;
}

// Records every message but the pings, which it only counts.
class Recorder : public ofxMidiListener {
  public:
    void newMidiMessage(const ofxMidiMessage& message) override {
        if (isPing(message)) {
            ++pings_;
            return;
        }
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
    int pings() const { return pings_; }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.clear();
        threads_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ofxMidiMessage> messages_;
    std::vector<std::thread::id> threads_;
    std::atomic<int> pings_{0};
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

// A device a test plugs in and out: a source and a destination port of
// clients of fixed names, so that it comes back under the same port names.
// Tests that may run at the same time give their devices clients of
// different names.
struct Device {
    std::string keysClient, synthClient;
    std::string source = uniqueName("hot src");
    std::string target = uniqueName("hot dst");
    // As the MIDI system lists them, which is how programs name them.
    std::string in = keysClient + ":" + source;
    std::string out = synthClient + ":" + target;
    std::unique_ptr<ofxMidiOut> keys;
    std::unique_ptr<ofxMidiIn> synth;
    Recorder recorder;

    Device(std::string keysClientName, std::string synthClientName)
        : keysClient(std::move(keysClientName)), synthClient(std::move(synthClientName)) {}
    bool plugIn() {
        keys = std::make_unique<ofxMidiOut>(keysClient);
        synth = std::make_unique<ofxMidiIn>(synthClient);
        synth->addListener(&recorder);
        return keys->openVirtualPort(source) && synth->openVirtualPort(target) &&
               findListed(ofxMidiIn::getInPortList(), source) == in &&
               findListed(ofxMidiOut::getOutPortList(), target) == out;
    }
    // Waits until the ports are no longer listed, so that their clients'
    // names are free again.
    bool unplug() {
        if (synth) synth->removeListener(&recorder);
        keys.reset();
        synth.reset();
        for (int i = 0; i < 100; ++i) {
            if (findListed(ofxMidiIn::getInPortList(), source).empty() &&
                findListed(ofxMidiOut::getOutPortList(), target).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~Device() { unplug(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    bool received(const std::array<int, 3>& cc) const {
        for (const auto& m : recorder.messages())
            if (m.status == MIDI_CONTROL_CHANGE &&
                std::array<int, 3>{m.channel, m.control, m.value} == cc)
                return true;
        return false;
    }
};

// A connection made by opening a port takes effect within a period or two of
// the MIDI system: what is sent before that is lost. Sends pings until one
// arrives; whether one did.
template <class Send>
bool waitUntilConnected(Send sendPing, Recorder& recorder) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int before = recorder.pings();
    while (recorder.pings() == before && std::chrono::steady_clock::now() < end) {
        sendPing();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return recorder.pings() != before;
}
inline bool waitUntilConnected(ofxMidiOut& out, Recorder& recorder) {
    return waitUntilConnected([&] { out.sendControlChange(16, 127, 0); }, recorder);
}

// Under scripts/test.sh (which sets JACK_DEFAULT_SERVER and starts that
// server) the port tests must run; elsewhere they may be skipped.
inline bool portsRequired() {
    return std::getenv("JACK_DEFAULT_SERVER") != nullptr && ofxMidiGetApi() == MIDI_API_JACK;
}

}  // namespace miditest
