/*
 * Converts between the OSC wire format and ofxOscMessage, using oscpack. Before oscpack reads a
 * message or bundle, its own bounds-checked walk checks the layout. Bundles are then flattened
 * depth first into a local vector, which is appended to the caller's only after the whole datagram
 * has succeeded. The checkers and readers throw oscpack exceptions, and the entry points turn
 * these into a false or empty return plus a text. Encoding sizes a buffer from the message,
 * streams each argument through OutboundPacketStream by its type, and trims the buffer to the
 * bytes written.
 */
#include "ofxOscPacket.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <cstring>
#include <exception>
#include <limits>

namespace {

ofxOscArg readArg(const osc::ReceivedMessageArgument& a) {
    ofxOscArg arg;
    // The enum values are the type-tag characters themselves, so the tag casts straight to
    // ofxOscArgType; only a tag with no case below is reset to NONE.
    arg.type = ofxOscArgType(a.TypeTag());
    switch (a.TypeTag()) {
        case osc::INT32_TYPE_TAG:
            arg.intValue = a.AsInt32Unchecked();
            break;
        case osc::INT64_TYPE_TAG:
            arg.intValue = a.AsInt64Unchecked();
            break;
        case osc::FLOAT_TYPE_TAG:
            arg.realValue = a.AsFloatUnchecked();
            break;
        case osc::DOUBLE_TYPE_TAG:
            arg.realValue = a.AsDoubleUnchecked();
            break;
        case osc::STRING_TYPE_TAG:
            arg.text = a.AsStringUnchecked();
            break;
        case osc::SYMBOL_TYPE_TAG:
            arg.text = a.AsSymbolUnchecked();
            break;
        case osc::CHAR_TYPE_TAG:
            arg.intValue = a.AsCharUnchecked();
            break;
        case osc::MIDI_MESSAGE_TYPE_TAG:
            arg.intValue = a.AsMidiMessageUnchecked();
            break;
        case osc::RGBA_COLOR_TYPE_TAG:
            arg.intValue = a.AsRgbaColorUnchecked();
            break;
        case osc::TIME_TAG_TYPE_TAG:
            // The unsigned 64-bit time tag is stored in the signed intValue, and
            // ofxOscEncodeMessage converts it back to uint64 when writing.
            arg.intValue = int64_t(a.AsTimeTagUnchecked());
            break;
        case osc::TRUE_TYPE_TAG:
            arg.intValue = 1;
            break;
        case osc::FALSE_TYPE_TAG:
        case osc::NIL_TYPE_TAG:
        case osc::INFINITUM_TYPE_TAG:
            break;
        case osc::BLOB_TYPE_TAG: {
            const void* data = nullptr;
            osc::osc_bundle_element_size_t size = 0;
            a.AsBlobUnchecked(data, size);
            // Blob bytes may contain zeros, so they are copied with an explicit length rather than
            // read as a C string.
            arg.text.assign(static_cast<const char*>(data), std::size_t(size));
            break;
        }
        default:
            // oscpack has checked the type tags; '[' and ']' are left to the caller.
            arg.type = OFXOSC_TYPE_NONE;
            break;
    }
    return arg;
}

// The end of the padded string that starts at p, or null when it does not
// end before end or its padding is not all zero (oscpack looks for the end
// at the last byte of each group of four, so other padding would make it
// read a different layout from the one checked here).
const char* stringEnd(const char* p, const char* end) {
    const char* zero = static_cast<const char*>(std::memchr(p, 0, std::size_t(end - p)));
    if (!zero) return nullptr;
    // For "/a" the zero is at offset 2 and length 3 counts it; padding rounds that up to 4, so the
    // next field starts at p + 4, and a 4-character string takes 8 bytes.
    std::size_t length = std::size_t(zero - p) + 1;
    std::size_t padded = (length + 3) & ~std::size_t(3);
    if (std::size_t(end - p) < padded) return nullptr;
    for (const char* q = zero; q < p + padded; ++q)
        if (*q != 0) return nullptr;
    return p + padded;
}

// oscpack checks a message's layout when it reads it, but a blob's size near
// 2^32 wraps its pointer arithmetic and sends it reading outside the
// datagram: so the layout is checked here first, within bounds at every step.
void checkLayout(const char* p, std::size_t size) {
    const char* end = p + size;
    // An empty datagram is treated as having an unterminated address.
    const char* tags = size > 0 ? stringEnd(p, end) : nullptr;
    if (!tags) throw osc::MalformedMessageException("unterminated address");
    if (tags == end) return;  // no type tags: no arguments
    if (*tags != ',') throw osc::MalformedMessageException("no type tags");
    const char* arg = stringEnd(tags, end);
    if (!arg) throw osc::MalformedMessageException("unterminated type tags");
    // The loop stops at the tags' terminating zero, which stringEnd has just confirmed lies inside
    // the datagram, so t stays in bounds while arg walks the argument bytes in step with the tags.
    for (const char* t = tags + 1; *t; ++t) {
        std::size_t need = 0;
        switch (*t) {
            case 'i':
            case 'f':
            case 'c':
            case 'r':
            case 'm':
                need = 4;
                break;
            case 'h':
            case 'd':
            case 't':
                need = 8;
                break;
            case 's':
            case 'S': {
                // arg is tested against end first, so a string tag with no bytes left throws
                // instead of searching an empty range.
                const char* next = arg < end ? stringEnd(arg, end) : nullptr;
                if (!next) throw osc::MalformedMessageException("unterminated string argument");
                arg = next;
                continue;
            }
            case 'b': {
                if (end - arg < 4) throw osc::MalformedMessageException("missing blob size");
                const auto* b = reinterpret_cast<const unsigned char*>(arg);
                std::size_t blob = (std::size_t(b[0]) << 24) | (std::size_t(b[1]) << 16) |
                                   (std::size_t(b[2]) << 8) | std::size_t(b[3]);
                // The four size bytes are big-endian, and need covers them plus the data rounded
                // up to four: a 5-byte blob needs 4 + 8 = 12 bytes.
                need = 4 + ((blob + 3) & ~std::size_t(3));
                break;
            }
            case 'T':
            case 'F':
            case 'N':
            case 'I':
            // Array brackets carry no argument bytes, and readMessage skips them.
            case '[':
            case ']':
                continue;
            default:
                throw osc::MalformedMessageException("unknown type tag");
        }
        // The remaining length is compared before arg moves, so arg never passes end, even for a
        // blob size near 2^32.
        if (std::size_t(end - arg) < need)
            throw osc::MalformedMessageException("arguments exceed message size");
        arg += need;
    }
}

void readMessage(const osc::ReceivedMessage& m, std::vector<ofxOscMessage>& out) {
    // An address given as a bare 32-bit number is rejected, since ofxOscMessage holds its address
    // as text.
    if (m.AddressPatternIsUInt32()) throw osc::MalformedMessageException("numeric address");
    ofxOscMessage message(m.AddressPattern());
    for (auto it = m.ArgumentsBegin(); it != m.ArgumentsEnd(); ++it) {
        // Array brackets only group; their members are read as plain arguments.
        if (it->IsArrayBegin() || it->IsArrayEnd()) continue;
        ofxOscArg arg = readArg(*it);
        // A tag that readArg has no case for fails the whole datagram, the same way the layout
        // checks do.
        if (arg.type == OFXOSC_TYPE_NONE) throw osc::MalformedMessageException("unknown type tag");
        message.addArg(std::move(arg));
    }
    out.push_back(std::move(message));
}

// oscpack walks a bundle's elements by their sizes without looking at the
// sign: a negative size steps back and the walk never ends. So each size is
// checked first: a multiple of four that fits in what is left.
void checkBundleLayout(const char* p, std::size_t size) {
    if (size < 16) throw osc::MalformedBundleException("bundle too short");
    // Elements start at offset 16; each must have a 4-byte size, and the walk stops exactly at
    // size or throws.
    std::size_t at = 16;  // "#bundle", time tag
    while (at < size) {
        if (size - at < 4) throw osc::MalformedBundleException("missing element size");
        const auto* b = reinterpret_cast<const unsigned char*>(p + at);
        std::size_t element = (std::size_t(b[0]) << 24) | (std::size_t(b[1]) << 16) |
                              (std::size_t(b[2]) << 8) | std::size_t(b[3]);
        at += 4;
        // With size 40 and an element at offset 16, at becomes 20 and the size may be at most 20;
        // an element size of 24 throws. size - at cannot underflow, because the 4 size bytes were
        // checked first.
        if (element % 4 != 0 || element > size - at)
            throw osc::MalformedBundleException("element size exceeds bundle");
        at += element;
    }
}

void readBundle(const osc::ReceivedBundle& bundle, int depth, std::vector<ofxOscMessage>& out) {
    // depth is 1 for the outermost bundle, so bundles nested 32 levels deep are read, and a 33rd
    // level throws before any of its elements is walked, which bounds the recursion.
    if (depth > ofxOscMaxBundleDepth)
        throw osc::MalformedBundleException("bundles nested too deep");
    for (auto it = bundle.ElementsBegin(); it != bundle.ElementsEnd(); ++it) {
        if (it->IsBundle()) {
            // Each nested bundle's element sizes are checked before ReceivedBundle walks them, as
            // at the top level.
            checkBundleLayout(it->Contents(), std::size_t(it->Size()));
            readBundle(osc::ReceivedBundle(*it), depth + 1, out);
        } else {
            checkLayout(it->Contents(), std::size_t(it->Size()));
            readMessage(osc::ReceivedMessage(*it), out);
        }
    }
}

std::size_t padded(std::size_t n) {
    return (n + 3) & ~std::size_t(3);
}

// Enough room for the message in a bundle of its own.
std::size_t capacityFor(const ofxOscMessage& message) {
    std::size_t size = 16 + 4;  // "#bundle", time tag, element size
    size += padded(message.getAddress().size() + 1);
    // Each argument takes one type-tag byte, plus the ',' and '\0': two arguments need 4 bytes,
    // and padded(4) is 4.
    size += padded(message.getNumArgs() + 2);  // ',' tags '\0'
    for (const ofxOscArg& arg : message.getArgs())
        size += 8 + padded(arg.text.size() + 1) + 4;
    return size + 16;
}

}  // namespace

