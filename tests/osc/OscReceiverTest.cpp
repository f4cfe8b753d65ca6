/*
 * Exercises ofxOscSender and ofxOscReceiver over loopback UDP. OscLoopback binds a receiver to a
 * free port and points a sender at it. The tests check delivery order, bundle unpacking, the
 * counting of malformed and dropped datagrams, a second setup, stop, move, and the refusal of bad
 * ports and hosts. The receiver takes datagrams on a thread of its own, so each check on its queue
 * or counters waits through the osctest helpers rather than reading once. Datagrams built with
 * oscpack or sent through RawSender reach the receiver without passing the sender's own checks.
 * Two tests push the queue past its count limit and past its byte limit and check which messages
 * survive.
 */
#include <gtest/gtest.h>

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "OscTestSupport.h"
#include "ThreadLogCapture.h"
#include "ofxOsc.h"
#include "ofxOscPacket.h"

using namespace std::chrono_literals;
using osctest::listenOnFreePort;
using osctest::receive;
using osctest::waitFor;

namespace {

// Copies what oscpack has written so far; Size counts only the bytes written, so this is called
// after the final EndBundle.
std::vector<char> bytes(const osc::OutboundPacketStream& p) {
    return std::vector<char>(p.Data(), p.Data() + p.Size());
}

class OscLoopback : public testing::Test {
  protected:
    void SetUp() override {
        // listenOnFreePort tries up to ten ports and returns 0 when none of them could be set up.
        port = listenOnFreePort(receiver);
        ASSERT_NE(port, 0) << "no free UDP port could be bound";
        // A failed assertion in SetUp keeps the test body from running at all.
        ASSERT_TRUE(sender.setup("127.0.0.1", port));
    }
    ofxOscReceiver receiver;
    ofxOscSender sender;
    int port = 0;
};

}  // namespace

TEST_F(OscLoopback, MessageArrivesWithAddressArgumentsAndSender) {
    EXPECT_TRUE(receiver.isListening());
    EXPECT_EQ(receiver.getPort(), port);
    EXPECT_FALSE(receiver.hasWaitingMessages());
    ofxOscMessage m("/orvane/test");
    // The -3 is an int literal handed to addFloatArg, so it arrives as the float -3.0 checked
    // below.
    m.addFloatArg(0.5f).addStringArg("label").addFloatArg(-3);
    ASSERT_TRUE(sender.sendMessage(m));
    // receive drains everything waiting until at least one message has come, so a size of exactly
    // 1 also shows nothing extra arrived.
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/orvane/test");
    ASSERT_EQ(got[0].getNumArgs(), 3u);
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), 0.5f);
    EXPECT_EQ(got[0].getArgAsString(1), "label");
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(2), -3.0f);
    EXPECT_EQ(got[0].getRemoteHost(), "127.0.0.1");
    EXPECT_GT(got[0].getRemotePort(), 0);
    EXPECT_FALSE(receiver.hasWaitingMessages());
    ofxOscMessage none;
    EXPECT_FALSE(receiver.getNextMessage(none));
}

TEST_F(OscLoopback, MessagesArriveInTheOrderSentBareOrInBundles) {
    for (int i = 0; i < 50; ++i) {
        ofxOscMessage m("/n");
        m.addIntArg(i);
        // The second argument alternates between true and false, so consecutive messages take the
        // two forms the test name speaks of; their order must survive the mix.
        ASSERT_TRUE(sender.sendMessage(m, i % 2 == 0));
    }
    auto got = receive(receiver, 50);
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(got[std::size_t(i)].getArgAsInt(0), i);
    // The counter counts messages, not datagrams: 50 whatever form they travelled in.
    EXPECT_EQ(receiver.getReceivedCount(), 50u);
}

TEST_F(OscLoopback, BundleOfSeveralMessagesIsUnpackedInOrder) {
    char buffer[1024];
    osc::OutboundPacketStream p(buffer, sizeof(buffer));
    // /first sits in the outer bundle, /second in a nested one, and /third in the outer bundle
    // again after the nested one ends; the expected order follows the bytes.
    p << osc::BeginBundleImmediate << osc::BeginMessage("/first") << 1.0f << osc::EndMessage
      << osc::BeginBundleImmediate << osc::BeginMessage("/second") << 2.0f << osc::EndMessage
      << osc::EndBundle << osc::BeginMessage("/third") << 3.0f << osc::EndMessage << osc::EndBundle;
    // Sent from a raw socket, so the bundle comes from oscpack and not from ofxOscSender.
    osctest::RawSender raw(port);
    ASSERT_TRUE(raw.send(bytes(p)));
    auto got = receive(receiver, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].getAddress(), "/first");
    EXPECT_EQ(got[1].getAddress(), "/second");
    EXPECT_EQ(got[2].getAddress(), "/third");
    EXPECT_FLOAT_EQ(got[2].getArgAsFloat(0), 3.0f);
}

