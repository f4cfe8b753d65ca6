// Drawing costs of the platform layer with the software renderer: many
// circles and labels into a map-sized frame buffer, and a read-back of the
// size the pages sample.

#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
