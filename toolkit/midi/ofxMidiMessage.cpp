/*
 * Turns raw MIDI bytes into the fields of an ofxMidiMessage, and turns a message back into one log
 * line. fromBytes treats the first byte in one of two ways. A system message keeps the whole byte
 * as its status and gets channel 0. A channel message uses the high nibble as its status and the
 * low nibble plus one as its channel. It then reads the data bytes that each kind carries.
 * toString prints those same fields for each kind and names the status through getStatusString.
 */
#include "ofxMidiMessage.h"

#include <sstream>

ofxMidiMessage ofxMidiMessage::fromBytes(const unsigned char* data, std::size_t size) {
    ofxMidiMessage m;
    m.bytes.assign(data, data + size);
    // The bytes are kept even when nothing can be read from them: an empty message, or one that
    // starts with a data byte below 0x80, keeps status MIDI_UNKNOWN and channel 0.
    if (size == 0 || data[0] < 0x80) return m;
    // A data byte past the end reads as 0 and the top bit is masked off, so a cut-short message
    // still yields fields in range.
    auto byte = [&](std::size_t i) { return i < size ? int(data[i] & 0x7F) : 0; };
    if (data[0] >= 0xF0) {
        // A status byte from 0xF0 up that has no enumerator keeps its value here, and
        // getStatusString then names it "Unknown".
        m.status = MidiStatus(data[0]);
        m.channel = 0;
        switch (m.status) {
            case MIDI_TIME_CODE:
            case MIDI_SONG_SELECT:
                m.value = byte(1);
                break;
            case MIDI_SONG_POS_POINTER:
                // The low 7 bits come first: F2 10 02 gives (2 << 7) | 16 = 272.
                m.value = (byte(2) << 7) | byte(1);
                break;
            default:
                break;
        }
        return m;
    }
    // For example 0x93 gives MIDI_NOTE_ON on channel 3 + 1 = 4.
    m.status = MidiStatus(data[0] & 0xF0);
    m.channel = (data[0] & 0x0F) + 1;
    switch (m.status) {
        case MIDI_NOTE_ON:
        case MIDI_NOTE_OFF:
            m.pitch = byte(1);
            m.velocity = byte(2);
            break;
        case MIDI_CONTROL_CHANGE:
            m.control = byte(1);
            m.value = byte(2);
            break;
        case MIDI_PROGRAM_CHANGE:
        case MIDI_AFTERTOUCH:
            m.value = byte(1);
            break;
        case MIDI_PITCH_BEND:
            // E0 00 40 gives 64 << 7 = 8192, the centre.
            m.value = (byte(2) << 7) | byte(1);
            break;
        case MIDI_POLY_AFTERTOUCH:
            m.pitch = byte(1);
            m.value = byte(2);
            break;
        default:
            break;
    }
    return m;
}

const char* ofxMidiMessage::getStatusString(MidiStatus status) {
    switch (status) {
        case MIDI_NOTE_OFF:
            return "Note Off";
        case MIDI_NOTE_ON:
            return "Note On";
        case MIDI_POLY_AFTERTOUCH:
            return "Poly Aftertouch";
        case MIDI_CONTROL_CHANGE:
            return "Control Change";
        case MIDI_PROGRAM_CHANGE:
            return "Program Change";
        case MIDI_AFTERTOUCH:
            return "Aftertouch";
        case MIDI_PITCH_BEND:
            return "Pitch Bend";
        case MIDI_SYSEX:
            return "Sysex";
        case MIDI_TIME_CODE:
            return "Time Code";
        case MIDI_SONG_POS_POINTER:
            return "Song Position Pointer";
        case MIDI_SONG_SELECT:
            return "Song Select";
        case MIDI_TUNE_REQUEST:
            return "Tune Request";
        case MIDI_SYSEX_END:
            return "Sysex End";
        case MIDI_TIME_CLOCK:
            return "Time Clock";
        case MIDI_START:
            return "Start";
        case MIDI_CONTINUE:
            return "Continue";
        case MIDI_STOP:
            return "Stop";
        case MIDI_ACTIVE_SENSING:
            return "Active Sensing";
        case MIDI_SYSTEM_RESET:
            return "System Reset";
        default:
            return "Unknown";
    }
}

std::string ofxMidiMessage::toString() const {
    std::ostringstream s;
    s << portName << ": " << getStatusString(status);
    // System messages have channel 0, so they print no channel.
    if (channel > 0) s << " channel " << channel;
    switch (status) {
        case MIDI_NOTE_ON:
        case MIDI_NOTE_OFF:
            s << " pitch " << pitch << " velocity " << velocity;
            break;
        case MIDI_CONTROL_CHANGE:
            s << " control " << control << " value " << value;
            break;
        case MIDI_POLY_AFTERTOUCH:
            s << " pitch " << pitch << " value " << value;
            break;
        case MIDI_PROGRAM_CHANGE:
        case MIDI_AFTERTOUCH:
        case MIDI_PITCH_BEND:
        case MIDI_TIME_CODE:
        case MIDI_SONG_POS_POINTER:
        case MIDI_SONG_SELECT:
            s << " value " << value;
            break;
        default:
            break;
    }
    return s.str();
}
