#pragma once
// A MIDI output: opens one port of the MIDI system by its name (as listed by
// getOutPortList) and sends messages to it. Failures (no MIDI system, no such
// port, the library's errors) are logged; nothing throws. Sending on a closed
// output does nothing. Use from one thread (the main thread).
//
// The port can also be opened and closed in the background, as an
// ofxMidiIn's (see there). What is sent while it opens is held, the last
// heldLimit messages, and sent as it opens; dropped if it does not, or when
// it is closed first. What is sent while it is closed is dropped.
//
// Sends check their numbers: a channel outside 1 to 16, or a controller,
// pitch or program outside 0 to 127, sends nothing (logged once per output);
// data values are clamped to 0 to 127 (pitch bend to 0 to 16383).

#include <memory>
#include <string>
#include <vector>

#include "ofxMidiApi.h"

class ofxMidiOut {
  public:
    explicit ofxMidiOut(const std::string& clientName = "ofxMidiOut Client");
    // Closes the port held; in the background if it opened there.
    ~ofxMidiOut();
    ofxMidiOut(ofxMidiOut&&) noexcept;
    ofxMidiOut& operator=(ofxMidiOut&&) noexcept;
    ofxMidiOut(const ofxMidiOut&) = delete;
    ofxMidiOut& operator=(const ofxMidiOut&) = delete;

    // The names of the output ports (destinations), read through a temporary
    // client of that name that is closed again.
    static std::vector<std::string> getOutPortList(
        const std::string& clientName = "ofxMidiOut Client");

    // Closes any open port, then connects to the destination of that name
    // through a port of this client named ownPortName.
    bool openPort(const std::string& portName, const std::string& ownPortName = "ofxMidi Output");
    // Closes any open port, then makes a port of that name on this client
    // that other programs can connect to (ALSA and JACK).
    bool openVirtualPort(const std::string& portName);
    void closePort();
    // As openPort, in the background (see ofxMidiIn::openPortInBackground).
    void openPortInBackground(const std::string& portName,
                              const std::string& ownPortName = "ofxMidi Output");
    void closePortInBackground();
    ofxMidiPortState getState() const;
    bool isOpen() const;
    bool isVirtual() const;
    // The name given to the open call (while opening in the background too);
    // "" when closed.
    std::string getName() const;

    static constexpr std::size_t heldLimit = 20;

    // Each returns whether the message was handed to the MIDI system (or
    // held for a port opening in the background).
    bool sendControlChange(int channel, int control, int value);
    bool sendNoteOn(int channel, int pitch, int velocity);
    bool sendNoteOff(int channel, int pitch, int velocity = 0);
    bool sendProgramChange(int channel, int program);
    bool sendAftertouch(int channel, int pressure);
    bool sendPitchBend(int channel, int value);
    // Any bytes, as they are (a complete message).
    bool sendMidiBytes(const std::vector<unsigned char>& bytes);

  private:
    class Impl;
    Impl& impl();
    void release() noexcept;
    // Shared with the background thread's jobs, which may outlive the output.
    std::shared_ptr<Impl> impl_;
};
