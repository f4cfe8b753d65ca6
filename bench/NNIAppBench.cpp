// Frames of the real application full of Interpolate modules, on the
// software renderer: the grid view of 12 inactive modules with 100 points,
// and 12 active modules with 60 points and moving cursors in the grid view
// and in the single-page view. Each set is loaded through the load command
// with its dialog answered.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchGl.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"

namespace {

ofJson interpolateSet(int modules, int points, bool active) {
    ofJson list = ofJson::array();
    for (int m = 0; m < modules; ++m) {
        ofJson pointList = ofJson::array();
        for (int i = 0; i < points; ++i) {
            // A jittered grid, different in every module.
            float x = (float(i % 10) + 0.5f) / 10.0f + float((i * 7 + m) % 5) * 0.005f;
            float y = (float(i / 10) + 0.5f) / float((points + 9) / 10) * 0.98f;
            pointList.push_back({{"id", i},
                                 {"pos", {{"x", x}, {"y", y}}},
                                 {"parameters", {{"1/1", x}, {"1/2", y}}},
                                 {"features", {{"loudness", y}, {"brightness", x}}}});
        }
        ofJson data = {{"active", active},
                       {"parameters", {"1/1", "1/2"}},
                       {"features", {"loudness", "brightness"}},
                       {"selected", {"brightness", "loudness"}},
                       {"points", pointList}};
        list.push_back({{"type", "interpolate"},
                        {"id", m + 1},
                        {"x", float(m % 6) / 6.0f},
                        {"y", float(m / 6) / 5.0f},
                        {"inputs", 1},
                        {"outputs", 1},
                        {"data", data}});
    }
    return {{"VRK_Version", 2},
            {"in", nullptr},
            {"out", nullptr},
            {"Modules", list},
            {"Connections", nullptr}};
}

// One application in a hidden window of the program's size.
ofApp* appOrNull() {
    static std::shared_ptr<ofApp> app = [] {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        if (!ofCreateWindow(settings)) return std::shared_ptr<ofApp>();
        auto made = std::make_shared<ofApp>();
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');  // past the start animation
        return made;
    }();
    return app.get();
}

bool load(ofApp& app, const ofJson& set) {
    auto file = std::filesystem::temp_directory_path() / "orvane-nni-app-bench.vrk";
    ofSavePrettyJson(file, set);
    ofSetFileDialogHook([file](const ofFileDialogRequest&) {
        ofFileDialogResult result;
        result.bSuccess = true;
        result.filePath = file.string();
        result.fileName = file.filename().string();
        return result;
    });
    app.loadSet();
    std::filesystem::remove(file);
    return !app.graph.modules().empty();
}

NNIPage& pageOf(ofApp& app, std::size_t k) {
    return static_cast<ModuleNode<NNIPage>&>(*app.graph.modules()[k]).getPage();
}

void frames(benchmark::State& state, int modules, int points, bool active, int view) {
    ofApp* app = appOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    if (!load(*app, interpolateSet(modules, points, active)))
        return state.SkipWithError("the set did not load");
    app->viewMode = ViewMode::grid;
    if (view == 1) {
        // The first tile of the grid clicked, as a user opens its page.
        app->update();
        app->draw();
        app->mousePressed(10, 10, 0);
        app->mouseReleased(10, 10, 0);
        if (app->viewMode != ViewMode::page) return state.SkipWithError("the page did not open");
    }
    // Two frames first: what the first frames after a load render once is
    // not what each frame costs.
    int step = 0;
    auto frame = [&] {
        if (active) {
            for (std::size_t k = 0; k < app->graph.modules().size(); ++k) {
                // Cursors on slow circles, as hands move them.
                float a = float(step) * 0.05f + float(k);
                pageOf(*app, k).setControl("control/x", 0.5f + 0.3f * std::cos(a));
                pageOf(*app, k).setControl("control/y", 0.5f + 0.3f * std::sin(a));
            }
        }
        ++step;
        app->update();
        app->draw();
        finish();
    };
    frame();
    frame();
    for (auto _ : state)
        frame();
}

void BM_GridViewOfTwelveInactiveInterpolateModulesWithHundredPoints(benchmark::State& state) {
    frames(state, 12, 100, false, 2);
}
BENCHMARK(BM_GridViewOfTwelveInactiveInterpolateModulesWithHundredPoints)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FrameOfTwelveActiveInterpolateModulesInTheGridView(benchmark::State& state) {
    frames(state, 12, 60, true, 2);
}
BENCHMARK(BM_FrameOfTwelveActiveInterpolateModulesInTheGridView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FrameOfTwelveActiveInterpolateModulesInTheSinglePageView(benchmark::State& state) {
    frames(state, 12, 60, true, 1);
}
BENCHMARK(BM_FrameOfTwelveActiveInterpolateModulesInTheSinglePageView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resident memory in MB, from the kernel's account of the process.
double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A set of 300 Interpolate modules, drawn in the grid view, replaced by a set
// of 2: the resident memory at each step, and after the allocator gives its
// free memory back.
void BM_MemoryAfterALargeSetIsReplacedByASmallOne(benchmark::State& state) {
    ofApp* app = appOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    for (auto _ : state) {
        double before = residentMb();
        if (!load(*app, interpolateSet(300, 20, false)))
            return state.SkipWithError("the set did not load");
        app->viewMode = ViewMode::grid;
        app->update();
        app->draw();
        finish();
        double large = residentMb();
        if (!load(*app, interpolateSet(2, 20, false)))
            return state.SkipWithError("the set did not load");
        app->update();
        app->draw();
        finish();
        double small = residentMb();
        malloc_trim(0);
        state.counters["before_MB"] = before;
        state.counters["large_MB"] = large;
        state.counters["small_MB"] = small;
        state.counters["trimmed_MB"] = residentMb();
    }
}
BENCHMARK(BM_MemoryAfterALargeSetIsReplacedByASmallOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
