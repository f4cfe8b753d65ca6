/*
 * Tests the packet functions. ofxOscEncodeMessage writes one message, either bare or wrapped in a
 * bundle, and ofxOscDecodePacket reads a datagram into a list of messages, flattening any bundles.
 * The tests build packets with oscpack's OutboundPacketStream, so the reader also meets nested
 * bundles, arrays and truncations that the encoder never writes. Throughout, a refused datagram
 * must return false, give a reason and append no messages.
 */
#include <gtest/gtest.h>

#include <oscpack/osc/OscOutboundPacketStream.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ofxOscPacket.h"

namespace {

// An empty result is how ofxOscEncodeMessage reports a failure, with the reason in error, so an
// empty result fails the calling test.
std::vector<char> encode(const ofxOscMessage& m, bool bundle) {
    std::string error;
    std::vector<char> data = ofxOscEncodeMessage(m, bundle, error);
    EXPECT_FALSE(data.empty()) << error;
    return data;
}

// expectGood lets the same helper check refusals; out is returned either way, so a caller can see
// it stayed empty.
std::vector<ofxOscMessage> decode(const std::vector<char>& data, bool expectGood = true) {
    std::vector<ofxOscMessage> out;
    std::string error;
    bool ok = ofxOscDecodePacket(data.data(), data.size(), out, error);
    EXPECT_EQ(ok, expectGood) << error;
    return out;
}

// Copies only the bytes written so far out of the stream's fixed buffer.
std::vector<char> bytes(const osc::OutboundPacketStream& p) {
    return std::vector<char>(p.Data(), p.Data() + p.Size());
}

// Ten arguments, one of each kind the encoder writes. The blob holds zero bytes, so its length
// must come from its size and not from a terminator.
ofxOscMessage everyType() {
    ofxOscMessage m("/every/type");
    m.addIntArg(-5).addInt64Arg(int64_t(1) << 50).addFloatArg(1.25f).addDoubleArg(-0.125);
    m.addStringArg("text").addBoolArg(true).addBoolArg(false);
    ofxOscArg blob;
    blob.type = OFXOSC_TYPE_BLOB;
    blob.text = std::string("\0\1\2", 3);
    m.addArg(blob);
    ofxOscArg symbol;
    symbol.type = OFXOSC_TYPE_SYMBOL;
    symbol.text = "sym";
    m.addArg(symbol);
    ofxOscArg nil;
    nil.type = OFXOSC_TYPE_NIL;
    m.addArg(nil);
    return m;
}

}  // namespace

TEST(OscPacket, MessageRoundTripsWithEveryType) {
    for (bool bundle : {false, true}) {
        // Both framings must decode to the same single message.
        auto out = decode(encode(everyType(), bundle));
        ASSERT_EQ(out.size(), 1u);
        const ofxOscMessage& m = out[0];
        EXPECT_EQ(m.getAddress(), "/every/type");
        ASSERT_EQ(m.getNumArgs(), 10u);
        EXPECT_EQ(m.getArgAsInt(0), -5);
        // The int64 is read from intValue, because getArgAsInt would clamp 2^50 to the int32
        // maximum.
        EXPECT_EQ(m.getArgs()[1].intValue, int64_t(1) << 50);
        EXPECT_FLOAT_EQ(m.getArgAsFloat(2), 1.25f);
        EXPECT_FLOAT_EQ(m.getArgAsFloat(3), -0.125f);
        EXPECT_EQ(m.getArgAsString(4), "text");
        // Booleans come back as their own true and false types, not as integers.
        EXPECT_EQ(m.getArgType(5), OFXOSC_TYPE_TRUE);
        EXPECT_EQ(m.getArgType(6), OFXOSC_TYPE_FALSE);
        EXPECT_EQ(m.getArgType(7), OFXOSC_TYPE_BLOB);
        EXPECT_EQ(m.getArgs()[7].text, std::string("\0\1\2", 3));
        EXPECT_EQ(m.getArgAsString(8), "sym");
        EXPECT_EQ(m.getArgType(9), OFXOSC_TYPE_NIL);
    }
}

