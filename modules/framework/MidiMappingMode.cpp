/*
 * Turns each incoming MIDI value into the next value of the control it is mapped to, and carries a
 * mapping's mode through a JSON entry. The encoding names serve both parseMidiEncoding and the
 * writer, so a name that is written also reads back. resolveMidiValue takes a MidiTakeover that
 * the caller keeps for each mapping between calls; the function both reads and updates it. The
 * read and write functions meet in the "midi" entries of a page's data.
 */
#include "MidiMappingMode.h"

#include <algorithm>
#include <cmath>

// Any value the two relative cases do not match, absolute among them, falls through to the shared
// return below.
std::string_view midiEncodingName(MidiEncoding encoding) {
    switch (encoding) {
        case MidiEncoding::relative1:
            return "relative 1";
        case MidiEncoding::relative2:
            return "relative 2";
        case MidiEncoding::absolute:
            break;
    }
    return "absolute";
}

// The match is exact, so "relative1" without the space or "Absolute" gives nothing.
std::optional<MidiEncoding> parseMidiEncoding(std::string_view name) {
    for (MidiEncoding e :
         {MidiEncoding::absolute, MidiEncoding::relative1, MidiEncoding::relative2})
        if (midiEncodingName(e) == name) return e;
    return std::nullopt;
}

namespace {

// The steps an encoder's value stands for.
int relativeSteps(MidiEncoding encoding, int raw) {
    // relative1: raw 127 gives -1 and raw 64 gives -64. relative2: raw 65 gives -1, and raw 64
    // gives -0, which is 0.
    if (encoding == MidiEncoding::relative1) return raw < 64 ? raw : raw - 128;
    const int steps = raw & 63;
    return raw & 64 ? -steps : steps;
}

// Equal as far as a control's value can be told apart after a round trip
// through a slider.
bool same(float a, float b) {
    return std::abs(a - b) <= 1e-6f;
}

}  // namespace

std::optional<float> resolveMidiValue(const MidiMappingMode& mode, MidiTakeover& state,
                                      float incoming, float current) {
    if (!(incoming >= 0.0f && incoming <= 1.0f)) return std::nullopt;
    if (mode.encoding != MidiEncoding::absolute) {
        // The 0..1 value is turned back into the controller's 0..127 number, so 1/127 becomes raw
        // 1.
        const int raw = int(std::lround(incoming * 127.0f));
        const int steps = relativeSteps(mode.encoding, raw);
        if (steps == 0) return std::nullopt;
        // A non-finite current value counts as 0. For example, with current 0.5, two steps down
        // and the default step, the control goes to 0.5 - 2/127, about 0.484.
        const float base = std::isfinite(current) ? std::clamp(current, 0.0f, 1.0f) : 0.0f;
        return std::clamp(base + float(steps) * mode.step, 0.0f, 1.0f);
    }
    if (!mode.pickup) return incoming;
    // Moved from elsewhere since this mapping set it: caught no longer.
    if (state.caught && !same(current, state.lastSet)) {
        state.caught = false;
        state.heardBefore = false;
    }
    if (!state.caught) {
        // crossed holds when the last and the present value lie on opposite sides of current, or
        // one of them is on it. With current 0.5, last 0.3 and incoming 0.7, the product is -0.04,
        // so the control is caught.
        const bool near = std::abs(incoming - current) <= MidiMappingMode::kPickupReach + 1e-6f;
        const bool crossed =
            state.heardBefore && (state.lastIncoming - current) * (incoming - current) <= 0.0f;
        // Stored even when the value is refused, so that the next call can test for a crossing
        // against it.
        state.lastIncoming = incoming;
        state.heardBefore = true;
        if (!near && !crossed) return std::nullopt;
        state.caught = true;
    }
    // Step 55 compares the control with this value on the next call, to tell this mapping's own
    // move from a move made elsewhere.
    state.lastSet = incoming;
    return incoming;
}

// A default mode writes no keys, so the entry keeps only "name" and "value".
void writeMidiMappingMode(const MidiMappingMode& mode, ofJson& entry) {
    if (mode.pickup) entry["pickup"] = true;
    if (mode.encoding != MidiEncoding::absolute)
        entry["relative"] = std::string(midiEncodingName(mode.encoding));
    if (mode.step != MidiMappingMode::kDefaultStep) entry["step"] = mode.step;
    if (mode.feedback) entry["feedback"] = true;
}

std::optional<MidiMappingMode> readMidiMappingMode(const ofJson& entry) {
    MidiMappingMode mode;
    if (!entry.is_object()) return std::nullopt;
    if (auto p = entry.find("pickup"); p != entry.end()) {
        if (!p->is_boolean()) return std::nullopt;
        mode.pickup = p->get<bool>();
    }
    if (auto r = entry.find("relative"); r != entry.end()) {
        if (!r->is_string()) return std::nullopt;
        std::optional<MidiEncoding> e = parseMidiEncoding(r->get_ref<const std::string&>());
        if (!e) return std::nullopt;
        mode.encoding = *e;
    }
    if (auto s = entry.find("step"); s != entry.end()) {
        if (!s->is_number()) return std::nullopt;
        // Because is_number accepts integers too, "step": 1 reads as 1.0.
        const double step = s->get<double>();
        // NaN fails both comparisons.
        if (!(step > 0.0 && step <= 1.0)) return std::nullopt;
        mode.step = float(step);
    }
    if (auto f = entry.find("feedback"); f != entry.end()) {
        if (!f->is_boolean()) return std::nullopt;
        mode.feedback = f->get<bool>();
    }
    return mode;
}
