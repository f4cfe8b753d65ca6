// Autosave: building the set's document in the frame and writing it as the
// writer's thread does, for 30 Interpolate modules of 100 points and for 300
// modules of every kind; and the frames of the 30 x 100 set around an
// autosave against a frame with none.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "AutosaveFolder.h"
#include "BenchGl.h"
#include "BenchSets.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

namespace fs = std::filesystem;

namespace {

enum class Graph { thirtyByHundred, threeHundredModules };

struct AutosaveFixture {
    fs::path folder = fs::temp_directory_path() / "orvane-autosave-bench";
    std::shared_ptr<ofApp> app;

    AutosaveFixture() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        ofSavePrettyJson(folder / "big.vrk", benchsets::bigSet());
        ofSetElapsedTimeMillis(10000);
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        if (!ofCreateWindow(settings)) return;
        app = std::make_shared<ofApp>();
        app->autosaveFolder = folder / "autosave";
        app->autosaveSeconds = 0.001;
        ofGetMainLoop()->setupApp(app);
        app->keyReleased('x');  // past the start animation
        app->takeMidiPorts();
        app->update();  // the menu's first update: nothing to offer
    }
    ~AutosaveFixture() {
        app.reset();
        ofDestroyMainLoop();
        ofClearElapsedTimeOverride();
        fs::remove_all(folder);
    }

    bool show(Graph graph) {
        if (graph == Graph::thirtyByHundred) {
            if (!app->openSet((folder / "big.vrk").string())) return false;
            return app->graph.modules().size() == std::size_t(benchsets::kModules);
        }
        app->clearSet();
        const char* kinds[] = {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"};
        for (int i = 0; i < 300; ++i)
            app->addModule(kinds[i % 6], float(i % 20) / 20.0f, float(i / 20) / 15.0f);
        return app->graph.modules().size() == 300;
    }
};

AutosaveFixture* fixtureOrNull() {
    static AutosaveFixture fixture;
    return fixture.app ? &fixture : nullptr;
}

void buildDocument(benchmark::State& state, Graph graph) {
    AutosaveFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    if (!f->show(graph)) return state.SkipWithError("the set did not load");
    // Only the building counts: an autosave's document is freed on the
    // writer's thread.
    for (auto _ : state) {
        ofJson document = f->app->setDocument();
        state.PauseTiming();
        document = nullptr;
        state.ResumeTiming();
    }
}

void BM_BuildDocumentOfThirtyInterpolateModulesWithHundredPoints(benchmark::State& state) {
    buildDocument(state, Graph::thirtyByHundred);
}
BENCHMARK(BM_BuildDocumentOfThirtyInterpolateModulesWithHundredPoints)
    ->Unit(benchmark::kMillisecond);

void BM_BuildDocumentOfThreeHundredModules(benchmark::State& state) {
    buildDocument(state, Graph::threeHundredModules);
}
BENCHMARK(BM_BuildDocumentOfThreeHundredModules)->Unit(benchmark::kMillisecond);

// The writer thread's part: the text made and the file replaced durably.
void writeAutosave(benchmark::State& state, Graph graph) {
    AutosaveFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    if (!f->show(graph)) return state.SkipWithError("the set did not load");
    const ofJson document = autosaveDocument(f->app->setDocument(), f->folder / "big.vrk");
    const fs::path file = f->folder / "1-1.autosave";
    for (auto _ : state)
        if (!ofSavePrettyJson(file, document, 0)) return state.SkipWithError("not written");
    state.counters["bytes"] = double(fs::file_size(file));
}

void BM_AutosaveWriteOfThirtyInterpolateModulesWithHundredPoints(benchmark::State& state) {
    writeAutosave(state, Graph::thirtyByHundred);
}
BENCHMARK(BM_AutosaveWriteOfThirtyInterpolateModulesWithHundredPoints)
    ->Unit(benchmark::kMillisecond);

void BM_AutosaveWriteOfThreeHundredModules(benchmark::State& state) {
    writeAutosave(state, Graph::threeHundredModules);
}
BENCHMARK(BM_AutosaveWriteOfThreeHundredModules)->Unit(benchmark::kMillisecond);

// Runs of ten graph-view frames of the 30 x 100 set, modified. Autosaving,
// the first of each run is due (the clock a second past the period, an edit
// in hand): the frames after build the document, a few modules each, hand
// it over, and run while the writer's thread writes it. Without, the clock
// stands still and none is due. The counters, in ms: the mean frame and the
// slowest, for the two to be held side by side.
void framesOfThirtyByHundred(benchmark::State& state, bool autosaving) {
    AutosaveFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    if (!f->show(Graph::thirtyByHundred)) return state.SkipWithError("the set did not load");
    f->app->viewMode = ViewMode::graph;
    f->app->autosaveSeconds = 1;
    ofGetMainLoop()->notifyMouseReleased(5, 590, 0);  // an edit: modified
    constexpr int kRun = 10;
    double totalMs = 0, slowestMs = 0;
    for (auto _ : state) {
        if (autosaving) {
            ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + 1000);
            ofGetMainLoop()->notifyMouseReleased(5, 590, 0);
        }
        for (int i = 0; i < kRun; ++i) {
            const auto start = std::chrono::steady_clock::now();
            f->app->update();
            f->app->draw();
            finish();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            totalMs += ms;
            slowestMs = std::max(slowestMs, ms);
        }
    }
    state.counters["mean frame ms"] = totalMs / (double(state.iterations()) * kRun);
    state.counters["slowest frame ms"] = slowestMs;
    f->app->autosaveSeconds = 0.001;
}

void BM_FramesOfThirtyInterpolateModules(benchmark::State& state) {
    framesOfThirtyByHundred(state, false);
}
BENCHMARK(BM_FramesOfThirtyInterpolateModules)->Unit(benchmark::kMillisecond);

void BM_FramesAroundAnAutosaveOfThirtyInterpolateModules(benchmark::State& state) {
    framesOfThirtyByHundred(state, true);
}
BENCHMARK(BM_FramesAroundAnAutosaveOfThirtyInterpolateModules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
