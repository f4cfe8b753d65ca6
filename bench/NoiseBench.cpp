// The Noise page on the software renderer: one update of an active page with
// its canvas brought up to date at the map size module creation gives
// (1024 x 1024), its box standing or moved, and whole frames of an
// application holding 12 active Noise modules, in the grid view (every
// canvas drawn as a tile), unconnected or each driving the next one's box,
// and in the graph view.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGl.h"
#include "ModuleNode.h"
#include "NoiseGenerator.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofTime.h"

namespace {

ofJson activeNoise(float centerX) {
    return {{"active", true},  {"center x", centerX}, {"center y", 0.5}, {"radius x", 0.3},
            {"radius y", 0.3}, {"xSpeed", 2},         {"ySpeed", 3}};
}

// An application set up in a hidden 900 x 600 window past its start
// animation, with 12 active Noise modules.
ofApp* twelveNoiseModulesOrNull() {
    static std::shared_ptr<ofApp> app = [] {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        auto made = std::make_shared<ofApp>();
        if (!ofCreateWindow(settings)) return std::shared_ptr<ofApp>();
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');
        for (int i = 0; i < 12; ++i) {
            made->addModule("noise", float(i % 4) / 4.0f, float(i / 4) / 3.0f);
            made->graph.modules().back()->loadJson(activeNoise(0.2f + 0.05f * float(i)));
        }
        return made;
    }();
    return app.get();
}

// With chained set, each module drives the next one's box, whose canvas is
// then drawn whole in every frame; without, each module's box stays.
void connect(ofApp& app, bool chained) {
    app.graph.clearConnections();
    for (std::size_t i = 0; chained && i + 1 < app.graph.modules().size(); ++i) {
        Connection c;
        c.fromId = app.graph.modules()[i]->node().getName();
        c.toId = app.graph.modules()[i + 1]->node().getName();
        app.graph.connect(c);
    }
}

// state.range(0): 0, the box stays (only the dot's surroundings are painted
// again); 1, the box moves in every update, as when another module drives
// it (the whole canvas is painted again).
void BM_NoiseUpdateWithCanvasRedraw(benchmark::State& state) {
    if (!twelveNoiseModulesOrNull()) return state.SkipWithError("no display");
    const bool boxMoves = state.range(0) == 1;
    NoiseGenerator page;
    page.setup("noise/99", 1024, 1024, 300, ofTrueTypeFont(), 20);
    page.setSelected(false);
    page.loadJson(activeNoise(0.5f));
    int step = 0;
    for (auto _ : state) {
        if (boxMoves) page.setControl("control/x", 0.4f + 0.001f * float(step++ % 100));
        page.setSelected(false);
        page.update();
        page.clearQueues();
        finish();
    }
}
BENCHMARK(BM_NoiseUpdateWithCanvasRedraw)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Frames of the application with the canvases painted as now (the time
// reported, as "new_ms") and as before (old_ms: every update paints, on
// screen or not, and the whole canvas when the box moved), one after the
// other in the same run; ratio is old over new.
void frameOfTwelve(benchmark::State& state, int view) {
    ofApp* app = twelveNoiseModulesOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = ViewMode(view);
    connect(*app, state.range(0) == 1);
    auto paintAsBefore = [&](bool before) {
        for (auto& module : app->graph.modules())
            if (auto* node = dynamic_cast<ModuleNode<NoiseGenerator>*>(module.get()))
                node->getPage().fullRedraw = before;
    };
    auto frame = [&](bool before) {
        paintAsBefore(before);
        app->update();
        app->draw();
        finish();
    };
    timeOldBesideNew(
        state, [&](int) { frame(true); }, [&](int) { frame(false); });
    paintAsBefore(false);
}

void BM_FrameOfTwelveNoiseModulesInTheGridView(benchmark::State& state) {
    frameOfTwelve(state, 2);
}
BENCHMARK(BM_FrameOfTwelveNoiseModulesInTheGridView)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FrameOfTwelveNoiseModulesInTheGraphView(benchmark::State& state) {
    frameOfTwelve(state, 0);
}
BENCHMARK(BM_FrameOfTwelveNoiseModulesInTheGraphView)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Grid frames with the canvases' shapes drawn in one batch (new_ms) and one
// draw call a shape as before (old_ms), in the same run; state.range(0) as
// for the grid view above.
void BM_GridFrameOfTwelveNoiseModulesBatchedBesideOneCallAShape(benchmark::State& state) {
    ofApp* app = twelveNoiseModulesOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = ViewMode::grid;
    connect(*app, state.range(0) == 1);
    auto drawing = [&](NoiseGenerator::CanvasDrawing how) {
        for (auto& module : app->graph.modules())
            if (auto* node = dynamic_cast<ModuleNode<NoiseGenerator>*>(module.get()))
                node->getPage().canvasDrawing = how;
    };
    auto frame = [&](NoiseGenerator::CanvasDrawing how) {
        drawing(how);
        app->update();
        app->draw();
        finish();
    };
    timeOldBesideNew(
        state, [&](int) { frame(NoiseGenerator::CanvasDrawing::oneByOne); },
        [&](int) { frame(NoiseGenerator::CanvasDrawing::batched); });
    drawing(NoiseGenerator::CanvasDrawing::batched);
}
BENCHMARK(BM_GridFrameOfTwelveNoiseModulesBatchedBesideOneCallAShape)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
