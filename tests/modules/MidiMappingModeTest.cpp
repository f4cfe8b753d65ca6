// How a learned MIDI control moves its control: pickup and the relative
// encodings as sequences of incoming values and the values they give, and
// their keys in a "midi" entry.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "MidiMappingMode.h"

namespace {

// A control standing at start, fed the MIDI values (0..127) in turn: its
// value after each.
std::vector<float> feed(const MidiMappingMode& mode, float start, const std::vector<int>& values) {
    // A fresh takeover state for each sequence, so every case starts with pickup not yet caught.
    MidiTakeover state;
    float control = start;
    std::vector<float> out;
    for (int v : values) {
        // Dividing by 127 maps MIDI 0 to 127 onto 0 to 1; an empty result means the value is
        // ignored and the control keeps where it stands.
        if (std::optional<float> next = resolveMidiValue(mode, state, float(v) / 127.0f, control))
            control = *next;
        // The control is recorded after every value, taken or not, so the expected lists have one
        // entry per input.
        out.push_back(control);
    }
    return out;
}

void expectValues(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "after value " << i;
}

// The same scaling as feed, so m(64) is the control value that MIDI 64 gives.
float m(int v) {
    return float(v) / 127.0f;
}

}  // namespace

// From 64: 10, 40 and 60 are held, 61 is three steps off and is taken; from 10, 14 is four off and
// held while 13 is taken.
TEST(MidiMappingMode, PickupHoldsTheControlUntilTheKnobCrossesItOrComesWithinThreeSteps) {
    MidiMappingMode pickup;
    pickup.pickup = true;
    struct Case {
        const char* what;
        float start;
        std::vector<int> values;
        std::vector<float> expected;
    };
    // The control starts at MIDI 64's value in most cases.
    const float half = m(64);
    const Case cases[] = {
        {"far below, climbing: still until within three steps",
         half,
         {10, 40, 60, 61, 70},
         {half, half, half, m(61), m(70)}},
        {"far above, falling", half, {120, 100, 68, 67, 30}, {half, half, half, m(67), m(30)}},
        {"a jump across it catches at once", half, {10, 110, 100}, {half, m(110), m(100)}},
        {"landing on it", half, {0, 64, 1}, {half, half, m(1)}},
        {"four steps off is not near", m(10), {14, 14, 13}, {m(10), m(10), m(13)}},
        {"the first value alone never counts as crossing", half, {127}, {half}},
        {"at the bottom", 0.0f, {3, 0}, {m(3), 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectValues(feed(pickup, c.start, c.values), c.expected);
    }
    // Without pickup, every value is taken as it comes.
    expectValues(feed(MidiMappingMode{}, half, {10, 40}), {m(10), m(40)});
}

TEST(MidiMappingMode, APickupLetsGoWhenTheControlMovesFromElsewhere) {
    MidiMappingMode pickup;
    pickup.pickup = true;
    MidiTakeover state;
    float control = m(64);
    // 63 is one step from 64, so pickup catches at once.
    control = *resolveMidiValue(pickup, state, m(63), control);  // caught
    ASSERT_FLOAT_EQ(control, m(63));
    // Once caught, each value is followed directly, even a jump to 70.
    EXPECT_EQ(resolveMidiValue(pickup, state, m(70), control), m(70));
    // Stores the result as a caller would before the control is moved away.
    control = m(70);
    // The mouse sets it elsewhere: the knob at 71 is far from it again.
    control = m(20);
    // The control is now at 20, so 71 and then 50 are held, both still above it; 10 crosses 20 and
    // is taken.
    EXPECT_FALSE(resolveMidiValue(pickup, state, m(71), control).has_value());
    EXPECT_FALSE(resolveMidiValue(pickup, state, m(50), control).has_value());
    EXPECT_EQ(resolveMidiValue(pickup, state, m(10), control), m(10)) << "crossed it";
}

// relative1 reads 1 to 63 as that many steps up and 64 to 127 as 128 - v down (127 gives -1, 64
// gives -64); relative2 reads 65 as -1 and 66 as -2, with 0 and 64 both zero.
TEST(MidiMappingMode, RelativeEncodingsStepTheControlFromWhereItStands) {
    struct Case {
        const char* what;
        MidiEncoding encoding;
        float step;
        float start;
        std::vector<int> values;
        std::vector<float> expected;
    };
    // Cases are written in multiples of the default step so they hold whatever its value.
    const float s = MidiMappingMode::kDefaultStep;
    const Case cases[] = {
        {"two's complement: 1 up, 127 down",
         MidiEncoding::relative1,
         s,
         0.5f,
         {1, 1, 127, 3},
         {0.5f + s, 0.5f + 2 * s, 0.5f + s, 0.5f + 4 * s}},
        {"two's complement: 63 up the most, 64 down the most",
         MidiEncoding::relative1,
         s,
         0.5f,
         {63, 64},
         {0.5f + 63 * s, 0.5f - s}},
        {"two's complement: 0 stands still", MidiEncoding::relative1, s, 0.5f, {0}, {0.5f}},
        {"sign bit: 1 up, 65 down",
         MidiEncoding::relative2,
         s,
         0.5f,
         {1, 65, 65, 66},
         {0.5f + s, 0.5f, 0.5f - s, 0.5f - 3 * s}},
        {"sign bit: 64 and 0 stand still", MidiEncoding::relative2, s, 0.5f, {64, 0}, {0.5f, 0.5f}},
        {"a larger step", MidiEncoding::relative1, 0.1f, 0.5f, {1, 2, 126}, {0.6f, 0.8f, 0.6f}},
        {"stops at the top", MidiEncoding::relative1, 0.25f, 0.9f, {1, 1}, {1.0f, 1.0f}},
        {"stops at the bottom", MidiEncoding::relative2, 0.25f, 0.1f, {65, 1}, {0.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiMappingMode mode;
        mode.encoding = c.encoding;
        mode.step = c.step;
        // Pickup is of no concern to an encoder: it never jumps.
        for (bool pickup : {false, true}) {
            mode.pickup = pickup;
            expectValues(feed(mode, c.start, c.values), c.expected);
        }
    }
}

TEST(MidiMappingMode, AnEntryHoldsOnlyTheKeysThatDifferFromThePlainMappingAndRefusesBadOnes) {
    ofJson plain = {{"name", "slider/x"}, {"value", "1/7"}};
    ofJson written = plain;
    // A default mode writes no keys, so the entry stays exactly as it was.
    writeMidiMappingMode(MidiMappingMode{}, written);
    EXPECT_EQ(written, plain) << "a plain mapping's entry stays as stored sets hold it";
    EXPECT_EQ(readMidiMappingMode(plain), MidiMappingMode{});

    MidiMappingMode all;
    all.pickup = true;
    all.encoding = MidiEncoding::relative2;
    all.step = 0.05f;
    all.feedback = true;
    writeMidiMappingMode(all, written);
    // The keys appear sorted, the encoding as "relative 2", and the float step 0.05 as the double
    // it widens to.
    EXPECT_EQ(
        written.dump(),
        R"({"feedback":true,"name":"slider/x","pickup":true,"relative":"relative 2","step":0.05000000074505806,"value":"1/7"})");
    EXPECT_EQ(readMidiMappingMode(written), all);
    // Name and parse round-trip for all three encodings.
    for (MidiEncoding e :
         {MidiEncoding::absolute, MidiEncoding::relative1, MidiEncoding::relative2})
        EXPECT_EQ(parseMidiEncoding(midiEncodingName(e)), e);

    struct Bad {
        const char* key;
        ofJson value;
    };
    // Wrong types, an unknown or miscased encoding name, and a step of 0, below 0, above 1 or NaN
    // are each refused.
    const Bad bad[] = {
        {"pickup", 1},
        {"pickup", "true"},
        {"relative", "relative 3"},
        {"relative", 1},
        {"relative", "Relative 1"},
        {"step", 0},
        {"step", -0.1},
        {"step", 1.5},
        {"step", "0.1"},
        {"step", true},
        {"step", std::numeric_limits<double>::quiet_NaN()},
        {"feedback", 1},
        {"feedback", ofJson()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(std::string(b.key) + " " + b.value.dump());
        ofJson entry = plain;
        entry[b.key] = b.value;
        // A single bad key makes the whole read fail instead of falling back to the default mode.
        EXPECT_FALSE(readMidiMappingMode(entry).has_value());
    }
}
