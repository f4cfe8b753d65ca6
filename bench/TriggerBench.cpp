// The Trigger map on the software renderer: a whole frame's update while
// active (occupancy test, output list and the redraw of every zone into the
// 1024 x 1024 frame buffer module creation gives) with 20, 100 and 500
// triggers; the same zones drawn as four immediate-mode circles each, the
// way the mesh replaces; the drift of the most triggers a map holds after a
// short and a long frame; the page's share of a frame (update and draw); and
// that frame with the control moving, on screen and off, and the frame of
// its grid tile, through the zone layer beside the whole redraw every
// frame, in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include "BenchGl.h"
#include "TriggerPage.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofTime.h"

namespace {

// n triggers at random places, each with two parameters.
void fill(TriggerMap& map, int n) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.02f, 0.98f);
    for (int i = 0; i < n; ++i) {
        Trigger t;
        t.setPosition({unit(random), unit(random)});
        t.setRadius(0.02f + 0.06f * unit(random));
        t.setThreshold(0.75f);
        t.setParameters({{"1/1", unit(random)}, {"1/2", unit(random)}});
        map.addTrigger(t);
    }
}

// A control on a slow circle, as a hand moves it.
glm::vec2 controlAt(int step) {
    float a = float(step) * 0.05f;
    return {0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a)};
}

void BM_TriggerUpdateActive(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    TriggerMap map;
    map.setup(1024, 1024);
    map.setControls({{0, 0}});
    fill(map, int(state.range(0)));
    map.active = true;
    int step = 0;
    for (auto _ : state) {
        map.setControl(controlAt(step++), 0);
        map.update();
        finish();
    }
}
BENCHMARK(BM_TriggerUpdateActive)
    ->Arg(20)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The zones as four immediate-mode circles per trigger, for comparison.
void BM_TriggerZonesAsSingleCircles(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    TriggerMap map;
    map.setup(1024, 1024);
    fill(map, int(state.range(0)));
    ofFbo fbo;
    fbo.allocate(1024, 1024);
    for (auto _ : state) {
        ofPushStyle();
        fbo.begin();
        ofClear(80, 80, 80, 0);
        ofSetCircleResolution(100);
        ofSetColor(80);
        ofDrawRectangle(0, 0, 1024, 1024);
        for (const Trigger& t : map.points) {
            glm::vec2 c = t.getPosition() * 1024.0f;
            float r = t.getRadius() * 1024, e = r * t.getThreshold();
            ofSetColor(0);
            ofDrawCircle(c.x, c.y, r + 2);
            ofSetColor(200);
            ofDrawCircle(c.x, c.y, r);
            ofSetColor(0);
            ofDrawCircle(c.x, c.y, e + 2);
            ofSetColor(t.getColor());
            ofDrawCircle(c.x, c.y, e);
        }
        fbo.end();
        ofPopStyle();
        finish();
    }
}
BENCHMARK(BM_TriggerZonesAsSingleCircles)
    ->Arg(20)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The drift of the most triggers a map holds, with no frame buffer: one
// update after a frame of 1/60 s, and one after a frame of half a second,
// which the drift makes up in 30 steps of its own.
void BM_TriggerDriftOfTheMostTriggers(benchmark::State& state) {
    TriggerMap map;
    fill(map, TriggerMap::maxTriggers);
    map.driftSpeed = 1;
    const std::uint64_t frameMs = std::uint64_t(state.range(0));
    std::uint64_t ms = 10000;
    ofSetElapsedTimeMillis(ms);
    map.update();
    for (auto _ : state) {
        ms += frameMs;
        ofSetElapsedTimeMillis(ms);
        map.update();
        benchmark::DoNotOptimize(map.points.data());
    }
    ofClearElapsedTimeOverride();
}
BENCHMARK(BM_TriggerDriftOfTheMostTriggers)->Arg(17)->Arg(500)->Unit(benchmark::kMicrosecond);

class BenchTriggerPage : public TriggerPage {
  public:
    TriggerMap& triggers() { return map; }
};

