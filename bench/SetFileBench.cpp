// Loading and saving a set of 30 Interpolate modules with 100 points each,
// and loading a set of one Concatenate module with 100,000 units, through
// the load and save commands with their dialogs answered; the undo
// history's snapshot of one page of each, and undoing and redoing the load
// of the large one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "BenchGl.h"
#include "BenchSets.h"
#include "SetFileRead.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofSystemUtils.h"

namespace {

using benchsets::bigSet;
using benchsets::kModules;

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

// An undo step's snapshot of one page: its data as text, which the history
// takes once as a gesture on the page ends (and once as one starts when
// values came in since). The page's own text (new_ms) beside its data saved
// as JSON values and dumped (old_ms).
void pageSnapshot(benchmark::State& state, const std::filesystem::path& set) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    f->answer(set);
    f->app->loadSet();
    if (f->app->graph.modules().empty()) return state.SkipWithError("the set did not load");
    ModuleInterface& module = *f->app->graph.modules().front();
    std::size_t bytes = 0;
    timeOldBesideNew(
        state,
        [&](int) {
            std::string text = module.saveJson().dump();
            benchmark::DoNotOptimize(text.data());
        },
        [&](int) {
            std::string text = module.saveText();
            bytes = text.size();
            benchmark::DoNotOptimize(text.data());
        });
    state.counters["bytes"] = double(bytes);
}

void BM_PageSnapshotOfInterpolateModuleWithHundredPoints(benchmark::State& state) {
    pageSnapshot(state, fixtureOrNull() ? fixtureOrNull()->setFile : std::filesystem::path());
}
BENCHMARK(BM_PageSnapshotOfInterpolateModuleWithHundredPoints)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PageSnapshotOfConcatenateModuleWithHundredThousandUnits(benchmark::State& state) {
    pageSnapshot(state, fixtureOrNull() ? fixtureOrNull()->corpusFile : std::filesystem::path());
}
BENCHMARK(BM_PageSnapshotOfConcatenateModuleWithHundredThousandUnits)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Undoing the load of the corpus (back to the 30-module set, made again from
// its step) and redoing it (the corpus made again from its step).
void BM_UndoAndRedoLoadingTheHundredThousandUnitSet(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    f->answer(f->setFile);
    f->app->loadSet();
    f->answer(f->corpusFile);
    f->app->loadSet();
    for (auto _ : state) {
        if (!f->app->undo() || f->app->graph.modules().size() != std::size_t(kModules))
            return state.SkipWithError("the undo did not bring the set back");
        if (!f->app->redo() || f->app->graph.modules().size() != 1)
            return state.SkipWithError("the redo did not bring the corpus back");
    }
    state.counters["history bytes"] = double(f->app->undoHistory().bytes());
}
BENCHMARK(BM_UndoAndRedoLoadingTheHundredThousandUnitSet)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Loading the corpus into an emptied set, its units read into a table
// beside the document (new) and read as one document (old). The load over
// the set itself above adds the undo step's text of the set before it.
void BM_LoadCorpusSetTabledBesideWholeDocument(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    bool loaded = true;
    auto load = [&](ofApp::SetReading reading) {
        f->app->setReading = reading;
        loaded = loaded && f->app->openSet(f->corpusFile.string()) &&
                 f->app->graph.modules().size() == 1;
    };
    timeOldBesideNew(
        state, [&] { f->app->clearSet(); }, [&](int) { load(ofApp::SetReading::wholeDocument); },
        [&](int) { load(ofApp::SetReading::tabled); });
    f->app->setReading = ofApp::SetReading::tabled;
    if (!loaded) state.SkipWithError("the set did not load");
}
BENCHMARK(BM_LoadCorpusSetTabledBesideWholeDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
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

// The corpus set's text read with its units into a table, by the quick
// reader (new) beside the library's parser alone (old), as the load reads it.
bool unitsOfEachModule(std::span<const ofJsonPlace> path) {
    return path.size() == 4 && path[0].key && *path[0].key == "Modules" && !path[1].key &&
           path[2].key && *path[2].key == "data" && path[3].key && *path[3].key == "points";
}

void BM_ReadCorpusSetTabledQuickBesideLibrary(benchmark::State& state) {
    SetFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    bool read = true;
    auto readWith = [&](ofJsonTextReader reader) {
        ofJsonTables tables;
        read = read &&
               ofReadJsonWithTables(f->corpusFile, setfile::kFileBounds, unitsOfEachModule, tables,
                                    reader)
                   .ok() &&
               tables.size() == 1;
    };
    timeOldBesideNew(
        state, [&](int) { readWith(ofJsonTextReader::library); },
        [&](int) { readWith(ofJsonTextReader::quick); });
    if (!read) state.SkipWithError("the set did not read");
}
BENCHMARK(BM_ReadCorpusSetTabledQuickBesideLibrary)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
