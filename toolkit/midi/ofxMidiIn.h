#pragma once
// A MIDI input: opens one port of the MIDI system by its name (as listed by
// getInPortList) and hands every message it receives to its listeners, on
// the MIDI library's input thread (see ofxMidiListener). Failures (no MIDI
// system, no such port, the library's errors) are logged; nothing throws.
// Open, close and the port queries belong to one thread (the main thread);
// listeners may be added and removed from any thread.
//
// The opening and closing of a port can take a good part of a second (with
// JACK, every client's opening and closing makes the server wait on all its
// clients), so they can be done in the background, on the one thread that
// opens and closes the ports of all inputs and outputs in the order they
// were asked for: openPortInBackground and closePortInBackground return at
// once, and getState tells how the port stands. An input that opened in the
// background also closes there when destroyed.

#include <memory>
#include <string>
#include <vector>

#include "ofxMidiApi.h"
#include "ofxMidiListener.h"
#include "ofxMidiMessage.h"

class ofxMidiIn {
  public:
    explicit ofxMidiIn(const std::string& clientName = "ofxMidiIn Client");
    // Closes the port held; in the background if it opened there.
    ~ofxMidiIn();
    ofxMidiIn(ofxMidiIn&&) noexcept;
    ofxMidiIn& operator=(ofxMidiIn&&) noexcept;
    ofxMidiIn(const ofxMidiIn&) = delete;
    ofxMidiIn& operator=(const ofxMidiIn&) = delete;

    // The names of the input ports (sources), read through a temporary
    // client of that name that is closed again; empty when there is no MIDI
    // system or none answers.
    static std::vector<std::string> getInPortList(
        const std::string& clientName = "ofxMidiIn Client");

    // Closes any open port, then connects to the source of that name
    // through a port of this client named ownPortName. False (logged) when
    // there is none or it cannot be opened.
    bool openPort(const std::string& portName, const std::string& ownPortName = "ofxMidi Input");
    // Closes any open port, then makes a port of that name on this client
    // that other programs can connect to (ALSA and JACK).
    bool openVirtualPort(const std::string& portName);
    // Stops the input; once it returns no listener call runs or starts.
    // Listeners stay added. Must not be called from a listener.
    void closePort();
    // As openPort, in the background: the port held is closed there, then
    // the named one opened, unless another open or close was asked for
    // before it came to be done. Messages reach the listeners once it is
    // open. A failed opening is logged, and the state is then closed.
    void openPortInBackground(const std::string& portName,
                              const std::string& ownPortName = "ofxMidi Input");
    // Messages stop reaching the listeners at once (as closePort); the port
    // is closed in the background.
    void closePortInBackground();
    ofxMidiPortState getState() const;
    bool isOpen() const;
    bool isVirtual() const;
    // The name given to the open call (while opening in the background too);
    // "" when closed.
    std::string getName() const;

    // Which kinds the library drops before they reach the listeners, now and
    // for later opens. By default sysex, timing (clock, time code) and active
    // sensing are dropped.
    void ignoreTypes(bool sysex = true, bool timing = true, bool sensing = true);

    void addListener(ofxMidiListener* listener);
    // Once it returns, that listener is not running and will not be called.
    void removeListener(ofxMidiListener* listener);
    std::size_t getNumListeners() const;

  private:
    class Impl;
    Impl& impl();
    void release() noexcept;
    // Shared with the background thread's jobs, which may outlive the input.
    std::shared_ptr<Impl> impl_;
};
