#pragma once
// How a learned MIDI control moves the control it is mapped to, beyond
// setting it to the value that comes in.
//
// absolute    the value that comes in (0..1) is the control's value; with
//             pickup on, the control first waits until the incoming values
//             cross its value or come within kPickupReach of it, so that a
//             knob standing elsewhere does not make it jump
// relative 1  an encoder's step count in two's complement of seven bits:
//             1..63 up by so many steps, 127..64 down by 1..64
// relative 2  an encoder's step count with a sign bit: 1..63 up, 65..127
//             down by 1..63 (64 and 0 stand still)
//
// A relative step moves the control by `step` (of its 0..1 range) and stops
// at either end. A pickup that has caught the control holds it until the
// control moves from elsewhere (the mouse, OSC, another mapping), which the
// next incoming value sees and which lets it go again. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "ofJson.h"

enum class MidiEncoding { absolute, relative1, relative2 };

// "absolute", "relative 1", "relative 2".
std::string_view midiEncodingName(MidiEncoding encoding);
std::optional<MidiEncoding> parseMidiEncoding(std::string_view name);

struct MidiMappingMode {
    // 3/127: a value within three MIDI steps of the control's catches it.
    static constexpr float kPickupReach = 3.0f / 127.0f;
    static constexpr float kDefaultStep = 1.0f / 127.0f;

    bool pickup = false;
    MidiEncoding encoding = MidiEncoding::absolute;
    float step = kDefaultStep;  // relative encodings only; 0 < step <= 1
    // The mapped control's value goes back out as a control change when it
    // changes from anything but this mapping.
    bool feedback = false;

    // Whether the mapping sets its control to what comes in, as mappings
    // always did.
    bool isPlain() const { return !pickup && encoding == MidiEncoding::absolute; }
    bool isDefault() const { return isPlain() && step == kDefaultStep && !feedback; }
    bool operator==(const MidiMappingMode&) const = default;
};

// A control change going back to a controller: channel, control number and
// value, 0..127.
struct MidiFeedback {
    int channel = 0;
    int control = 0;
    int value = 0;
    bool operator==(const MidiFeedback&) const = default;
};

// What one mapping remembers between incoming values.
struct MidiTakeover {
    bool caught = false;
    bool heardBefore = false;
    float lastIncoming = 0;
    float lastSet = 0;  // the value this mapping gave the control last
};

// The value the control takes for an incoming value (0..1, a MIDI value /
// 127) while the control stands at current (0..1); nothing when it stays.
std::optional<float> resolveMidiValue(const MidiMappingMode& mode, MidiTakeover& state,
                                      float incoming, float current);

// The mode's keys beside "name" and "value" in a "midi" entry: "pickup",
// "relative" (the encoding's name) and "step" written only when they differ
// from the plain mapping's, "feedback" only when on.
void writeMidiMappingMode(const MidiMappingMode& mode, ofJson& entry);
// The mode of an entry; nothing when one of its keys is of the wrong type or
// out of range. An entry without them reads as the plain mapping.
std::optional<MidiMappingMode> readMidiMappingMode(const ofJson& entry);
