#pragma once
// One received MIDI message, as a listener gets it: the raw bytes and the
// fields read from them. A control change gives its controller as control
// and its value as value; every other kind gives control 0: a note its pitch
// and velocity and value 0, a program change or channel pressure its data
// byte as value, a pitch bend its 14-bit value (0 to 16383, centre 8192),
// polyphonic aftertouch its key as pitch and its pressure as value. channel
// is 1 to 16 for channel messages and 0 for system messages. A note on with
// velocity 0 stays a note on, as it arrived.

#include <cstddef>
#include <string>
#include <vector>

enum MidiStatus {
    MIDI_UNKNOWN = 0x00,
    // channel messages: the high nibble of the status byte
    MIDI_NOTE_OFF = 0x80,
    MIDI_NOTE_ON = 0x90,
    MIDI_POLY_AFTERTOUCH = 0xA0,
    MIDI_CONTROL_CHANGE = 0xB0,
    MIDI_PROGRAM_CHANGE = 0xC0,
    MIDI_AFTERTOUCH = 0xD0,  // channel pressure
    MIDI_PITCH_BEND = 0xE0,
    // system messages: the whole status byte
    MIDI_SYSEX = 0xF0,
    MIDI_TIME_CODE = 0xF1,
    MIDI_SONG_POS_POINTER = 0xF2,
    MIDI_SONG_SELECT = 0xF3,
    MIDI_TUNE_REQUEST = 0xF6,
    MIDI_SYSEX_END = 0xF7,
    MIDI_TIME_CLOCK = 0xF8,
    MIDI_START = 0xFA,
    MIDI_CONTINUE = 0xFB,
    MIDI_STOP = 0xFC,
    MIDI_ACTIVE_SENSING = 0xFE,
    MIDI_SYSTEM_RESET = 0xFF,
};

class ofxMidiMessage {
  public:
    MidiStatus status = MIDI_UNKNOWN;
    int channel = 0;       // 1 to 16; 0 for system messages
    int pitch = 0;         // notes and polyphonic aftertouch
    int velocity = 0;      // notes
    int control = 0;       // control changes; 0 for every other kind
    int value = 0;         // see above
    double deltatime = 0;  // seconds since the port's previous message
    std::string portName;  // the port that received it, as opened
    std::vector<unsigned char> bytes;

    // The fields read from raw bytes; missing data bytes read as 0, a first
    // byte that is not a status byte gives MIDI_UNKNOWN.
    static ofxMidiMessage fromBytes(const unsigned char* data, std::size_t size);
    static ofxMidiMessage fromBytes(const std::vector<unsigned char>& data) {
        return fromBytes(data.data(), data.size());
    }

    // For logs: "Control Change" and the like.
    static const char* getStatusString(MidiStatus status);
    // For logs: "portName: Control Change channel 1 control 7 value 100".
    std::string toString() const;
};
