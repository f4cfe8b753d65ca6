// MIDI: from the library's callback to the application's queue, and a
// control change through a real JACK connection (our output into our
// input) when a server is reachable.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ofLog.h"
#include "ofxMidi.h"
#include "ofxMidiDispatcher.h"

namespace {

// What the application's listener does: lock, append a copy,
// trim to fewer than 20, unlock.
struct AppQueue : ofxMidiListener {
    void newMidiMessage(const ofxMidiMessage& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(message);
        while (queue.size() >= 20)
            queue.erase(queue.begin());
        ++received;
    }
    std::mutex mutex;
    std::vector<ofxMidiMessage> queue;
    std::atomic<int> received{0};
};

// The work on the MIDI thread for one message: from RtMidi's bytes to the
// record in the application's queue (ofxMidiIn's callback hands the bytes
// to this dispatcher).
void BM_MidiCallbackToQueue(benchmark::State& state) {
    ofxMidiDispatcher dispatcher;
    AppQueue app;
    dispatcher.addListener(&app);
    dispatcher.open("ofxMidiOut Client:orvane bench");
    const unsigned char cc[3] = {0xB0, 7, 100};
    for (auto _ : state)
        dispatcher.deliver(cc, 3, 0.001);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiCallbackToQueue);

// The same while the main thread takes the queue as the routing pass does,
// so that the lock is contended.
void BM_MidiCallbackToQueueContended(benchmark::State& state) {
    ofxMidiDispatcher dispatcher;
    AppQueue app;
    dispatcher.addListener(&app);
    dispatcher.open("ofxMidiOut Client:orvane bench");
    std::atomic<bool> stop{false};
    std::thread main([&] {
        std::vector<ofxMidiMessage> batch;
        while (!stop) {
            {
                std::lock_guard<std::mutex> lock(app.mutex);
                batch.swap(app.queue);
            }
            batch.clear();
            std::this_thread::yield();
        }
    });
    const unsigned char cc[3] = {0xB0, 7, 100};
    for (auto _ : state)
        dispatcher.deliver(cc, 3, 0.001);
    stop = true;
    main.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiCallbackToQueueContended);

// A control change sent by our output until our input's listener has it,
// through the JACK server: bounded below by the server's period (1024
// frames at 48 kHz, 21.3 ms, with the test command's dummy driver).
void BM_MidiJackLoopback(benchmark::State& state) {
    ofSetLogLevel(OF_LOG_SILENT);
    ofxMidiOut out;
    if (ofxMidiGetApi() == MIDI_API_NONE || !out.openVirtualPort("orvane bench")) {
        state.SkipWithError("no MIDI server reachable");
        return;
    }
    std::string name;
    for (const auto& p : ofxMidiIn::getInPortList())
        if (p.find("orvane bench") != std::string::npos) name = p;
    ofxMidiIn in;
    AppQueue app;
    in.addListener(&app);
    if (name.empty() || !in.openPort(name)) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Until the connection is live.
    for (int i = 0; i < 500 && app.received == 0; ++i) {
        out.sendControlChange(16, 127, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto _ : state) {
        int before = app.received;
        out.sendControlChange(1, 7, 64);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (app.received == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (app.received == before) {
            state.SkipWithError("a message was lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiJackLoopback)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
