// What the OSCQuery server costs the frame: the mixed measuring set of
// bench/mixed-set.py (twelve modules, the Noise modules driving eight of
// them, both gestures playing), its frames measured without a server, then
// with the set's input serving OSCQuery to 50 WebSocket clients that LISTEN
// to every address they may (the bound of 4096 each) while the modules
// move. Every iteration is one frame of the graph view (update with
// routing and publishing, draw, the wait for the drawing); the median and
// 95th percentile are counters in milliseconds. The two medians should lie
// within 0.5 ms of each other: the server's work runs on its own thread,
// and the frame only hands it the values that changed. A third benchmark
// times the frame's own share alone: the namespace gathered and compared.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGl.h"
#include "OscQueryClient.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofxOscSender.h"

namespace {

namespace fs = std::filesystem;

constexpr int kListeners = 50;

int oscPort() {
    return 30000 + int(getpid() % 5000) * 2;
}

ofApp* mixedSetOrNull() {
    static std::shared_ptr<ofApp> app = []() -> std::shared_ptr<ofApp> {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        auto made = std::make_shared<ofApp>();
        made->playIntro = false;
        if (!ofCreateWindow(settings)) return {};
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');
        const fs::path folder =
            fs::temp_directory_path() / ("orvane-oscquery-set-" + std::to_string(getpid()));
        const std::string command = "python3 '" ORVANE_SOURCE_DIR "/bench/mixed-set.py' '" +
                                    folder.string() + "' " + std::to_string(oscPort());
        if (std::system(command.c_str()) != 0) return {};
        if (!made->openSet((folder / "mixed.vrk").string())) return {};
        ofxOscSender sender;
        sender.setup("127.0.0.1", oscPort());
        for (const char* address : {"/gesture/1/transport/play", "/gesture/2/transport/play"}) {
            ofxOscMessage m(address);
            m.addFloatArg(1);
            sender.sendMessage(m, false);
        }
        for (int i = 0; i < 30; ++i) {
            made->update();
            made->draw();
            finish();
            usleep(2000);
        }
        return made;
    }();
    return app && app->menu ? app.get() : nullptr;
}

void measureFrames(benchmark::State& state, ofApp& app) {
    using Clock = std::chrono::steady_clock;
    auto frame = [&app] {
        const auto start = Clock::now();
        app.update();
        app.draw();
        finish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    std::vector<double> frames;
    for (auto _ : state) {
        const double ms = frame();
        frames.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    auto at = [&frames](double q) {
        return frames[std::min(frames.size() - 1, std::size_t(q * double(frames.size())))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
}

void BM_FrameOfTheMixedSetWithoutOscQuery(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    app->setOscQuery(std::to_string(oscPort()), {false, 0});
    measureFrames(state, *app);
}
BENCHMARK(BM_FrameOfTheMixedSetWithoutOscQuery)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void BM_FrameOfTheMixedSetWithFiftyListeners(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    const std::string port = std::to_string(oscPort());
    const int httpPort = oscPort() + 1;
    app->setOscQuery(port, {true, httpPort});
    app->update();
    // Every address with a value, as far as a client's bound reaches.
    const ofJson root = ofJson::parse(httpRequest(httpPort, "GET", "/").body, nullptr, false);
    std::vector<std::string> paths;
    auto walk = [&paths](const ofJson& node, auto& self) -> void {
        if (!node.is_object()) return;
        if (node.contains("VALUE")) paths.push_back(node["FULL_PATH"]);
        if (node.contains("CONTENTS"))
            for (const auto& [key, child] : node["CONTENTS"].items())
                self(child, self);
    };
    walk(root, walk);
    if (paths.size() > OscQueryServer::maxListens) paths.resize(OscQueryServer::maxListens);
    std::vector<std::unique_ptr<WebSocketPeer>> peers;
    for (int i = 0; i < kListeners; ++i) {
        peers.push_back(std::make_unique<WebSocketPeer>());
        if (!peers.back()->connect(httpPort))
            return state.SkipWithError("a WebSocket client could not connect");
        for (const std::string& path : paths)
            peers.back()->sendText(R"({"COMMAND":"LISTEN","DATA":")" + path + "\"}");
    }
    usleep(200000);
    measureFrames(state, *app);
    std::size_t received = 0;
    for (auto& peer : peers)
        received += peer->take(std::chrono::milliseconds(0)).size();
    state.counters["listened"] = double(paths.size());
    state.counters["updates_received"] = double(received);
    peers.clear();
    app->setOscQuery(port, {false, 0});
}
BENCHMARK(BM_FrameOfTheMixedSetWithFiftyListeners)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The frame's own share: the mixed set's namespace gathered and compared
// with the last frame's, the changed values handed to the tree.
void BM_PublishTheMixedSetsNamespace(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    OscQueryTree tree;
    OscQueryPublisher publisher;
    publisher.publish(app->graph, tree);
    int step = 0;
    for (auto _ : state) {
        // The cursors move as the Noise modules move them.
        for (std::size_t m = 0; m < app->graph.modules().size(); ++m)
            app->graph.modules()[m]->controlInput("control/x", float(step % 100) / 100.0f);
        ++step;
        publisher.publish(app->graph, tree);
    }
}
BENCHMARK(BM_PublishTheMixedSetsNamespace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
