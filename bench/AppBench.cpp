// One frame of a full graph in the graph and grid views, and one routing
// pass over many busy connections.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGl.h"
#include "RecordingModule.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofTime.h"

namespace {

// An application set up in a hidden window, with 50 modules and 100
// connections between them.
ofApp* fullGraphOrNull() {
    static std::shared_ptr<ofApp> app = [] {
        ofGLWindowSettings settings;
        settings.setSize(900, 600);
        settings.visible = false;
        auto made = std::make_shared<ofApp>();
        if (!ofCreateWindow(settings)) return std::shared_ptr<ofApp>();
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');  // past the start animation
        const char* kinds[] = {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"};
        for (int i = 0; i < 50; ++i)
            made->addModule(kinds[i % 6], float(i % 10) / 10.0f, float(i / 10) / 5.0f);
        for (int i = 0; i < 100; ++i) {
            Connection c;
            c.fromId = made->graph.modules()[std::size_t(i % 50)]->node().getName();
            c.toId = made->graph.modules()[std::size_t((i * 7 + 3) % 50)]->node().getName();
            made->graph.connect(c);
        }
        return made;
    }();
    return app.get();
}

void frameIn(benchmark::State& state, int view) {
    static ofApp* app = fullGraphOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = view;
    for (auto _ : state) {
        app->update();
        app->draw();
        finish();
    }
}

void BM_FrameOfFiftyModulesInTheGraphView(benchmark::State& state) {
    frameIn(state, 0);
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGraphView)->Unit(benchmark::kMillisecond);

void BM_FrameOfFiftyModulesInTheGridView(benchmark::State& state) {
    frameIn(state, 2);
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGridView)->Unit(benchmark::kMillisecond);

// 100 connections, each from a module that queued 50 values, to modules.
void BM_RoutingPassOfHundredConnectionsWithFiftyValues(benchmark::State& state) {
    ofApp app;
    app.midiQueueLimit = 20;
    std::vector<RecordingModule*> modules;
    for (int i = 0; i < 20; ++i) {
        auto m = std::make_unique<RecordingModule>("interpolate", i + 1, true, false, false);
        modules.push_back(m.get());
        app.graph.addModule(std::move(m));
    }
    for (int i = 0; i < 100; ++i) {
        Connection c;
        c.fromId = "interpolate/" + std::to_string(i % 20 + 1);
        c.toId = "interpolate/" + std::to_string((i * 3 + 1) % 20 + 1);
        app.graph.connect(c);
    }
    std::vector<ValueMessage> values;
    for (int v = 0; v < 50; ++v)
        values.push_back({"param" + std::to_string(v), float(v) / 50.0f});
    for (auto _ : state) {
        state.PauseTiming();
        for (RecordingModule* m : modules) {
            m->valueQueue = values;
            m->midiCalls.clear();
        }
        state.ResumeTiming();
        app.routeValues();
    }
}
BENCHMARK(BM_RoutingPassOfHundredConnectionsWithFiftyValues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
