#pragma once
// The names of the MIDI input and output ports, read on a thread of its own:
// asking the MIDI system can take a good part of a second with JACK, so a
// program can start the listing early and take the lists when it first
// needs them, and read them again now and then without waiting.
//
// The lists are those ofxMidiIn::getInPortList and ofxMidiOut::getOutPortList
// give; with JACK they are read through one client (of the input client's
// name), opened at the first listing and kept open until the listing is
// destroyed, so that reading them again every few seconds neither opens
// nor closes a client.
//
// One thread per listing, started by the first start, serves the requests
// in turn. The destructor asks it to close its client and end, and waits for
// that only for a moment (closeWaitLimit) before it leaves the thread to
// itself, should a close never return. MIDI calls on other threads wait for
// its opening and closing (ofxMidiBackend::jackLock).
//
// Main thread: start, ready and take; the listing thread only reads the
// lists.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ofxMidiPortListing {
  public:
    struct Lists {
        std::vector<std::string> in;
        std::vector<std::string> out;
    };

    // How long the destructor waits for the listing thread to close its
    // client and end.
    static constexpr std::chrono::milliseconds closeWaitLimit{2000};

    ofxMidiPortListing();
    // Waits for the listing thread to end, up to closeWaitLimit.
    ~ofxMidiPortListing();
    ofxMidiPortListing(const ofxMidiPortListing&) = delete;
    ofxMidiPortListing& operator=(const ofxMidiPortListing&) = delete;

    // Starts reading both lists through clients of these names (with JACK,
    // the listing's one client, of the input client's name); the lists of a
    // listing not taken yet are dropped.
    void start(const std::string& inClientName, const std::string& outClientName);
    // Whether start was called and its lists were not taken yet.
    bool pending() const { return lists_.valid(); }
    // Whether the lists can be taken without waiting.
    bool ready() const;
    // How long take waits for the lists before it gives up on them.
    static constexpr std::chrono::milliseconds takeWaitLimit{10000};

    // The lists, waiting for them if need be (up to takeWaitLimit, then
    // empty, logged); empty lists when nothing was started or they were
    // taken already.
    Lists take();

  private:
    // What the main thread and the listing thread share; the thread holds it
    // too, so that one left running past the destructor still has it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;      // a request, or the end
        std::condition_variable finished;  // the thread has ended
        bool requested = false;
        bool ending = false;
        bool ended = false;
        std::string inClientName, outClientName;
        std::promise<Lists> promise;
    };
    static void serve(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    bool started_ = false;
    std::future<Lists> lists_;
};