// The page shown: its update (the map's, the panel's) and its draw into the
// window, as one module's share of a frame.
void BM_TriggerPageFrame(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    BenchTriggerPage page;
    page.setup("trigger/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
    fill(page.triggers(), int(state.range(0)));
    page.controlInput("active", 1);
    int step = 0;
    for (auto _ : state) {
        glm::vec2 c = controlAt(step++);
        page.controlInput("control/x", c.x);
        page.controlInput("control/y", c.y);
        page.setSelected(true);
        page.update();
        page.draw();
        page.clearQueues();
        finish();
    }
}
BENCHMARK(BM_TriggerPageFrame)
    ->Arg(20)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The two pages the layered benchmarks time, with n zones each and active:
// one drawing through its layers, one redrawing the whole map every frame.
void setUpLayeredAndWhole(BenchTriggerPage& layered, BenchTriggerPage& whole, int n) {
    for (BenchTriggerPage* page : {&layered, &whole}) {
        page->setup("trigger/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
        fill(page->triggers(), n);
        page->controlInput("active", 1);
    }
    whole.triggers().fullRedraw = true;
}

// One frame of a page with the control at c: its update, then its page
// view drawn into the window, nothing (a page nobody sees, as the graph
// runs it) or its grid tile 140 wide, as the grid view shows six modules.
enum class TriggerView { page, offScreen, tile };
void triggerFrame(BenchTriggerPage& page, glm::vec2 c, TriggerView view) {
    page.controlInput("control/x", c.x);
    page.controlInput("control/y", c.y);
    page.setSelected(view == TriggerView::page);
    page.setOnScreen(view != TriggerView::offScreen);
    page.update();
    if (view == TriggerView::page) page.draw();
    if (view == TriggerView::tile) page.drawThumbnail(20, 20, 140, 140, 4);
    page.clearQueues();
    finish();
}

// One untimed frame of each page in view: the zone layer is drawn whole on
// a page's first frame (and after a zone changes), which the frames of a
// control moving over standing zones do not pay.
void primeLayeredAndWhole(BenchTriggerPage& layered, BenchTriggerPage& whole, TriggerView view) {
    for (BenchTriggerPage* page : {&layered, &whole})
        triggerFrame(*page, controlAt(-1), view);
}

// One frame of two pages side by side with the control moving: the zones
// drawn through their own layer (the time reported, as "new_ms") and a
// whole redraw every frame (old_ms); ratio is old over new. On screen the
// frame is the page's update and its draw into the window; off screen the
// update alone, as the graph runs a page nobody sees.
void BM_TriggerPageLayeredBesideWholeRedraw(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    const int n = int(state.range(0));
    const bool onScreen = state.range(1) != 0;
    BenchTriggerPage layered, whole;
    setUpLayeredAndWhole(layered, whole, n);
    const TriggerView view = onScreen ? TriggerView::page : TriggerView::offScreen;
    primeLayeredAndWhole(layered, whole, view);
    timeOldBesideNew(
        state, [&](int i) { triggerFrame(whole, controlAt(i), view); },
        [&](int i) { triggerFrame(layered, controlAt(i), view); });
}
BENCHMARK(BM_TriggerPageLayeredBesideWholeRedraw)
    ->ArgNames({"zones", "on_screen"})
    ->ArgsProduct({{100, 500}, {1, 0}})
    ->UseManualTime()
    // A fixed count: off screen the layered frame takes so little that
    // reaching the minimum time on it would run the whole redraw for minutes.
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One frame of the page's grid tile with the control moving, as the grid
// view shows six modules: the update with the page on screen and the tile
// drawn 140 wide into the window, through the zone layer, the cross-hair's
// bands and the labels in one call (new_ms) beside the whole redraw and a
// call per label (old_ms), in the same run.
void BM_TriggerTileLayeredBesideWholeRedraw(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    const int n = int(state.range(0));
    BenchTriggerPage layered, whole;
    setUpLayeredAndWhole(layered, whole, n);
    primeLayeredAndWhole(layered, whole, TriggerView::tile);
    timeOldBesideNew(
        state, [&](int i) { triggerFrame(whole, controlAt(i), TriggerView::tile); },
        [&](int i) { triggerFrame(layered, controlAt(i), TriggerView::tile); });
}
BENCHMARK(BM_TriggerTileLayeredBesideWholeRedraw)
    ->ArgName("zones")
    ->Arg(100)
    ->Arg(500)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
