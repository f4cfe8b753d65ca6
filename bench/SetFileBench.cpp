// Loading and saving a set of 30 Interpolate modules with 100 points each,
// and loading a set of one Concatenate module with 100,000 units, through
// the load and save commands with their dialogs answered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchGl.h"
#include "SetFileRead.h"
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

constexpr int kUnits = 100000;

// One Concatenate module whose units carry two features and their places, as
// the page writes them.
ofJson bigCorpusSet() {
    ofJson units = ofJson::array();
    for (int i = 0; i < kUnits; ++i) {
        const float x = float((std::int64_t(i) * 7919) % kUnits) / float(kUnits);
        const float y = float((std::int64_t(i) * 104729) % kUnits) / float(kUnits);
        units.push_back({{"brightness", x},
                         {"loudness", y},
                         {"name", "file" + std::to_string(i % 50) + ".wav"},
                         {"position", 512 * (i / 50)},
                         {"single-file-position", 512 * i},
                         {"x", x},
                         {"y", y}});
    }
    ofJson data = {{"active", false},
                   {"radius", 0.05},
                   {"features", {"brightness", "loudness"}},
                   {"selected", {"brightness", "loudness"}}};
    data["points"] = std::move(units);
    ofJson module = {{"type", "concatenate"}, {"id", 1},     {"x", 0.5}, {"y", 0.5},
                     {"inputs", 1},           {"outputs", 1}};
    module["data"] = std::move(data);
    ofJson set = {{"VRK_Version", 2}, {"in", nullptr}, {"out", nullptr}, {"Connections", nullptr}};
    set["Modules"] = ofJson::array();
    set["Modules"].push_back(std::move(module));
    return set;
}

struct SetFixture {
    std::filesystem::path folder;
    std::filesystem::path setFile;
    std::filesystem::path corpusFile;
    std::shared_ptr<ofApp> app;

    SetFixture() {
        folder = std::filesystem::temp_directory_path() / "orvane-setfile-bench";
        std::filesystem::create_directories(folder);
        setFile = folder / "big.vrk";
        ofSavePrettyJson(setFile, bigSet());
        corpusFile = folder / "corpus.vrk";
        ofSavePrettyJson(corpusFile, bigCorpusSet());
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

void BM_LoadSetOfConcatenateModuleWithHundredThousandUnits(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    f->answer(f->corpusFile);
    for (auto _ : state) {
        f->app->loadSet();
        if (f->app->graph.modules().size() != 1) return state.SkipWithError("the set did not load");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(f->corpusFile));
}
BENCHMARK(BM_LoadSetOfConcatenateModuleWithHundredThousandUnits)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The corpus set's text read and parsed, as the reader did before beside
// the reader now: the text first held in a string filled with zeros.
ofJson parseThroughZeroFilledString(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::size_t(std::filesystem::file_size(path)), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    return ofJson::parse(text);
}

void BM_ReadCorpusSetTextBesideZeroFilled(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    bool read = true;
    timeOldBesideNew(
        state, [&](int) { read = read && parseThroughZeroFilledString(f->corpusFile).is_object(); },
        [&](int) { read = read && ofReadJson(f->corpusFile, setfile::kFileBounds).ok(); });
    if (!read) state.SkipWithError("the set did not read");
}
BENCHMARK(BM_ReadCorpusSetTextBesideZeroFilled)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