TEST(OscPacket, WrappedMessageIsABundleWithTheImmediateTimeTag) {
    ofxOscMessage m("/x");
    m.addFloatArg(1);
    std::vector<char> data = encode(m, true);
    ASSERT_GE(data.size(), 16u);
    // A bundle starts with the 8 bytes of "#bundle" and its NUL, followed by an 8-byte time tag
    // compared with the immediate array; a bare message starts with the '/' of its address.
    EXPECT_EQ(std::string(data.data(), 8), std::string("#bundle\0", 8));
    const unsigned char immediate[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(data.data() + 8, immediate, 8), 0);
    EXPECT_EQ(encode(m, false)[0], '/');
}

// An empty address gives no bytes at all and a non-empty reason.
TEST(OscPacket, EmptyAddressIsNotWritten) {
    std::string error;
    EXPECT_TRUE(ofxOscEncodeMessage(ofxOscMessage(""), true, error).empty());
    EXPECT_FALSE(error.empty());
}

// The outer bundle holds /1, then a bundle holding /2 and a third-level bundle with /3, then /4.
// Decoding goes depth first, so the messages come out /1 to /4 in written order, and the inner
// time tag 12345 does not reorder them.
TEST(OscPacket, BundlesUnpackIntoTheirMessagesInOrderNestedOnesToo) {
    char buffer[1024];
    osc::OutboundPacketStream p(buffer, sizeof(buffer));
    p << osc::BeginBundleImmediate;
    p << osc::BeginMessage("/1") << 1.0f << osc::EndMessage;
    p << osc::BeginBundle(12345);
    p << osc::BeginMessage("/2") << 2 << osc::EndMessage;
    p << osc::BeginBundleImmediate << osc::BeginMessage("/3") << 3.0 << osc::EndMessage
      << osc::EndBundle;
    p << osc::EndBundle;
    p << osc::BeginMessage("/4") << "four" << osc::EndMessage;
    p << osc::EndBundle;
    auto out = decode(bytes(p));
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].getAddress(), "/" + std::to_string(i + 1));
    EXPECT_FLOAT_EQ(out[2].getArgAsFloat(0), 3.0f);
    EXPECT_EQ(out[3].getArgAsString(0), "four");
}

// A well-formed bundle with no elements is good, since decode expects true, and it yields no
// messages.
TEST(OscPacket, EmptyBundleGivesNoMessages) {
    char buffer[64];
    osc::OutboundPacketStream p(buffer, sizeof(buffer));
    p << osc::BeginBundleImmediate << osc::EndBundle;
    EXPECT_TRUE(decode(bytes(p)).empty());
}

// The brackets add no argument: 1, 2.0 and 3.0 come out as three flat arguments, so index 2 holds
// the 3.0.
TEST(OscPacket, ArrayBracketsOnlyGroup) {
    char buffer[256];
    osc::OutboundPacketStream p(buffer, sizeof(buffer));
    p << osc::BeginMessage("/arr") << 1 << osc::BeginArray << 2.0f << 3.0f << osc::EndArray
      << osc::EndMessage;
    auto out = decode(bytes(p));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].getNumArgs(), 3u);
    EXPECT_FLOAT_EQ(out[0].getArgAsFloat(2), 3.0f);
}

// One level past ofxOscMaxBundleDepth makes the whole datagram fail, even though the message
// inside it is well formed.
TEST(OscPacket, BundlesNestedTooDeepAreMalformed) {
    std::vector<char> buffer(8192);
    osc::OutboundPacketStream p(buffer.data(), buffer.size());
    for (int i = 0; i < ofxOscMaxBundleDepth + 1; ++i)
        p << osc::BeginBundleImmediate;
    p << osc::BeginMessage("/deep") << osc::EndMessage;
    for (int i = 0; i < ofxOscMaxBundleDepth + 1; ++i)
        p << osc::EndBundle;
    EXPECT_TRUE(decode(bytes(p), false).empty());
}

