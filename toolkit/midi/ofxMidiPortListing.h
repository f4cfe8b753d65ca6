#pragma once
// The names of the MIDI input and output ports, read on a thread of its own:
// asking the MIDI system opens and closes a client for each list, which
// takes a good part of a second with JACK, so a program can start the
// listing early and take the lists when it first needs them.
//
// The lists are those ofxMidiIn::getInPortList and ofxMidiOut::getOutPortList
// give; with JACK they are read through one client (of the input client's
// name) instead of four.
//
// With JACK the lists are handed over before the temporary client closes,
// which waits for the server: nothing of the program waits for the close but
// the destructor, and that only for a moment (closeWaitLimit) before it
// leaves the listing thread to itself, should a close never return. MIDI
// calls on other threads meanwhile wait for it (ofxMidiBackend::jackLock).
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

    // How long the destructor waits for listing threads still closing.
    static constexpr std::chrono::milliseconds closeWaitLimit{2000};

    ofxMidiPortListing();
    // Waits for listing threads still running, up to closeWaitLimit.
    ~ofxMidiPortListing();
    ofxMidiPortListing(const ofxMidiPortListing&) = delete;
    ofxMidiPortListing& operator=(const ofxMidiPortListing&) = delete;

    // Starts reading both lists through temporary clients of these names;
    // the lists of a listing not taken yet are dropped.
    void start(const std::string& inClientName, const std::string& outClientName);
    // Whether start was called and its lists were not taken yet.
    bool pending() const { return lists_.valid(); }
    // Whether the lists can be taken without waiting.
    bool ready() const;
    // The lists, waiting for them if need be; empty lists when nothing was
    // started or they were taken already.
    Lists take();

  private:
    // The count of listing threads not finished, shared with them so that
    // one left running past the destructor still has it.
    struct Threads {
        std::mutex mutex;
        std::condition_variable finished;
        int running = 0;
    };

    std::shared_ptr<Threads> threads_;
    // Whether the last JACK listing found no server: read again and again
    // while none runs, the lists log that once, not each time.
    std::shared_ptr<std::atomic<bool>> noServerLogged_;
    std::future<Lists> lists_;
};
