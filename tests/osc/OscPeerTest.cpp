// The peer that sends from the port it listens on, against liblo's oscsend
// and oscdump and a raw socket that sees where datagrams come from.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "OscTestSupport.h"
#include "ofxOscPacket.h"
#include "ofxOscPeer.h"

using namespace std::chrono_literals;

namespace {

// Takes messages from the peer until one arrives or the time is up.
std::optional<ofxOscMessage> nextMessage(ofxOscPeer& peer, std::chrono::milliseconds wait = 5s) {
    // Filled in by getNextMessage inside the polled lambda, so it holds the taken message once
    // waitFor reports success.
    ofxOscMessage m;
    // waitFor calls the lambda every 2 ms until it returns true or the wait has passed; on timeout
    // the caller gets nullopt.
    if (osctest::waitFor([&] { return peer.getNextMessage(m); }, wait)) return m;
    return std::nullopt;
}

}  // namespace

TEST(OscPeer, ListensOnAPortOfItsOwnAndTellsWhoSentEachMessage) {
    ofxOscPeer peer;
    // Port 0 lets the peer take any free port, and getPort then reports the one it bound, hence
    // the check that it is above 0.
    ASSERT_TRUE(peer.setup(0));
    ASSERT_GT(peer.getPort(), 0);
    // run spawns oscsend without a shell and returns its exit status, or -1 when it could not be
    // spawned or waited for, so anything but 0 means the tool is missing or failed.
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(peer.getPort()),
                            "/nsm/client/open", "sss", "/tmp/a", "b", "c"}),
              0)
        << "oscsend (liblo-tools) did not run";
    std::optional<ofxOscMessage> m = nextMessage(peer);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getAddress(), "/nsm/client/open");
    EXPECT_EQ(m->getArgAsString(0), "/tmp/a");
    EXPECT_EQ(m->getArgAsString(2), "c");
    EXPECT_EQ(m->getRemoteHost(), "127.0.0.1");
    EXPECT_GT(m->getRemotePort(), 0);
    // oscsend sends from a socket of its own, so the sender's port seen here differs from the port
    // the peer listens on.
    EXPECT_NE(m->getRemotePort(), peer.getPort());
    // Reuses *m only as a target: after one send and one take the queue must be empty.
    EXPECT_FALSE(peer.getNextMessage(*m)) << "one message sent, one taken";
}

TEST(OscPeer, SendsFromThePortItListensOnSoThatAnAnswerReachesIt) {
    ofxOscPeer peer, other;
    ASSERT_TRUE(peer.setup(0));
    ASSERT_TRUE(other.setup(0));
    ofxOscMessage hello("/hello");
    hello.addIntArg(7);
    ASSERT_TRUE(peer.sendMessage(hello, "localhost", other.getPort()));
    std::optional<ofxOscMessage> got = nextMessage(other);
    ASSERT_TRUE(got);
    // The source port of peer's datagram equals its listening port, which is why replying to the
    // reported host and port reaches peer's queue below.
    EXPECT_EQ(got->getRemotePort(), peer.getPort());
    ofxOscMessage answer("/answer");
    ASSERT_TRUE(other.sendMessage(answer, got->getRemoteHost(), got->getRemotePort()));
    std::optional<ofxOscMessage> back = nextMessage(peer);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getAddress(), "/answer");
}

TEST(OscPeer, ABareMessageReadsInOscdumpWithItsTypes) {
    const int port = osctest::freeUdpPort();
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(port)}, true);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) did not start";
    ofxOscPeer peer;
    ASSERT_TRUE(peer.setup(0));
    ofxOscMessage m("/nsm/server/announce");
    m.addStringArg("Orvane").addStringArg(":dirty:").addStringArg("orvane").addIntArg(1).addIntArg(
        1);
    // The line oscdump prints for this message: address, type tags sssii, the quoted strings, then
    // the two ints.
    const std::string line = "/nsm/server/announce sssii \"Orvane\" \":dirty:\" \"orvane\" 1 1";
    std::string output;
    // oscdump binds its port some time after it starts: send until it prints.
    auto end = std::chrono::steady_clock::now() + 10s;
    // Each pass sends once and waits up to 100 ms for more output; repeats are harmless since find
    // needs just one matching line. The loop ends after 10 s at most.
    while (output.find(line) == std::string::npos && std::chrono::steady_clock::now() < end) {
        peer.sendMessage(m, "127.0.0.1", port);
        output = dump.readOutput(100ms);
    }
    EXPECT_NE(output.find(line), std::string::npos) << "oscdump printed:\n" << output;
}

TEST(OscPeer, AMalformedDatagramIsDroppedAndTheNextStillArrives) {
    ofxOscPeer peer;
    ASSERT_TRUE(peer.setup(0));
    osctest::RawSender sender(peer.getPort());
    sender.send(std::string("not osc at all"));
    std::string error;
    sender.send(ofxOscEncodeMessage(ofxOscMessage("/after"), false, error));
    std::optional<ofxOscMessage> m = nextMessage(peer);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getAddress(), "/after");
    // Read only after /after, which was sent after the junk, has come through; the junk datagram
    // is the single malformed one.
    EXPECT_EQ(peer.getMalformedCount(), 1u);
}

TEST(OscPeer, APortInUseOrOutOfRangeIsRefusedAndLeavesItInert) {
    ofxOscPeer first, second;
    ASSERT_TRUE(first.setup(0));
    EXPECT_FALSE(second.setup(first.getPort()));
    EXPECT_FALSE(second.isReady());
    // 70000 is above 65535, the largest UDP port, so it is refused as well.
    EXPECT_FALSE(second.setup(70000));
    ofxOscMessage m;
    EXPECT_FALSE(second.getNextMessage(m));
    // A refused setup leaves second unable to receive or to send.
    EXPECT_FALSE(second.sendMessage(ofxOscMessage("/x"), "127.0.0.1", first.getPort()));
    // first is ready, yet a send to a .invalid name, which never resolves, still returns false.
    EXPECT_FALSE(first.sendMessage(ofxOscMessage("/x"), "no-such-host.invalid", 9));
}