bool ofxOscDecodePacket(const char* data, std::size_t size, std::vector<ofxOscMessage>& out,
                        std::string& error) {
    std::vector<ofxOscMessage> messages;
    try {
        // Sizes larger than osc::int32 can hold are refused before size is handed to oscpack.
        if (size > std::size_t(std::numeric_limits<osc::int32>::max()))
            throw osc::MalformedPacketException("packet too large");
        // IsBundle decides which layout checker applies, and the check runs before ReceivedBundle
        // or ReceivedMessage is built over the bytes.
        osc::ReceivedPacket packet(data, size);
        if (packet.IsBundle()) {
            checkBundleLayout(data, size);
            readBundle(osc::ReceivedBundle(packet), 1, messages);
        } else {
            checkLayout(data, size);
            readMessage(osc::ReceivedMessage(packet), messages);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    } catch (...) {
        error = "unknown error";
        return false;
    }
    // Messages reach out only here, after the whole datagram has decoded, so a datagram that fails
    // partway appends nothing.
    for (auto& m : messages)
        out.push_back(std::move(m));
    return true;
}

std::vector<char> ofxOscEncodeMessage(const ofxOscMessage& message, bool wrapInBundle,
                                      std::string& error) {
    // An empty address is refused before any buffer is allocated.
    if (message.getAddress().empty()) {
        error = "empty address";
        return {};
    }
    // The buffer is sized from capacityFor; if the stream runs out of room, oscpack throws, and
    // the catch below turns that into an empty result with error set.
    std::vector<char> buffer(capacityFor(message));
    try {
        osc::OutboundPacketStream p(buffer.data(), buffer.size());
        if (wrapInBundle) p << osc::BeginBundleImmediate;
        p << osc::BeginMessage(message.getAddress().c_str());
        for (const ofxOscArg& arg : message.getArgs()) {
            switch (arg.type) {
                case OFXOSC_TYPE_INT32:
                    p << osc::int32(arg.intValue);
                    break;
                case OFXOSC_TYPE_INT64:
                    p << osc::int64(arg.intValue);
                    break;
                case OFXOSC_TYPE_FLOAT:
                    p << float(arg.realValue);
                    break;
                case OFXOSC_TYPE_DOUBLE:
                    p << arg.realValue;
                    break;
                case OFXOSC_TYPE_STRING:
                    p << arg.text.c_str();
                    break;
                case OFXOSC_TYPE_SYMBOL:
                    p << osc::Symbol(arg.text.c_str());
                    break;
                case OFXOSC_TYPE_CHAR:
                    p << char(arg.intValue);
                    break;
                case OFXOSC_TYPE_MIDI_MESSAGE:
                    p << osc::MidiMessage(osc::uint32(arg.intValue));
                    break;
                case OFXOSC_TYPE_RGBA_COLOR:
                    p << osc::RgbaColor(osc::uint32(arg.intValue));
                    break;
                case OFXOSC_TYPE_TIMETAG:
                    p << osc::TimeTag(osc::uint64(arg.intValue));
                    break;
                case OFXOSC_TYPE_TRUE:
                    p << true;
                    break;
                case OFXOSC_TYPE_FALSE:
                    p << false;
                    break;
                case OFXOSC_TYPE_NIL:
                    p << osc::OscNil;
                    break;
                case OFXOSC_TYPE_INFINITUM:
                    p << osc::Infinitum;
                    break;
                case OFXOSC_TYPE_BLOB:
                    p << osc::Blob(arg.text.data(),
                                   osc::osc_bundle_element_size_t(arg.text.size()));
                    break;
                case OFXOSC_TYPE_NONE:
                    // An argument with no type writes nothing, neither a tag nor bytes.
                    break;
            }
        }
        p << osc::EndMessage;
        if (wrapInBundle) p << osc::EndBundle;
        // The buffer is shrunk to the bytes actually written, which are the datagram.
        buffer.resize(p.Size());
    } catch (const std::exception& e) {
        error = e.what();
        return {};
    }
    return buffer;
}
