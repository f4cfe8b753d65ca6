#pragma once
// One OSC message: an address and typed arguments, as ofxOscReceiver hands
// them out and ofxOscSender sends them. Reading an argument never fails: a
// missing index or an argument of an unconvertible type reads as 0 (or "").

#include <cstdint>
#include <string>
#include <vector>

enum ofxOscArgType : char {
    OFXOSC_TYPE_NONE = '\0',  // no argument at that index
    OFXOSC_TYPE_INT32 = 'i',
    OFXOSC_TYPE_INT64 = 'h',
    OFXOSC_TYPE_FLOAT = 'f',
    OFXOSC_TYPE_DOUBLE = 'd',
    OFXOSC_TYPE_STRING = 's',
    OFXOSC_TYPE_SYMBOL = 'S',
    OFXOSC_TYPE_CHAR = 'c',
    OFXOSC_TYPE_MIDI_MESSAGE = 'm',
    OFXOSC_TYPE_TRUE = 'T',
    OFXOSC_TYPE_FALSE = 'F',
    OFXOSC_TYPE_NIL = 'N',
    OFXOSC_TYPE_INFINITUM = 'I',
    OFXOSC_TYPE_TIMETAG = 't',
    OFXOSC_TYPE_RGBA_COLOR = 'r',
    OFXOSC_TYPE_BLOB = 'b',
};

// One argument. Integers of every kind (i, h, c, m, r, t) sit in intValue,
// f and d in realValue, s and S and the bytes of a blob in text.
struct ofxOscArg {
    ofxOscArgType type = OFXOSC_TYPE_NONE;
    int64_t intValue = 0;
    double realValue = 0;
    std::string text;
};

class ofxOscMessage {
  public:
    ofxOscMessage() = default;
    explicit ofxOscMessage(std::string address) : address_(std::move(address)) {}

    const std::string& getAddress() const { return address_; }
    void setAddress(std::string address) { address_ = std::move(address); }

    std::size_t getNumArgs() const { return args_.size(); }
    // OFXOSC_TYPE_NONE when there is no argument at index.
    ofxOscArgType getArgType(std::size_t index) const;
    const std::vector<ofxOscArg>& getArgs() const { return args_; }

    // i and h converted, f and d as they are (d narrowed), T 1 and F 0;
    // every other type, and a missing argument, 0.
    float getArgAsFloat(std::size_t index) const;
    // The same conversions, floats truncated toward zero and saturated at the
    // 32-bit range.
    int32_t getArgAsInt(std::size_t index) const;
    // The text of an s or S argument; "" for anything else.
    std::string getArgAsString(std::size_t index) const;

    ofxOscMessage& addFloatArg(float value);
    ofxOscMessage& addDoubleArg(double value);
    ofxOscMessage& addIntArg(int32_t value);
    ofxOscMessage& addInt64Arg(int64_t value);
    ofxOscMessage& addBoolArg(bool value);
    ofxOscMessage& addStringArg(std::string value);
    // Any argument, as the receiver decodes them.
    ofxOscMessage& addArg(ofxOscArg arg);

    // Who sent a received message ("" and 0 for messages made here).
    const std::string& getRemoteHost() const { return remoteHost_; }
    int getRemotePort() const { return remotePort_; }
    void setRemoteEndpoint(std::string host, int port);

    // Address, arguments and sender forgotten.
    void clear();

  private:
    std::string address_;
    std::vector<ofxOscArg> args_;
    std::string remoteHost_;
    int remotePort_ = 0;
};
