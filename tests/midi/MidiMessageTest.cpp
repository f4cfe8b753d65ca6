/*
 * Tests ofxMidiMessage::fromBytes, which reads the status from the first byte's high nibble and
 * the channel (1–16) from its low nibble plus one. The data bytes go into control, value, pitch or
 * velocity depending on the kind of message. System messages have channel 0, and short or
 * malformed input gives zeros or MIDI_UNKNOWN instead of failing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ofxMidiMessage.h"

namespace {
ofxMidiMessage read(std::vector<unsigned char> bytes) {
    return ofxMidiMessage::fromBytes(bytes);
}
}  // namespace

TEST(MidiMessage, ControlChangeGivesControllerAndValue) {
    auto m = read({0xB0, 7, 100});
    EXPECT_EQ(m.status, MIDI_CONTROL_CHANGE);
    // 0xB0 has low nibble 0, giving channel 1; 0xBF gives channel 16.
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(m.control, 7);
    EXPECT_EQ(m.value, 100);
    auto last = read({0xBF, 127, 0});
    EXPECT_EQ(last.channel, 16);
    EXPECT_EQ(last.control, 127);
    EXPECT_EQ(last.value, 0);
}

TEST(MidiMessage, NotesGiveControlZeroAndValueZero) {
    auto on = read({0x92, 60, 90});
    EXPECT_EQ(on.status, MIDI_NOTE_ON);
    EXPECT_EQ(on.channel, 3);
    EXPECT_EQ(on.pitch, 60);
    EXPECT_EQ(on.velocity, 90);
    // Notes put their data bytes in pitch and velocity, leaving control and value at zero.
    EXPECT_EQ(on.control, 0);
    EXPECT_EQ(on.value, 0);
    auto off = read({0x82, 60, 64});
    EXPECT_EQ(off.status, MIDI_NOTE_OFF);
    EXPECT_EQ(off.velocity, 64);
    EXPECT_EQ(off.control, 0);
    EXPECT_EQ(off.value, 0);
    // A note on with velocity zero is not turned into a note off.
    auto silent = read({0x90, 61, 0});  // stays a note on
    EXPECT_EQ(silent.status, MIDI_NOTE_ON);
    EXPECT_EQ(silent.velocity, 0);
}

TEST(MidiMessage, ProgramChangeAndChannelPressureGiveTheirDataByte) {
    // Two-byte messages put their single data byte in value.
    auto program = read({0xC4, 42});
    EXPECT_EQ(program.status, MIDI_PROGRAM_CHANGE);
    EXPECT_EQ(program.channel, 5);
    EXPECT_EQ(program.control, 0);
    EXPECT_EQ(program.value, 42);
    auto pressure = read({0xD5, 99});
    EXPECT_EQ(pressure.status, MIDI_AFTERTOUCH);
    EXPECT_EQ(pressure.channel, 6);
    EXPECT_EQ(pressure.control, 0);
    EXPECT_EQ(pressure.value, 99);
}

TEST(MidiMessage, PitchBendGivesItsFourteenBitValue) {
    // The value is (second byte << 7) | first byte. For example, 0x40 << 7 = 8192 and 0x7F, 0x7F
    // gives 16383.
    EXPECT_EQ(read({0xE0, 0x00, 0x40}).value, 8192);
    EXPECT_EQ(read({0xE0, 0x7F, 0x7F}).value, 16383);
    EXPECT_EQ(read({0xE0, 0x00, 0x00}).value, 0);
    // Low nibble 9 gives channel 10, and the bytes 0x01, 0x02 give (2 << 7) | 1 = 257.
    auto m = read({0xE9, 0x01, 0x02});
    EXPECT_EQ(m.status, MIDI_PITCH_BEND);
    EXPECT_EQ(m.channel, 10);
    EXPECT_EQ(m.control, 0);
    EXPECT_EQ(m.value, (2 << 7) | 1);
}

TEST(MidiMessage, PolyAftertouchGivesKeyAndPressure) {
    // The key goes in pitch and the pressure in value.
    auto m = read({0xA1, 64, 77});
    EXPECT_EQ(m.status, MIDI_POLY_AFTERTOUCH);
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.pitch, 64);
    EXPECT_EQ(m.value, 77);
    EXPECT_EQ(m.control, 0);
}

TEST(MidiMessage, SystemMessagesHaveChannelZero) {
    // Each of these one-byte system messages keeps its own byte as its status.
    for (unsigned char status : {0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF, 0xF6}) {
        auto m = read({status});
        EXPECT_EQ(m.status, MidiStatus(status));
        EXPECT_EQ(m.channel, 0);
        EXPECT_EQ(m.control, 0);
        EXPECT_EQ(m.value, 0);
    }
    // The two data bytes combine like pitch bend: (1 << 7) | 0x10 = 144. A single data byte gives
    // the value directly.
    EXPECT_EQ(read({0xF2, 0x10, 0x01}).value, (1 << 7) | 0x10);
    EXPECT_EQ(read({0xF3, 9}).value, 9);
    // A sysex message keeps every byte, including the trailing 0xF7.
    auto sysex = read({0xF0, 0x7E, 0x7F, 0xF7});
    EXPECT_EQ(sysex.status, MIDI_SYSEX);
    EXPECT_EQ(sysex.channel, 0);
    EXPECT_EQ(sysex.bytes.size(), 4u);
}

TEST(MidiMessage, ShortOrOddBytesAreReadSafely) {
    // An empty input, or one starting with a data byte, has no status.
    EXPECT_EQ(read({}).status, MIDI_UNKNOWN);
    EXPECT_EQ(read({0x40, 0x10}).status, MIDI_UNKNOWN);  // no status byte
    // A status byte with no data still gives its kind and channel, with zeros for the missing
    // fields.
    auto cut = read({0xB3});
    EXPECT_EQ(cut.status, MIDI_CONTROL_CHANGE);
    EXPECT_EQ(cut.channel, 4);
    EXPECT_EQ(cut.control, 0);
    EXPECT_EQ(cut.value, 0);
    // A bend cut to one data byte takes that byte alone as its value. Data bytes are masked to 7
    // bits, so 0xFF reads as 127.
    EXPECT_EQ(read({0xE0, 0x7F}).value, 0x7F);
    EXPECT_EQ(read({0xB0, 0xFF, 0xFF}).value, 127);  // data bytes keep 7 bits
}

TEST(MidiMessage, DescribesItselfForLogs) {
    auto m = read({0xB0, 7, 100});
    m.portName = "Port";
    // The format is port name, status name, then channel, control and value.
    EXPECT_EQ(m.toString(), "Port: Control Change channel 1 control 7 value 100");
    EXPECT_STREQ(ofxMidiMessage::getStatusString(MIDI_PITCH_BEND), "Pitch Bend");
}
