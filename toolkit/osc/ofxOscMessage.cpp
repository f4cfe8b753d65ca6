/*
 * Reads and builds ofxOscMessage values. Reads look an argument up by index in args_ and fall back
 * to 0 or "" instead of failing, so a caller may read any index without checking getNumArgs first.
 * Each typed add method fills one ofxOscArg and passes it through addArg, which appends it and
 * returns the message so calls can be chained.
 */
#include "ofxOscMessage.h"

#include <cmath>
#include <limits>

ofxOscArgType ofxOscMessage::getArgType(std::size_t index) const {
    return index < args_.size() ? args_[index].type : OFXOSC_TYPE_NONE;
}

float ofxOscMessage::getArgAsFloat(std::size_t index) const {
    if (index >= args_.size()) return 0;
    const ofxOscArg& arg = args_[index];
    switch (arg.type) {
        case OFXOSC_TYPE_INT32:
        case OFXOSC_TYPE_INT64:
            return float(arg.intValue);
        case OFXOSC_TYPE_FLOAT:
        case OFXOSC_TYPE_DOUBLE:
            return float(arg.realValue);
        case OFXOSC_TYPE_TRUE:
            return 1;
        default:
            return 0;
    }
}

int32_t ofxOscMessage::getArgAsInt(std::size_t index) const {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (index >= args_.size()) return 0;
    const ofxOscArg& arg = args_[index];
    switch (arg.type) {
        case OFXOSC_TYPE_INT32:
        case OFXOSC_TYPE_INT64:
            // Clamps a 64-bit h value into the int32 range: 5000000000 reads as 2147483647 and
            // -5000000000 as -2147483648, while any i value passes through unchanged.
            return int32_t(arg.intValue < lo ? lo : arg.intValue > hi ? hi : arg.intValue);
        case OFXOSC_TYPE_FLOAT:
        case OFXOSC_TYPE_DOUBLE: {
            // The value is truncated toward zero before the range tests, so 2147483647.9 becomes
            // 2147483647 and -3.7 reads as -3; trunc keeps NaN, so NaN is caught next, and
            // infinities fall into the saturating branches.
            double v = std::trunc(arg.realValue);
            if (std::isnan(v)) return 0;
            if (v <= double(lo)) return int32_t(lo);
            if (v >= double(hi)) return int32_t(hi);
            return int32_t(v);
        }
        case OFXOSC_TYPE_TRUE:
            return 1;
        default:
            return 0;
    }
}

std::string ofxOscMessage::getArgAsString(std::size_t index) const {
    if (index >= args_.size()) return "";
    const ofxOscArg& arg = args_[index];
    if (arg.type == OFXOSC_TYPE_STRING || arg.type == OFXOSC_TYPE_SYMBOL) return arg.text;
    return "";
}

ofxOscMessage& ofxOscMessage::addFloatArg(float value) {
    ofxOscArg arg;
    arg.type = OFXOSC_TYPE_FLOAT;
    arg.realValue = value;
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addDoubleArg(double value) {
    ofxOscArg arg;
    arg.type = OFXOSC_TYPE_DOUBLE;
    arg.realValue = value;
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addIntArg(int32_t value) {
    ofxOscArg arg;
    arg.type = OFXOSC_TYPE_INT32;
    arg.intValue = value;
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addInt64Arg(int64_t value) {
    ofxOscArg arg;
    arg.type = OFXOSC_TYPE_INT64;
    arg.intValue = value;
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addBoolArg(bool value) {
    ofxOscArg arg;
    arg.type = value ? OFXOSC_TYPE_TRUE : OFXOSC_TYPE_FALSE;
    // intValue is set along with the type, but the getters decide by type alone, so F reads as 0
    // and T as 1 whatever intValue holds.
    arg.intValue = value ? 1 : 0;
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addStringArg(std::string value) {
    ofxOscArg arg;
    arg.type = OFXOSC_TYPE_STRING;
    arg.text = std::move(value);
    return addArg(std::move(arg));
}

ofxOscMessage& ofxOscMessage::addArg(ofxOscArg arg) {
    args_.push_back(std::move(arg));
    return *this;
}

void ofxOscMessage::setRemoteEndpoint(std::string host, int port) {
    remoteHost_ = std::move(host);
    remotePort_ = port;
}

void ofxOscMessage::clear() {
    address_.clear();
    args_.clear();
    remoteHost_.clear();
    // Port 0 and an empty host are what a locally made message reports, so a cleared message looks
    // as if it was never received.
    remotePort_ = 0;
}
