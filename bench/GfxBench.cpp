// Drawing costs of the platform layer with the software renderer: many
// circles and labels into a map-sized frame buffer, a read-back of the size
// the pages sample, and grid tiles drawn from map-sized buffers beside
// tile-sized ones.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGl.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"

namespace {

void BM_ThousandFilledCircles(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    ofFbo fbo;
    fbo.allocate(1024, 1024);
    for (auto _ : state) {
        fbo.begin();
        ofClear(255, 255, 255, 255);
        ofSetCircleResolution(100);
        ofFill();
        for (int i = 0; i < 1000; ++i) {
            ofSetColor(i % 255, 100, 200);
            ofDrawCircle(float((i * 37) % 1024), float((i * 91) % 1024), 12);
        }
        fbo.end();
        finish();
    }
}
BENCHMARK(BM_ThousandFilledCircles)->Unit(benchmark::kMillisecond);

void BM_ThousandTextLabels(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    ofTrueTypeFont font;
    font.load("Verdana2.ttf", 8);
    ofFbo fbo;
    fbo.allocate(1024, 1024);
    std::vector<std::string> labels;
    for (int i = 0; i < 1000; ++i)
        labels.push_back(std::to_string(i) + ": 0.25, 0.75");
    for (auto _ : state) {
        fbo.begin();
        ofClear(255, 255, 255, 255);
        ofSetColor(0);
        for (int i = 0; i < 1000; ++i)
            font.drawString(labels[i], float((i * 37) % 980), float(12 + (i * 91) % 1000));
        fbo.end();
        finish();
    }
}
BENCHMARK(BM_ThousandTextLabels)->Unit(benchmark::kMillisecond);

void BM_ReadBack200x200(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    ofFbo fbo;
    fbo.allocate(200, 200);
    fbo.begin();
    ofClear(10, 20, 30, 255);
    fbo.end();
    ofPixels px;
    for (auto _ : state) {
        fbo.readToPixels(px);
        benchmark::DoNotOptimize(px.getData());
    }
}
BENCHMARK(BM_ReadBack200x200)->Unit(benchmark::kMicrosecond);

// Twelve grid tiles of 176 x 176 pixels in a 900 x 600 target, as the grid
// view lays out twelve modules, each drawn from a page's buffer: buffers of
// the map size (1024 x 1024) scaled down (old_ms) beside buffers of the
// tile's size drawn 1:1 (new_ms), in the same run; ratio is old over new.
// state.range(0): 0, the buffers stay; 1, a dot is painted into each buffer
// before every frame, as an active Noise page paints its canvas.
void BM_TwelveGridTilesFromMapSizedBesideTileSizedBuffers(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    constexpr int kTile = 176;
    const bool painted = state.range(0) == 1;
    ofFbo target;
    target.allocate(900, 600);
    auto buffersOf = [](int size) {
        std::vector<ofFbo> buffers(12);
        for (ofFbo& b : buffers) {
            b.allocate(size, size);
            b.begin();
            ofClear(0, 0, 0, 255);
            ofSetColor(255);
            ofDrawRectangle(0.2f * float(size), 0.2f * float(size), 0.6f * float(size),
                            0.6f * float(size));
            b.end();
        }
        return buffers;
    };
    std::vector<ofFbo> mapSized = buffersOf(1024), tileSized = buffersOf(kTile);
    auto frameFrom = [&](std::vector<ofFbo>& buffers) {
        return [&, painted](int i) {
            for (ofFbo& b : buffers) {
                if (!painted) break;
                const float size = b.getWidth();
                b.begin();
                ofSetColor(255, 100, 100);
                ofDrawCircle(size * (0.3f + 0.004f * float(i % 100)), size * 0.5f, size / 130);
                b.end();
            }
            target.begin();
            ofClear(40, 40, 40, 255);
            ofSetColor(255);
            for (std::size_t k = 0; k < buffers.size(); ++k)
                buffers[k].draw(float(20 + 220 * int(k % 4)), float(10 + 195 * int(k / 4)),
                                float(kTile), float(kTile));
            target.end();
            finish();
        };
    };
    timeOldBesideNew(state, frameFrom(mapSized), frameFrom(tileSized));
}
BENCHMARK(BM_TwelveGridTilesFromMapSizedBesideTileSizedBuffers)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
