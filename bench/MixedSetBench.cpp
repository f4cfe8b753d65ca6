// Frames of the application with real sets, as a performer runs them: the
// mixed measuring set of bench/mixed-set.py (twelve modules, two of each
// kind, all active, the Noise modules driving eight of the others and both
// gestures playing, started over OSC through the set's input) and six
// Trigger modules of 100 zones, each driven by a Noise module. Each view is
// measured on its own: the graph view, the grid view and the page view of
// each module. Every benchmark iteration is one frame (update with routing,
// draw, and the wait for the drawing); the median and the 95th percentile
// of the frames are reported as counters, in milliseconds.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGl.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofGLRenderer.h"
#include "ofxOscSender.h"

namespace {

namespace fs = std::filesystem;

// The OSC input port of the mixed set; the set's own default is left to
// the program run by hand.
constexpr int kMixedSetPort = 47727;

// A hidden window of the program's size with an application set up in it
// past its start animation.
std::shared_ptr<ofApp> makeApp() {
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    settings.visible = false;
    auto app = std::make_shared<ofApp>();
    app->playIntro = false;
    if (!ofCreateWindow(settings)) return {};
    ofGetMainLoop()->setupApp(app);
    app->keyReleased('x');
    app->update();
    app->draw();
    return app;
}

// The application of this process (one window per process), made on first use.
ofApp* appOrNull() {
    static std::shared_ptr<ofApp> app = makeApp();
    return app && app->menu ? app.get() : nullptr;
}

// The mixed set written by bench/mixed-set.py into a folder of its own;
// empty when the script could not write it.
std::string writeMixedSet() {
    const fs::path folder =
        fs::temp_directory_path() / ("orvane-mixed-set-" + std::to_string(getpid()));
    const std::string command = "python3 '" ORVANE_SOURCE_DIR "/bench/mixed-set.py' '" +
                                folder.string() + "' " + std::to_string(kMixedSetPort);
    if (std::system(command.c_str()) != 0) return {};
    return (folder / "mixed.vrk").string();
}

// The frames of a view: warm-up frames first (a page shown for the first
// time brings its buffers up to date), then one frame per iteration.
// before runs ahead of each frame's update.
template <class Before = void (*)()>
void measureFrames(
    benchmark::State& state, ofApp& app, ViewMode view, int page, Before before = [] {}) {
    app.viewMode = view;
    if (view == ViewMode::page) app.selectModule(page);
    using Clock = std::chrono::steady_clock;
    auto frame = [&app, &before] {
        before();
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
    for (auto& module : app.graph.modules())
        module->setSelected(false);
    app.viewMode = ViewMode::graph;
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    auto at = [&frames](double q) {
        return frames[std::min(frames.size() - 1, std::size_t(q * double(frames.size())))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["fps"] = 1e3 / at(0.5);
}

// The mixed set, loaded once, with its gestures playing.
ofApp* mixedSetOrNull() {
    static ofApp* loaded = []() -> ofApp* {
        ofApp* app = appOrNull();
        if (!app) return nullptr;
        const std::string path = writeMixedSet();
        if (path.empty() || !app->openSet(path)) return nullptr;
        ofxOscSender sender;
        sender.setup("127.0.0.1", kMixedSetPort);
        for (const char* address : {"/gesture/1/transport/play", "/gesture/2/transport/play"}) {
            ofxOscMessage m(address);
            m.addFloatArg(1);
            sender.sendMessage(m, false);
        }
        // Some frames for the messages to cross the loopback and be routed.
        for (int i = 0; i < 30; ++i) {
            app->update();
            app->draw();
            finish();
            usleep(2000);
        }
        return app;
    }();
    return loaded;
}

// The frames of the view state.range(0) names: 0 the graph view, 1 the
// grid view, 2 + k the page of module k (its name the label).
void measureView(benchmark::State& state, ofApp& app) {
    const int view = int(state.range(0));
    if (view >= 2) state.SetLabel(app.graph.modules()[std::size_t(view - 2)]->node().getName());
    measureFrames(state, app,
                  view == 0   ? ViewMode::graph
                  : view == 1 ? ViewMode::grid
                              : ViewMode::page,
                  view - 2);
}

// state.range(0): the view, as measureView takes it.
void BM_FrameOfTheMixedSet(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    measureView(state, *app);
}
BENCHMARK(BM_FrameOfTheMixedSet)
    ->ArgName("view")
    ->DenseRange(0, 13)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// The graph view of the mixed set with its nodes and connections drawn one
// call a shape, as the graph view drew them before it gathered them into a
// batch: the baseline beside view 0 above.
void BM_FrameOfTheMixedSetGraphViewOneCallAShape(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    app->graphDrawing = ofApp::GraphDrawing::oneByOne;
    measureFrames(state, *app, ViewMode::graph, -2);
    app->graphDrawing = ofApp::GraphDrawing::batched;
}
BENCHMARK(BM_FrameOfTheMixedSetGraphViewOneCallAShape)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// Views of the mixed set with every immediate draw through the one program
// that chooses its colour and texture by uniforms, as before each kind of
// draw had a program of its own: the baseline beside the same views above.
void BM_FrameOfTheMixedSetThroughTheOneProgram(benchmark::State& state) {
    ofApp* app = mixedSetOrNull();
    if (!app) return state.SkipWithError("no display, or the mixed set could not be written");
    ofgl::Renderer::get().oneProgram = true;
    measureView(state, *app);
    ofgl::Renderer::get().oneProgram = false;
}
BENCHMARK(BM_FrameOfTheMixedSetThroughTheOneProgram)
    ->ArgName("view")
    ->DenseRange(0, 13)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// Six active Trigger modules of 100 zones each, the set replacing the mixed
// one; every frame moves each map's control (as a controller would) along
// its own circle.
ofApp* sixTriggersOrNull() {
    static ofApp* made = []() -> ofApp* {
        ofApp* app = appOrNull();
        if (!app) return nullptr;
        app->clearSet();
        for (int m = 0; m < 6; ++m) {
            app->addModule("trigger", 0.1f + 0.13f * float(m), 0.4f);
            ofJson zones = ofJson::array();
            for (int i = 0; i < 100; ++i)
                zones.push_back(
                    {{"id", i},
                     {"parameters", {{"1/1", 0.5}}},
                     {"pos", {{"x", 0.05 + 0.09 * (i % 10)}, {"y", 0.05 + 0.09 * (i / 10)}}},
                     {"radius", 0.04},
                     {"switch", i % 2 == 0},
                     {"threshold", 0.5}});
            const ofJson data = {{"active", true},
                                 {"parameters", {"1/1"}},
                                 {"points", zones},
                                 {"selected", {"", ""}}};
            if (!app->graph.modules().back()->loadJson(data)) return nullptr;
        }
        return app;
    }();
    return made;
}

// state.range(0): 0 the graph view, 1 the grid view.
void BM_FrameOfSixTriggersOfHundredZones(benchmark::State& state) {
    ofApp* app = sixTriggersOrNull();
    if (!app) return state.SkipWithError("no display");
    struct Mover {
        ofApp& app;
        int step = 0;
        void operator()() {
            const float t = 0.05f * float(step++);
            for (std::size_t m = 0; m < app.graph.modules().size(); ++m) {
                const float phase = float(m);
                app.graph.modules()[m]->controlInput("control/x",
                                                     0.5f + 0.4f * std::cos(t + phase));
                app.graph.modules()[m]->controlInput("control/y",
                                                     0.5f + 0.4f * std::sin(t + phase));
            }
        }
    } move{*app};
    measureFrames(state, *app, state.range(0) == 0 ? ViewMode::graph : ViewMode::grid, 0, move);
}
BENCHMARK(BM_FrameOfSixTriggersOfHundredZones)
    ->ArgName("view")
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
