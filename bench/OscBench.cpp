// OSC over loopback: one message's round trip through our sender, the
// kernel and our receiver's thread, messages per second in batches, and
// the cost of writing and reading a datagram.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ofLog.h"
#include "ofxOsc.h"
#include "ofxOscPacket.h"

namespace {

// A receiver on a free port and a sender aimed at it.
struct Loopback {
    Loopback() {
        for (int port = 47000; port < 47100 && !ok; ++port)
            ok = receiver.setup(port) && sender.setup("127.0.0.1", port);
    }
    // Waits for one message; false after a second without one.
    bool take(ofxOscMessage& m) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!receiver.getNextMessage(m))
            if (std::chrono::steady_clock::now() > end) return false;
        return true;
    }
    ofxOscReceiver receiver;
    ofxOscSender sender;
    bool ok = false;
};

ofxOscMessage sample() {
    ofxOscMessage m("/module/interpolate/1/x");
    m.addFloatArg(0.25f).addFloatArg(0.5f).addFloatArg(0.75f);
    return m;
}

// Send one message (in a bundle, as the routing sends), wait until the
// receiver's queue hands it out: one round trip per iteration.
void BM_OscLoopbackRoundTrip(benchmark::State& state) {
    ofSetLogLevel(OF_LOG_SILENT);
    Loopback loop;
    if (!loop.ok) {
        state.SkipWithError("no UDP port");
        return;
    }
    ofxOscMessage out = sample(), in;
    for (auto _ : state) {
        loop.sender.sendMessage(out);
        if (!loop.take(in)) {
            state.SkipWithError("a message was lost");
            break;
        }
        benchmark::DoNotOptimize(in);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscLoopbackRoundTrip)->UseRealTime();

// A batch of messages sent back to back, then taken: messages per second
// when the receiver's thread works alongside the sender.
void BM_OscLoopbackBatch(benchmark::State& state) {
    ofSetLogLevel(OF_LOG_SILENT);
    Loopback loop;
    if (!loop.ok) {
        state.SkipWithError("no UDP port");
        return;
    }
    const int batch = int(state.range(0));
    ofxOscMessage out = sample(), in;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            loop.sender.sendMessage(out);
        for (int i = 0; i < batch; ++i)
            if (!loop.take(in)) {
                state.SkipWithError("a message was lost");
                return;
            }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_OscLoopbackBatch)->Arg(16)->Arg(64)->UseRealTime();

void BM_OscEncodeBundle(benchmark::State& state) {
    ofxOscMessage m = sample();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(ofxOscEncodeMessage(m, true, error));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscEncodeBundle);

void BM_OscDecodeBundle(benchmark::State& state) {
    std::string error;
    std::vector<char> data = ofxOscEncodeMessage(sample(), true, error);
    std::vector<ofxOscMessage> out;
    for (auto _ : state) {
        out.clear();
        ofxOscDecodePacket(data.data(), data.size(), out, error);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OscDecodeBundle);

}  // namespace

BENCHMARK_MAIN();
