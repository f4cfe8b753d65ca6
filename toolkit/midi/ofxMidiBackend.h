#pragma once
// Inside the MIDI part: making RtMidi clients for the chosen system and
// turning RtMidi's errors into log lines. Not for the application.

#include <RtMidi.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofLog.h"

namespace ofxMidiBackend {

// Where RtMidi reports the errors of one client: each is logged under the
// module's name and counted, so that a call can tell whether it failed.
struct ErrorSink {
    explicit ErrorSink(const char* module) : module(module) {}
    const char* module;
    std::atomic<unsigned> errors{0};
};

// libjack is not safe for two threads of a process opening or closing
// clients at once: two closes can deadlock in it, and then the server too,
// stuck writing to the clients' notification sockets that nobody reads any
// more. Every opening and closing of a client here, and every opening of a
// port, holds this lock; the port listing's thread and the main thread then
// take turns.
std::recursive_mutex& jackLock();

// The thread that opens and closes ports in the background (see
// ofxMidiIn::openPortInBackground): one for the process, started by the
// first job, running the jobs one after the other in the order they were
// handed over, so that a close asked for before an open is done before it.
// A job must not throw (one that does is logged and dropped). The caller
// never waits on the MIDI system.
void runInBackground(std::function<void()> job);
// Waits until every job handed over so far has run, up to limit; whether
// they have.
bool waitForBackground(std::chrono::milliseconds limit);

// While one lives, the JACK ring buffers that this thread frees are kept
// instead, and freed when it goes. RtMidi's JACK output frees its ring
// buffer before it closes its client, whose process thread may then still
// be reading it (a cycle that began before the port was closed); destroyed
// under a RingBuffersKept, the client is closed, and its process thread
// stopped, before the buffer goes. Only for destroying a client (see
// LockedDelete).
class RingBuffersKept {
  public:
    RingBuffersKept();
    ~RingBuffersKept();
    RingBuffersKept(const RingBuffersKept&) = delete;
    RingBuffersKept& operator=(const RingBuffersKept&) = delete;
    // A buffer freed on this thread while this is the outermost one alive.
    void keep(void* buffer);

  private:
    std::vector<void*> buffers_;  // jack_ringbuffer_t*, kept by the outermost
};

// Destroys a client under jackLock: destroying an RtMidi client closes its
// JACK client.
struct LockedDelete {
    template <class T>
    void operator()(T* client) const {
        std::lock_guard<std::recursive_mutex> lock(jackLock());
        RingBuffersKept kept;
        delete client;
    }
};
template <class T>
using ClientPtr = std::unique_ptr<T, LockedDelete>;

// A client of the chosen system with the error sink attached, or null
// (logged, with what for the reason) when there is no MIDI system, no JACK
// server or RtMidi cannot make one.
ClientPtr<RtMidiIn> makeIn(const std::string& clientName, ErrorSink& sink, const std::string& what);
ClientPtr<RtMidiOut> makeOut(const std::string& clientName, ErrorSink& sink,
                             const std::string& what);

// Both port lists of a JACK server, as RtMidi's JACK clients list them
// (sources for inputs, sinks for outputs, in the server's order), through
// one client kept open from one listing to the next: RtMidi would open a
// client and ask again for each list, and every opening and closing of a
// client makes the server notify all its clients and wait for them, which
// on a busy machine takes a good part of a second. The client is opened at
// the first listing, again when asked for another name and after the server
// shut it down, and closed by the destructor. Not for two threads at once.
class JackPortLister {
  public:
    JackPortLister() = default;
    ~JackPortLister();
    JackPortLister(const JackPortLister&) = delete;
    JackPortLister& operator=(const JackPortLister&) = delete;

    // False when no server answers; the lists are then empty.
    bool list(const std::string& clientName, std::vector<std::string>& inputs,
              std::vector<std::string>& outputs);
    // Closes the client, if open; the next listing opens it again.
    void close();

  private:
    void* client_ = nullptr;  // a jack_client_t
    std::string name_;
    // Set by the server's shutdown callback, on one of libjack's threads.
    std::atomic<bool> shutDown_{false};
};

// The port names a client reports, in its order; empty on an error (logged).
std::vector<std::string> portNames(RtMidi& client, ErrorSink& sink);

// The index of name among the client's ports, or -1.
int findPort(RtMidi& client, ErrorSink& sink, const std::string& name);

// The opening of a port by its name, shared by inputs and outputs: a client
// from make(), the port's index looked up and opened by openAt(client,
// index), which answers false when the opening failed. The port list may
// change between the look-up and the opening, so the opened port's name is
// checked and, after undo(), all is tried again, three times in all. The
// client holding the open port, or null (logged under what; direction is
// "input" or "output").
template <class Client, class Make, class OpenAt, class Undo>
ClientPtr<Client> openNamedPort(const std::string& portName, ErrorSink& sink,
                                const std::string& what, const char* direction, Make make,
                                OpenAt openAt, Undo undo) {
    std::lock_guard<std::recursive_mutex> lock(jackLock());
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClientPtr<Client> rt = make();
        if (!rt) return nullptr;
        int index = findPort(*rt, sink, portName);
        if (index < 0) {
            ofLogError(sink.module) << what << ": there is no such " << direction << " port";
            return nullptr;
        }
        if (!openAt(*rt, unsigned(index))) {
            ofLogError(sink.module) << what;
            return nullptr;
        }
        std::string opened;
        try {
            opened = rt->getPortName(unsigned(index));
        } catch (const std::exception&) {
        }
        if (opened == portName) return rt;
        undo();
    }
    ofLogError(sink.module) << what << ": the port list kept changing";
    return nullptr;
}

}  // namespace ofxMidiBackend
