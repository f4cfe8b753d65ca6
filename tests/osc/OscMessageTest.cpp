/*
 * Tests ofxOscMessage on its own, without sockets: arguments keep their order and types, and the
 * getArgAs readers convert each type. Anything unreadable or out of range gives 0 or an empty
 * string instead of an error.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ofxOscMessage.h"

namespace {

// Builds an argument of any type by filling its fields directly, so types with no add method
// (symbol, char, MIDI, nil and others) can be tested; fields left out stay 0 or empty.
ofxOscArg arg(ofxOscArgType type, int64_t i = 0, double d = 0, std::string text = "") {
    ofxOscArg a;
    a.type = type;
    a.intValue = i;
    a.realValue = d;
    a.text = std::move(text);
    return a;
}

}  // namespace

TEST(OscMessage, HoldsAddressAndArgumentsInOrder) {
    ofxOscMessage m("/a/b");
    m.addFloatArg(0.5f).addStringArg("x").addIntArg(3);
    EXPECT_EQ(m.getAddress(), "/a/b");
    ASSERT_EQ(m.getNumArgs(), 3u);
    EXPECT_EQ(m.getArgType(0), OFXOSC_TYPE_FLOAT);
    EXPECT_EQ(m.getArgType(1), OFXOSC_TYPE_STRING);
    EXPECT_EQ(m.getArgType(2), OFXOSC_TYPE_INT32);
    // Asking for the type one past the last argument gives OFXOSC_TYPE_NONE instead of failing.
    EXPECT_EQ(m.getArgType(3), OFXOSC_TYPE_NONE);
    m.setAddress("/c");
    EXPECT_EQ(m.getAddress(), "/c");
    m.clear();
    // clear resets the address as well as emptying the arguments.
    EXPECT_EQ(m.getAddress(), "");
    EXPECT_EQ(m.getNumArgs(), 0u);
}

TEST(OscMessage, ReadsIntegersDoublesAndTruthAsFloat) {
    ofxOscMessage m("/v");
    m.addIntArg(-7).addInt64Arg(int64_t(1) << 40).addFloatArg(0.25f).addDoubleArg(2.5);
    m.addBoolArg(true).addBoolArg(false);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(0), -7.0f);
    // 2^40 is a power of two and fits exactly in a float, so the exact comparison holds.
    EXPECT_FLOAT_EQ(m.getArgAsFloat(1), float(int64_t(1) << 40));
    EXPECT_FLOAT_EQ(m.getArgAsFloat(2), 0.25f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(3), 2.5f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(4), 1.0f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(5), 0.0f);
}

TEST(OscMessage, ReadsEverythingElseAndMissingArgumentsAsZero) {
    ofxOscMessage m("/v");
    m.addStringArg("3.5");
    m.addArg(arg(OFXOSC_TYPE_SYMBOL, 0, 0, "7"));
    m.addArg(arg(OFXOSC_TYPE_CHAR, 'a'));
    m.addArg(arg(OFXOSC_TYPE_MIDI_MESSAGE, 0x00903C40));
    m.addArg(arg(OFXOSC_TYPE_NIL));
    m.addArg(arg(OFXOSC_TYPE_INFINITUM));
    m.addArg(arg(OFXOSC_TYPE_BLOB, 0, 0, "abc"));
    m.addArg(arg(OFXOSC_TYPE_TIMETAG, 1));
    m.addArg(arg(OFXOSC_TYPE_RGBA_COLOR, 0xFF0000FF));
    // Every type here reads as 0, even with non-zero fields such as the symbol's text "7" or the
    // char 'a'.
    for (std::size_t i = 0; i < m.getNumArgs(); ++i)
        EXPECT_EQ(m.getArgAsFloat(i), 0.0f) << "argument " << i;
    EXPECT_EQ(m.getArgAsFloat(m.getNumArgs()), 0.0f);
    EXPECT_EQ(ofxOscMessage("/none").getArgAsFloat(0), 0.0f);
}

TEST(OscMessage, ReadsIntsAndStrings) {
    ofxOscMessage m("/v");
    m.addFloatArg(-2.75f).addDoubleArg(1e12).addInt64Arg(-(int64_t(1) << 40)).addStringArg("hi");
    m.addBoolArg(true);
    // -2.75 truncates toward zero to -2; 1e12 and -(2^40) fall outside int32 and clamp to its
    // maximum and minimum.
    EXPECT_EQ(m.getArgAsInt(0), -2);
    EXPECT_EQ(m.getArgAsInt(1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m.getArgAsInt(2), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(m.getArgAsInt(3), 0);
    EXPECT_EQ(m.getArgAsInt(4), 1);
    EXPECT_EQ(m.getArgAsInt(9), 0);
    EXPECT_EQ(m.getArgAsString(3), "hi");
    // Only string-like arguments give text; a float gives "", and so does an index past the end.
    EXPECT_EQ(m.getArgAsString(0), "");
    EXPECT_EQ(m.getArgAsString(9), "");
}
