// The Interpolate map on the software renderer: one interpolation (a query
// image rendered and read back) at 5, 60 and 127 points, and a whole frame's
// update while active with the cursor's cell shown (that plus the view image
// at the map size module creation gives, 1024 x 1024). The same with every
// cone rendered again for each query (the "Full" runs) is the baseline that
// the map's cached images are measured against.

#include <benchmark/benchmark.h>

#include <random>

#include "BenchGl.h"
#include "NNI.h"
#include "NNIFullRendering.h"
#include "ofAppRunner.h"
#include "ofFbo.h"

namespace {

// A map of n random points, each with one parameter, its index image drawn.
void fill(NNI& map, int n) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.02f, 0.98f);
    map.setup(1024, 1024);
    map.addParameter("1/1", 0);
    map.addParameter("1/2", 0);
    for (int i = 0; i < n; ++i) {
        Point point({unit(random), unit(random)});
        point.setParameters({{"1/1", unit(random)}, {"1/2", unit(random)}});
        map.addPoint(point);
    }
    map.update();
    map.interpolate({0.5f, 0.5f}, false);
}

// Cursor positions on a slow circle, as a hand moves it.
glm::vec2 cursorAt(int step) {
    float a = float(step) * 0.05f;
    return {0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a)};
}

void BM_Interpolate(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    NNI map;
    fill(map, int(state.range(0)));
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.interpolate(cursorAt(step++), false));
}
BENCHMARK(BM_Interpolate)
    ->Arg(5)
    ->Arg(60)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UpdateActiveWithCursorCell(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    NNI map;
    fill(map, int(state.range(0)));
    map.active = true;
    map.setShowCursorCell(true);
    int step = 0;
    for (auto _ : state) {
        map.setCursor(cursorAt(step++));
        map.update();
        finish();
    }
}
BENCHMARK(BM_UpdateActiveWithCursorCell)
    ->Arg(5)
    ->Arg(60)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_InterpolateFull(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    NNI map;
    fill(map, int(state.range(0)));
    NNIFullRendering full(map);
    full.renderPlain(map);
    int step = 0;
    for (auto _ : state) {
        full.query(map, cursorAt(step++), false);
        benchmark::DoNotOptimize(full.weights.data());
    }
}
BENCHMARK(BM_InterpolateFull)
    ->Arg(5)
    ->Arg(60)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame's update as it was: the query image and the whole view with every
// cone, each frame.
void BM_UpdateActiveWithCursorCellFull(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    NNI map;
    fill(map, int(state.range(0)));
    NNIFullRendering full(map);
    full.renderPlain(map);
    int step = 0;
    for (auto _ : state) {
        full.query(map, cursorAt(step++), true);
        finish();
    }
}
BENCHMARK(BM_UpdateActiveWithCursorCellFull)
    ->Arg(5)
    ->Arg(60)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
