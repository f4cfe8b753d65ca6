// Loading and saving a set of 30 Interpolate modules with 100 points each,
// through the load and save commands with their dialogs answered.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"

namespace {

constexpr int kModules = 30;
constexpr int kPoints = 100;

// Four parameters and two features per point, placed on a jittered grid.
ofJson bigSet() {
    ofJson modules = ofJson::array();
    for (int m = 0; m < kModules; ++m) {
        ofJson points = ofJson::array();
        for (int i = 0; i < kPoints; ++i) {
            float x = (float(i % 10) + 0.5f) / 10.0f + float((i * 7 + m) % 5) * 0.005f;
            float y = (float(i / 10) + 0.5f) / 10.0f;
            points.push_back(
                {{"id", i},
                 {"pos", {{"x", x}, {"y", y}}},
                 {"parameters", {{"1/1", x}, {"1/2", y}, {"1/3", x * y}, {"1/4", 1.0f - x}}},
                 {"features", {{"loudness", y}, {"brightness", x}}}});
        }
        ofJson data = {{"active", false},
                       {"parameters", {"1/1", "1/2", "1/3", "1/4"}},
                       {"features", {"loudness", "brightness"}},
                       {"selected", {"brightness", "loudness"}},
                       {"points", points}};
        modules.push_back({{"type", "interpolate"},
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
            {"Modules", modules},
            {"Connections", nullptr}};
}

struct SetFixture {
    std::filesystem::path folder;
    std::filesystem::path setFile;
    std::shared_ptr<ofApp> app;

    SetFixture() {
        folder = std::filesystem::temp_directory_path() / "orvane-setfile-bench";
        std::filesystem::create_directories(folder);
        setFile = folder / "big.vrk";
        ofSavePrettyJson(setFile, bigSet());
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        if (!ofCreateWindow(settings)) return;
        app = std::make_shared<ofApp>();
        ofGetMainLoop()->setupApp(app);
        app->keyReleased('x');  // past the start animation
    }
    ~SetFixture() {
        app.reset();
        ofDestroyMainLoop();  // the application and its window, before the statics go
        std::filesystem::remove_all(folder);
    }

    void answer(const std::filesystem::path& path) {
        ofSetFileDialogHook([path](const ofFileDialogRequest&) {
            ofFileDialogResult result;
            result.bSuccess = true;
            result.filePath = path.string();
            result.fileName = path.filename().string();
            return result;
        });
    }
};

SetFixture* fixtureOrNull() {
    static SetFixture fixture;
    return fixture.app ? &fixture : nullptr;
}

void BM_LoadSetOfThirtyInterpolateModulesWithHundredPoints(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    f->answer(f->setFile);
    for (auto _ : state) {
        f->app->loadSet();
        if (f->app->graph.modules().size() != std::size_t(kModules))
            return state.SkipWithError("the set did not load");
    }
}
BENCHMARK(BM_LoadSetOfThirtyInterpolateModulesWithHundredPoints)->Unit(benchmark::kMillisecond);

void BM_SaveSetOfThirtyInterpolateModulesWithHundredPoints(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    f->answer(f->setFile);
    f->app->loadSet();
    if (f->app->graph.modules().size() != std::size_t(kModules))
        return state.SkipWithError("the set did not load");
    f->answer(f->folder / "saved.vrk");
    for (auto _ : state)
        f->app->saveSet();
    state.counters["bytes"] = double(std::filesystem::file_size(f->folder / "saved.vrk"));
}
BENCHMARK(BM_SaveSetOfThirtyInterpolateModulesWithHundredPoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
