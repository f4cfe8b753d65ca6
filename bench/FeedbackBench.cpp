// MIDI feedback: the routing pass of 100 Interpolate modules whose "x" and
// "y" sliders, 200 mappings in all, are mapped from MIDI, with every cursor
// moved in every frame, with feedback on for every mapping and with it off.
// The output the pages name for their feedback is a device that is not
// there, so that what is measured is the pass's own work (finding what
// changed, once a frame per mapping), not the MIDI system's sending; the
// difference between the two is what feedback adds to a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ModuleNode.h"
#include "NNIPage.h"
#include "ofApp.h"
#include "ofAppRunner.h"

namespace {

constexpr int kModules = 100;

ofApp* appOrNull() {
    static std::shared_ptr<ofApp> app = [] {
        ofGLWindowSettings settings;
        settings.setSize(900, 600);
        settings.visible = false;
        auto made = std::make_shared<ofApp>();
        if (!ofCreateWindow(settings)) return std::shared_ptr<ofApp>();
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');  // past the start animation
        made->takeMidiPorts();
        made->addMidiOut("orvane feedback bench", 0.9f, 0.5f);
        for (int m = 0; m < kModules; ++m)
            made->addModule("interpolate", float(m % 10) / 10.0f, float(m / 10) / 10.0f);
        return made;
    }();
    return app.get();
}

// Every module's two sliders mapped, each to a control of its own, with or
// without feedback.
void mapAll(ofApp& app, bool feedback) {
    int i = 0;
    for (auto& module : app.graph.modules()) {
        NNIPage& page = dynamic_cast<ModuleNode<NNIPage>&>(*module).getPage();
        ofJson midi = ofJson::array();
        for (const char* slider : {"x", "y"}) {
            ofJson entry = {{"name", std::string("slider/") + slider},
                            {"value", Page::sourceKey(1 + i % 16, i / 16)}};
            if (feedback) entry["feedback"] = true;
            midi.push_back(entry);
            ++i;
        }
        page.clearMidiMappings();
        page.loadMidi({{"midi", midi}});
        page.setFeedbackDevice("orvane feedback bench");
    }
}

void routeWithMovingCursors(benchmark::State& state) {
    ofApp* app = appOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    mapAll(*app, state.range(0) != 0);
    int frame = 0;
    for (auto _ : state) {
        const float v = float(frame++ % 100) / 100.0f;
        for (auto& module : app->graph.modules()) {
            module->controlInput("control/x", v);
            module->controlInput("control/y", 1.0f - v);
        }
        app->routeValues();
    }
    state.counters["mappings"] = 2 * kModules;
}

}  // namespace

// Argument: 1 with feedback on every mapping, 0 with it off.
BENCHMARK(routeWithMovingCursors)
    ->Name("BM_RoutingPassOf200MovingMappings")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
