// Our receiver and sender against a second OSC implementation: liblo's
// oscsend and oscdump, run as child processes from argument vectors.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "OscTestSupport.h"
#include "ofxOsc.h"
#include "ofxOscPacket.h"

using namespace std::chrono_literals;
using osctest::listenOnFreePort;
using osctest::receive;

namespace {

// Builds oscsend's argument vector as host, port, then the caller's words in order (address, type
// string, values), and returns osctest::run's result; the tests take 0 as a run that worked.
int oscsend(int port, const std::vector<std::string>& message) {
    std::vector<std::string> argv = {"oscsend", "127.0.0.1", std::to_string(port)};
    argv.insert(argv.end(), message.begin(), message.end());
    return osctest::run(argv);
}

// Each test gets its own receiver, already listening on a free port; a failed ASSERT in SetUp
// stops the test before its body sends anything.
class Liblo : public testing::Test {
  protected:
    void SetUp() override {
        port = listenOnFreePort(receiver);
        ASSERT_NE(port, 0);
    }
    ofxOscReceiver receiver;
    int port = 0;
};

}  // namespace

TEST_F(Liblo, OscsendArgumentsArriveWithTheirAddressAndFloatValues) {
    // "fidTFs" makes six arguments from four values, because T and F carry no value: the values go
    // to f, i, d and s in turn.
    ASSERT_EQ(oscsend(port, {"/liblo/args", "fidTFs", "1.5", "7", "2.25", "hello"}), 0)
        << "oscsend (liblo-tools) did not run";
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    const ofxOscMessage& m = got[0];
    EXPECT_EQ(m.getAddress(), "/liblo/args");
    ASSERT_EQ(m.getNumArgs(), 6u);
    EXPECT_EQ(m.getArgType(0), OFXOSC_TYPE_FLOAT);
    EXPECT_EQ(m.getArgType(1), OFXOSC_TYPE_INT32);
    // The double 2.25 keeps its own type on arrival and is only narrowed when read with
    // getArgAsFloat.
    EXPECT_EQ(m.getArgType(2), OFXOSC_TYPE_DOUBLE);
    EXPECT_EQ(m.getArgType(3), OFXOSC_TYPE_TRUE);
    EXPECT_EQ(m.getArgType(4), OFXOSC_TYPE_FALSE);
    EXPECT_EQ(m.getArgType(5), OFXOSC_TYPE_STRING);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(0), 1.5f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(1), 7.0f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(2), 2.25f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(3), 1.0f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(4), 0.0f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(5), 0.0f);  // a string reads as 0
    EXPECT_EQ(m.getArgAsString(5), "hello");
}

// Each case sends a single argument to an address named after its type letter. For example,
// "/one/d" with "1e3" must read back as 1000. The address check ties every reading to its own
// case.
TEST_F(Liblo, EachTypeAloneGivesItsFloat) {
    struct Case {
        std::string types, value;
        float expected;
    };
    const std::vector<Case> cases = {
        {"f", "-0.75", -0.75f}, {"i", "-12", -12.0f}, {"d", "1e3", 1000.0f},
        {"T", "", 1.0f},        {"F", "", 0.0f},      {"s", "42", 0.0f},
    };
    for (const auto& c : cases) {
        std::vector<std::string> message = {"/one/" + c.types, c.types};
        // T and F take no value word on oscsend's command line, so their empty value pushes
        // nothing; "s" with "42" still reads 0, since a string never reads as a number.
        if (!c.value.empty()) message.push_back(c.value);
        ASSERT_EQ(oscsend(port, message), 0);
        auto got = receive(receiver, 1);
        ASSERT_EQ(got.size(), 1u) << c.types;
        EXPECT_EQ(got[0].getAddress(), "/one/" + c.types);
        EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), c.expected) << c.types;
    }
}

TEST_F(Liblo, MessageWithoutArgumentsReadsZero) {
    ASSERT_EQ(oscsend(port, {"/bare"}), 0);
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/bare");
    EXPECT_EQ(got[0].getNumArgs(), 0u);
    // Index 0 does not exist here, and reading it gives 0 instead of failing.
    EXPECT_EQ(got[0].getArgAsFloat(0), 0.0f);
}

// Forty bad datagrams go first: twenty non-OSC strings and twenty copies of a good bundle cut
// short. Each must count as malformed, so the count is exactly 40, and the receiver must still be
// listening for oscsend's good message.
TEST_F(Liblo, GarbageAndTruncatedPacketsAreDroppedAndOscsendStillGetsThrough) {
    osctest::RawSender raw(port);
    ofxOscMessage good("/x");
    good.addFloatArg(2);
    std::string error;
    std::vector<char> packet = ofxOscEncodeMessage(good, true, error);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(raw.send(std::string("\xff\xfe garbage ") + std::to_string(i)));
        // The cut is 1, 2 or 3 words of four bytes in turn; for example, i = 4 gives 1 + 4 % 3 = 2
        // words, so 8 bytes come off the end.
        ASSERT_TRUE(raw.send(packet.data(), packet.size() - 4 * std::size_t(1 + i % 3)));
    }
    ASSERT_EQ(oscsend(port, {"/after/garbage", "f", "0.5"}), 0);
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/after/garbage");
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), 0.5f);
    EXPECT_EQ(receiver.getMalformedCount(), 40u);
    EXPECT_TRUE(receiver.isListening());
}

// Runs the other direction: our sender's datagrams, decoded and printed as text by oscdump, which
// runs as a child process.
TEST(LibloDump, OurBundlesArePrintedByOscdumpWithAddressAndFloat) {
    int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) did not start";
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", port));
    ofxOscMessage m("/orvane/level");
    m.addFloatArg(0.75f);
    ofxOscMessage second("/orvane/pair");
    second.addFloatArg(-2.5f).addFloatArg(1);
    // oscdump binds its port some time after it starts: send until it prints.
    const std::string line = "/orvane/level f 0.750000";
    std::string output;
    auto end = std::chrono::steady_clock::now() + 10s;
    while (output.find(line) == std::string::npos && std::chrono::steady_clock::now() < end) {
        sender.sendMessage(m);  // wrapped in a bundle of its own
        output = dump.readOutput(100ms);
    }
    EXPECT_NE(output.find(line), std::string::npos) << "oscdump printed:\n" << output;
    // Once the first line has printed, oscdump's port is bound, so the second message is sent only
    // once and then just waited for.
    ASSERT_TRUE(sender.sendMessage(second));
    // The int 1 went in through addFloatArg, so it is written as a float, which gives the type
    // tags "ff".
    const std::string pair = "/orvane/pair ff -2.500000 1.000000";
    end = std::chrono::steady_clock::now() + 5s;
    while (output.find(pair) == std::string::npos && std::chrono::steady_clock::now() < end)
        output = dump.readOutput(100ms);
    EXPECT_NE(output.find(pair), std::string::npos) << "oscdump printed:\n" << output;
}
