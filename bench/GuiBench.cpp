// The panel kit's per-frame cost: a page panel of 200 parameter sliders, each
// given a new value with its event (as MIDI mappings do), then the panel
// updated and drawn into a window-sized frame buffer with the software
// renderer; and the same without drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchGl.h"
#include "PagePanel.h"
#include "PageTheme.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

std::unique_ptr<PagePanel> makePanel(int sliders, int& events) {
    auto panel = std::make_unique<PagePanel>();
    panel->setAutoDraw(false);
    panel->setTheme(std::make_shared<PageTheme>());
    panel->setWidth(300, 0.3f);
    panel->setOpacity(0.5f);
    panel->addHeader("interpolate/1", false);
    for (int i = 0; i < sliders; ++i) {
        std::string name = "1/" + std::to_string(i);
        panel->addSlider("ch1/cc" + std::to_string(i), 0, 1, 0)->setName(name);
        panel->cacheRect(name);
    }
    panel->onSliderEvent([&events](ofxDatGuiSliderEvent) { ++events; });
    panel->setPosition(724, 0);
    return panel;
}

// Every slider a new value, as a frame of MIDI input would give it.
void moveSliders(PagePanel& panel, int frame) {
    int i = 0;
    for (ofxDatGuiComponent* item : panel.getItems())
        static_cast<ofxDatGuiSlider*>(item)->setValue(((frame + i++) % 100) / 100.0);
}

void BM_TwoHundredSlidersUpdatedAndDrawn(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    int events = 0;
    auto panel = makePanel(200, events);
    ofFbo fbo;
    fbo.allocate(1024, 1024);
    int frame = 0;
    for (auto _ : state) {
        moveSliders(*panel, ++frame);
        panel->update();
        panel->refreshRects();
        fbo.begin();
        ofClear(50, 50, 50, 255);
        panel->draw();
        fbo.end();
        finish();
    }
    state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwoHundredSlidersUpdatedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_TwoHundredSlidersUpdatedOnly(benchmark::State& state) {
    int events = 0;
    auto panel = makePanel(200, events);
    int frame = 0;
    for (auto _ : state) {
        moveSliders(*panel, ++frame);
        panel->update();
        panel->refreshRects();
        benchmark::DoNotOptimize(panel->hitTest(800, 500));
    }
    state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwoHundredSlidersUpdatedOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
