// 100,000 messages at one receiver as fast as loopback takes them: the
// receiver's queue (ofxOscReceiver::queueLimit messages, queueByteLimit
// bytes) bounds the memory, and the receiver can go in the middle.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "OscTestSupport.h"
#include "ofxOsc.h"

using namespace std::chrono_literals;

namespace {

constexpr int floodSize = 100000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// AddressSanitizer keeps up to 256 MiB of freed memory aside (its
// quarantine) and the sanitizers shadow the rest: only the plain build's
// figure says much.
constexpr std::size_t allowedGrowth = std::size_t(512) << 20;
#else
constexpr std::size_t allowedGrowth = std::size_t(48) << 20;
#endif

// Sends floodSize messages of three floats and a short string, as fast as
// the socket takes them, from its own thread.
class Flood {
  public:
    explicit Flood(int port) {
        sender_.setup("127.0.0.1", port);
        thread_ = std::thread([this] {
            for (int i = 0; i < floodSize && !stop_; ++i) {
                ofxOscMessage m("/flood/value");
                m.addFloatArg(float(i)).addFloatArg(0.5f).addFloatArg(1).addStringArg("flood");
                if (sender_.sendMessage(m)) ++sent_;
            }
        });
    }
    ~Flood() {
        stop_ = true;
        join();
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    int sent() const { return sent_; }

  private:
    ofxOscSender sender_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

}  // namespace

TEST(OscFlood, MemoryStaysBoundedWhenNobodyTakesTheMessages) {
    ofxOscReceiver receiver;
    int port = osctest::listenOnFreePort(receiver);
    ASSERT_NE(port, 0);
    std::size_t before = osctest::residentBytes();
    std::size_t peak = before;
    auto start = std::chrono::steady_clock::now();
    {
        Flood flood(port);
        std::atomic<bool> done{false};
        std::thread watch([&] {
            while (!done) {
                peak = std::max(peak, osctest::residentBytes());
                EXPECT_LE(receiver.getNumWaitingMessages(), ofxOscReceiver::queueLimit);
                std::this_thread::sleep_for(5ms);
            }
        });
        flood.join();
        EXPECT_EQ(flood.sent(), floodSize);
        // What is still in the socket's buffer comes in.
        uint64_t last = ~uint64_t(0);
        osctest::waitFor([&] {
            uint64_t now = receiver.getReceivedCount();
            bool settled = now == last;
            last = now;
            std::this_thread::sleep_for(50ms);
            return settled;
        });
        done = true;
        watch.join();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, osctest::residentBytes());
    uint64_t received = receiver.getReceivedCount();
    std::printf(
        "flood: %d sent, %llu queued by the receiver (%llu dropped from the full queue, "
        "the rest lost in the kernel), %zu waiting, resident memory %.1f MiB before, "
        "%.0f KiB more at most, in %.2f s\n",
        floodSize, (unsigned long long)received, (unsigned long long)receiver.getDroppedCount(),
        receiver.getNumWaitingMessages(), double(before) / (1 << 20), double(peak - before) / 1024,
        seconds);
    EXPECT_GT(received, ofxOscReceiver::queueLimit);
    EXPECT_EQ(receiver.getNumWaitingMessages(), ofxOscReceiver::queueLimit);
    EXPECT_EQ(receiver.getDroppedCount(), received - ofxOscReceiver::queueLimit);
    EXPECT_LT(peak - before, allowedGrowth);
    // The newest stayed: the last waiting message is the last one queued.
    auto got = osctest::drain(receiver);
    ASSERT_EQ(got.size(), ofxOscReceiver::queueLimit);
    for (std::size_t i = 1; i < got.size(); ++i)
        ASSERT_LT(got[i - 1].getArgAsFloat(0), got[i].getArgAsFloat(0));
}

TEST(OscFlood, DrainingReceiverKeepsUpWithoutLosingOrder) {
    ofxOscReceiver receiver;
    int port = osctest::listenOnFreePort(receiver);
    ASSERT_NE(port, 0);
    Flood flood(port);
    float previous = -1;
    uint64_t taken = 0;
    bool ordered = true;
    auto drainOnce = [&] {
        ofxOscMessage m;
        while (receiver.getNextMessage(m)) {
            ordered = ordered && m.getArgAsFloat(0) > previous;
            previous = m.getArgAsFloat(0);
            ++taken;
        }
    };
    while (flood.sent() < floodSize) {
        drainOnce();
        std::this_thread::sleep_for(1ms);  // about a frame's work, many times a frame
    }
    flood.join();
    osctest::waitFor([&] {
        uint64_t before = receiver.getReceivedCount();
        std::this_thread::sleep_for(50ms);
        return receiver.getReceivedCount() == before;
    });
    drainOnce();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(taken + receiver.getDroppedCount(), receiver.getReceivedCount());
    EXPECT_GT(taken, uint64_t(floodSize) / 10);
    std::printf("flood while draining: %llu of %d taken, %llu dropped from the queue\n",
                (unsigned long long)taken, floodSize,
                (unsigned long long)receiver.getDroppedCount());
}

TEST(OscFlood, ReceiverCanBeDestroyedInTheMiddleOfAFlood) {
    for (int round = 0; round < 3; ++round) {
        auto receiver = std::make_unique<ofxOscReceiver>();
        int port = osctest::listenOnFreePort(*receiver);
        ASSERT_NE(port, 0);
        Flood flood(port);
        ASSERT_TRUE(osctest::waitFor([&] { return receiver->getReceivedCount() > 1000; }));
        auto start = std::chrono::steady_clock::now();
        receiver.reset();
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 1s) << "destroying the receiver took "
                            << std::chrono::duration<double>(took).count() << " s";
        std::printf("receiver destroyed in the middle of a flood in %.3f ms\n",
                    std::chrono::duration<double, std::milli>(took).count());
        // The flood goes on into a closed port; the sender copes.
        flood.join();
    }
}
