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
// Main thread: start, ready and take; the listing thread only reads the
// lists.

#include <future>
#include <string>
#include <vector>

class ofxMidiPortListing {
  public:
    struct Lists {
        std::vector<std::string> in;
        std::vector<std::string> out;
    };

    ofxMidiPortListing() = default;
    // Waits for a listing still running.
    ~ofxMidiPortListing();
    ofxMidiPortListing(const ofxMidiPortListing&) = delete;
    ofxMidiPortListing& operator=(const ofxMidiPortListing&) = delete;

    // Starts reading both lists through temporary clients of these names;
    // a listing already running is waited for and its lists dropped.
    void start(const std::string& inClientName, const std::string& outClientName);
    // Whether start was called and its lists were not taken yet.
    bool pending() const { return lists_.valid(); }
    // Whether the lists can be taken without waiting.
    bool ready() const;
    // The lists, waiting for them if need be; empty lists when nothing was
    // started or they were taken already.
    Lists take();

  private:
    std::future<Lists> lists_;
};