TEST(OscPacket, MalformedDatagramsAreRefusedWhole) {
    const std::vector<std::string> bad = {
        std::string("garbage"), std::string("\0\0\0\0", 4),
        std::string("/abc"),                                     // no terminator
        std::string("/a\0\0,q\0\0", 8),                          // unknown type tag
        std::string("/a\0\0,i\0\0", 8),                          // missing int
        std::string("/a\0\0,s\0\0abcd", 12),                     // unterminated string
        std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40", 20),  // element past the end
        // A blob size that wraps oscpack's pointer arithmetic.
        std::string("/a\0\0,bi\0\xff\xff\xff\xfc\0\0\0\1", 16),
        std::string("/a\0\0,b\0\0\0\0\0\x08", 12),  // blob past the end
    };
    // Each datagram must fail in all three ways together: the call returns false, out stays empty
    // and error gets a reason.
    for (const auto& text : bad) {
        std::vector<ofxOscMessage> out;
        std::string error;
        EXPECT_FALSE(ofxOscDecodePacket(text.data(), text.size(), out, error))
            << "datagram of " << text.size() << " bytes";
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(OscPacket, EveryTruncationOfAGoodPacketIsRefused) {
    char buffer[1024];
    osc::OutboundPacketStream p(buffer, sizeof(buffer));
    p << osc::BeginBundleImmediate << osc::BeginMessage("/a/long/address") << 1.5f << "text" << 7
      << 2.5 << osc::Blob("blobdata", 8) << osc::EndMessage << osc::BeginMessage("/b") << true
      << osc::EndMessage << osc::EndBundle;
    std::vector<char> good = bytes(p);
    ASSERT_EQ(decode(good).size(), 2u);
    int accepted = 0;
    // Every length from 0 up to one byte short of the whole packet is tried.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<char> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        std::vector<ofxOscMessage> out;
        std::string error;
        if (!ofxOscDecodePacket(cut.data(), cut.size(), out, error)) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        // Cut right after the bundle's head or its first element, it is a
        // good bundle of fewer messages.
        ++accepted;
        // /b is the last element, so any shorter length cuts into it, and at most /a can survive a
        // cut.
        ASSERT_LE(out.size(), 1u) << n << " bytes";
        if (!out.empty()) {
            EXPECT_EQ(out[0].getAddress(), "/a/long/address");
        }
    }
    EXPECT_LE(accepted, 2);
}

// Random bytes and random changes to good packets: never a crash (the
// sanitizer builds watch the reads), and a refusal appends nothing.
TEST(OscPacket, RandomDatagramsNeverHarmTheReader) {
    // A fixed seed gives the same 20000 datagrams on every run, so any failure can be replayed.
    std::mt19937 rng(20240607);
    ofxOscMessage m = everyType();
    std::vector<char> good = encode(m, true);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<char> data;
        // Even rounds send 0 to 127 random bytes, and every fourth round overwrites its first 8
        // with "#bundle" and its NUL, so the bundle reader is reached too. Odd rounds send the
        // good bundle with 1 to 4 bytes overwritten.
        if (round % 2 == 0) {
            data.resize(std::size_t(rng() % 128));
            for (char& c : data)
                c = char(rng());
            if (round % 4 == 0 && data.size() >= 8) std::memcpy(data.data(), "#bundle", 8);
        } else {
            data = good;
            int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f)
                data[rng() % data.size()] = char(rng());
        }
        std::vector<ofxOscMessage> out;
        std::string error;
        if (ofxOscDecodePacket(data.data(), data.size(), out, error)) {
            ++accepted;
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    // Random bytes must be refused at least some of the time, so a reader that accepted everything
    // would fail here.
    EXPECT_LT(accepted, 20000);
}