TEST_F(OscLoopback, MalformedDatagramsAreDroppedCountedAndTheNextGoodOneArrives) {
    ThreadLogCapture log;
    osctest::RawSender raw(port);
    ofxOscMessage good("/good");
    good.addFloatArg(1);
    std::string error;
    std::vector<char> packet = ofxOscEncodeMessage(good, true, error);
    ASSERT_TRUE(raw.send(std::string("this is no OSC")));
    // The explicit length 20 keeps the embedded zero bytes, where a plain string literal would
    // stop at the first one. The datagram opens with the bundle marker but does not hold a whole
    // element.
    ASSERT_TRUE(raw.send(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40", 20)));
    // Everything but the last four bytes of an otherwise valid packet.
    ASSERT_TRUE(raw.send(packet.data(), packet.size() - 4));  // truncated
    // Only the first 13 bytes of the same packet.
    ASSERT_TRUE(raw.send(packet.data(), 13));
    std::vector<char> big(9000, 'x');  // longer than the receive buffer: cut short
    ASSERT_TRUE(raw.send(big));
    ASSERT_TRUE(raw.send(packet));
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/good");
    // Five bad datagrams went before the good one: the text, the short bundle, two cut copies and
    // the oversized one. The counter is updated on the receiver's thread, so it is polled rather
    // than read once.
    EXPECT_TRUE(waitFor([&] { return receiver.getMalformedCount() == 5; }));
    EXPECT_EQ(receiver.getMalformedCount(), 5u);
    EXPECT_TRUE(receiver.isListening());
    EXPECT_TRUE(log.contains("dropped a malformed datagram")) << log.text();
}

TEST_F(OscLoopback, SetupAgainMovesToTheNewPortAndForgetsWhatWaited) {
    ofxOscMessage m("/old");
    ASSERT_TRUE(sender.sendMessage(m));
    ASSERT_TRUE(waitFor([&] { return receiver.hasWaitingMessages(); }));
    // Calls setup again on the same receiver; the /old message still waiting from the first port
    // must be discarded.
    int second = listenOnFreePort(receiver);
    ASSERT_NE(second, 0);
    EXPECT_FALSE(receiver.hasWaitingMessages());
    ofxOscSender other;
    // Given as "localhost", so the sender resolves a name rather than taking an address.
    ASSERT_TRUE(other.setup("localhost", second));
    ofxOscMessage n("/new");
    ASSERT_TRUE(other.sendMessage(n));
    auto got = receive(receiver, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/new");
}

TEST_F(OscLoopback, StoppedReceiverKeepsWhatWaitedAndTakesNoMore) {
    ofxOscMessage m("/before");
    ASSERT_TRUE(sender.sendMessage(m));
    ASSERT_TRUE(waitFor([&] { return receiver.hasWaitingMessages(); }));
    receiver.stop();
    EXPECT_FALSE(receiver.isListening());
    ofxOscMessage after("/after");
    // The result is ignored on purpose: only what the stopped receiver holds is checked. The 100
    // ms sleep would give a receiver still listening time to take it.
    sender.sendMessage(after);
    std::this_thread::sleep_for(100ms);
    auto got = osctest::drain(receiver);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getAddress(), "/before");
}

TEST_F(OscLoopback, MovedReceiverGoesOnListening) {
    ofxOscReceiver moved = std::move(receiver);
    ofxOscMessage m("/moved");
    ASSERT_TRUE(sender.sendMessage(m));
    auto got = receive(moved, 1);
    ASSERT_EQ(got.size(), 1u);
    // The moved-from receiver reports that it neither listens nor holds messages.
    EXPECT_FALSE(receiver.isListening());
    EXPECT_FALSE(receiver.hasWaitingMessages());
}

TEST(OscReceiver, PortInUseIsLoggedAndTheReceiverStaysInert) {
    ofxOscReceiver first;
    int port = listenOnFreePort(first);
    ASSERT_NE(port, 0);
    ThreadLogCapture log;
    ofxOscReceiver second;
    EXPECT_FALSE(second.setup(port));
    EXPECT_FALSE(second.isListening());
    // A refused setup leaves the port reported as 0.
    EXPECT_EQ(second.getPort(), 0);
    EXPECT_TRUE(log.contains("cannot listen on UDP port " + std::to_string(port))) << log.text();
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", port));
    ofxOscMessage m("/x");
    sender.sendMessage(m);
    // The datagram sent to the shared port reaches first, which holds it, and never second.
    ASSERT_TRUE(waitFor([&] { return first.hasWaitingMessages(); }));
    EXPECT_FALSE(second.hasWaitingMessages());
}

TEST(OscReceiver, PortsOutsideTheRangeAreRefused) {
    ThreadLogCapture log;
    ofxOscReceiver r;
    // Unlike ofxOscPeer::setup, which takes 0 as any free port, the receiver refuses 0.
    EXPECT_FALSE(r.setup(0));
    EXPECT_FALSE(r.setup(-1));
    EXPECT_FALSE(r.setup(70000));
    EXPECT_FALSE(r.isListening());
    // Each of the three refusals logs exactly one line.
    EXPECT_EQ(log.count("cannot listen on UDP port"), 3u) << log.text();
}

TEST(OscReceiver, DestroyingStopsTheThreadPromptly) {
    // Thirty rounds; when i % 3 == 1 the thread gets 5 ms to start first, so destruction is tried
    // both before and after it reaches its loop, each round bounded by 2 s.
    for (int i = 0; i < 30; ++i) {
        auto start = std::chrono::steady_clock::now();
        {
            ofxOscReceiver r;
            ASSERT_NE(listenOnFreePort(r), 0);
            // Sometimes before the thread reaches its loop, sometimes after.
            if (i % 3 == 1) std::this_thread::sleep_for(5ms);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "round " << i;
    }
}

TEST(OscReceiver, QueueKeepsTheNewestMessagesUpToItsLimit) {
    ofxOscReceiver r;
    int port = listenOnFreePort(r);
    ASSERT_NE(port, 0);
    ofxOscSender s;
    ASSERT_TRUE(s.setup("127.0.0.1", port));
    // 1500 more messages than the queue may hold, so 1500 of them must be dropped if all arrive.
    const int total = int(ofxOscReceiver::queueLimit) + 1500;
    for (int i = 0; i < total; ++i) {
        ofxOscMessage m("/q");
        m.addIntArg(i);
        s.sendMessage(m);
        // Sending pauses while more than 128 datagrams are unprocessed, so losses come from the
        // queue and not from the kernel's socket buffer.
        osctest::keepUp(r, uint64_t(i + 1));
    }
    // Wait until nothing more comes in.
    uint64_t last = 0;
    waitFor([&] {
        uint64_t now = r.getReceivedCount();
        // Settled once every message is counted, or once a nonzero count is unchanged across a 100
        // ms pause; the first pass cannot settle on a partial count because last starts at 0.
        bool settled = now == uint64_t(total) || (now == last && now > 0);
        last = now;
        if (!settled) std::this_thread::sleep_for(100ms);
        return settled;
    });
    uint64_t received = r.getReceivedCount();
    ASSERT_GT(received, ofxOscReceiver::queueLimit) << "too few messages came through";
    EXPECT_EQ(r.getNumWaitingMessages(), ofxOscReceiver::queueLimit);
    // Each message received once the queue is full pushes out one, so drops equal received minus
    // the limit.
    EXPECT_EQ(r.getDroppedCount(), received - ofxOscReceiver::queueLimit);
    auto got = osctest::drain(r);
    ASSERT_EQ(got.size(), ofxOscReceiver::queueLimit);
    for (std::size_t i = 1; i < got.size(); ++i)
        ASSERT_LT(got[i - 1].getArgAsInt(0), got[i].getArgAsInt(0));
    // Exact ends are checked only when nothing was lost before the queue: then the oldest kept is
    // i = 1500, which is total minus the limit, and the newest is total - 1.
    if (received == uint64_t(total)) {
        EXPECT_EQ(got.front().getArgAsInt(0), total - int(ofxOscReceiver::queueLimit));
        EXPECT_EQ(got.back().getArgAsInt(0), total - 1);
    }
}

TEST(OscReceiver, QueueIsBoundedInBytesToo) {
    ofxOscReceiver r;
    int port = listenOnFreePort(r);
    ASSERT_NE(port, 0);
    ofxOscSender s;
    ASSERT_TRUE(s.setup("127.0.0.1", port));
    // Each message carries this 3500-byte string, so the byte limit is reached long before the
    // count limit.
    const std::string text(3500, 'b');
    const int total = 4000;
    for (int i = 0; i < total; ++i) {
        ofxOscMessage m("/big");
        m.addStringArg(text);
        s.sendMessage(m);
        // A smaller lead of 32 here, since each datagram is large.
        osctest::keepUp(r, uint64_t(i + 1), 32);
    }
    // Wait until nothing more comes in.
    uint64_t last = 0;
    waitFor([&] {
        uint64_t now = r.getReceivedCount();
        bool settled = now == uint64_t(total) || (now == last && now > 0);
        last = now;
        if (!settled) std::this_thread::sleep_for(100ms);
        return settled;
    });
    uint64_t received = r.getReceivedCount();
    std::size_t waiting = r.getNumWaitingMessages();
    // About 2,300 such messages fit in the bytes: the count limit is not reached.
    ASSERT_GT(received, ofxOscReceiver::queueByteLimit / text.size()) << "too few came through";
    EXPECT_LT(waiting * text.size(), ofxOscReceiver::queueByteLimit);
    // At least half of the byte limit's worth must still wait; the queue is not emptied far below
    // its bound.
    EXPECT_GT(waiting, ofxOscReceiver::queueByteLimit / (2 * text.size()));
    EXPECT_LT(waiting, ofxOscReceiver::queueLimit);
    // Each message received and not waiting was dropped.
    EXPECT_EQ(r.getDroppedCount(), received - waiting);
}

TEST(OscSender, UnresolvableHostIsLoggedAndTheSenderStaysInert) {
    ThreadLogCapture log;
    ofxOscSender s;
    EXPECT_FALSE(s.setup("no-such-host.invalid", 9000));
    EXPECT_FALSE(s.isReady());
    ofxOscMessage m("/x");
    EXPECT_FALSE(s.sendMessage(m));
    EXPECT_TRUE(log.contains("cannot be resolved")) << log.text();
    // An empty host is refused and logged as unresolvable, raising that count to 2.
    EXPECT_FALSE(s.setup("", 9000));  // the menu lets ":9000" through
    EXPECT_FALSE(s.isReady());
    EXPECT_EQ(log.count("cannot be resolved"), 2u) << log.text();
    // 0 and 65536 fall outside 1 to 65535 and are logged as not a port number.
    EXPECT_FALSE(s.setup("127.0.0.1", 0));
    EXPECT_FALSE(s.setup("127.0.0.1", 65536));
    EXPECT_EQ(log.count("not a port number"), 2u) << log.text();
}

TEST(OscSender, RepeatedSendFailuresAreLoggedOnce) {
    int port = osctest::freeUdpPort();  // nobody listens there
    ofxOscSender s;
    ASSERT_TRUE(s.setup("127.0.0.1", port));
    ThreadLogCapture log;
    ofxOscMessage m("/nobody");
    m.addFloatArg(1);
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
        if (!s.sendMessage(m)) ++failures;
        // The pause lets the refusal of one send be reported on a later one; with 20 sends at
        // least one fails, yet only one log line appears and the sender stays ready.
        std::this_thread::sleep_for(2ms);  // the refusal comes back between sends
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(log.count("failed"), 1u) << log.text();
    EXPECT_TRUE(s.isReady());
}

TEST(OscSender, MessageWithoutAddressIsNotSent) {
    ofxOscReceiver r;
    int port = listenOnFreePort(r);
    ASSERT_NE(port, 0);
    ofxOscSender s;
    ASSERT_TRUE(s.setup("127.0.0.1", port));
    ThreadLogCapture log;
    // A message with an empty address is refused before anything is sent, and the refusal is
    // logged.
    EXPECT_FALSE(s.sendMessage(ofxOscMessage("")));
    EXPECT_TRUE(log.contains("empty address")) << log.text();
}

TEST(OscSender, ShutDownSenderSendsNothing) {
    ofxOscReceiver r;
    int port = listenOnFreePort(r);
    ASSERT_NE(port, 0);
    ofxOscSender s;
    ASSERT_TRUE(s.setup("127.0.0.1", port));
    EXPECT_EQ(s.getHost(), "127.0.0.1");
    EXPECT_EQ(s.getPort(), port);
    s.shutdown();
    EXPECT_FALSE(s.isReady());
    ofxOscMessage m("/x");
    EXPECT_FALSE(s.sendMessage(m));
    std::this_thread::sleep_for(50ms);
    // After shutdown, nothing reaches r within 50 ms.
    EXPECT_FALSE(r.hasWaitingMessages());
}
