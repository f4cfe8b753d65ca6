// The Gesture page with gestures of up to an hour at 60 frames a second
// (216,000 samples, the recording bound): a frame of recording and of
// playback at different lengths (the cost must not grow with the length),
// starting a playback and finishing a recording of ten minutes and of an
// hour (neither may stall a frame: no copy of the samples), storing,
// selecting and saving a ten-minute gesture, loading a set that holds ten,
// and taking page data of 10,000 to 100,000 short gestures (in linear
// time), and the frame of the page and of its grid tile with a one-hour
// gesture drawn, its square kept in a layer beside drawn in full. The clock is held by the
// benchmark, so every frame takes or plays a sample.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "BenchGl.h"
#include "GesturePage.h"
#include "ModuleNode.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

namespace {

constexpr int kTenMinutes = 36000;
constexpr int kOneHour = GesturePage::defaultMaxRecordingSamples;

struct AppFixture {
    std::filesystem::path folder;
    std::shared_ptr<ofApp> app;

    AppFixture() {
        folder = std::filesystem::temp_directory_path() / "orvane-gesture-bench";
        std::filesystem::create_directories(folder);
        ofSetElapsedTimeMillis(1000);
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        if (!ofCreateWindow(settings)) return;
        app = std::make_shared<ofApp>();
        ofGetMainLoop()->setupApp(app);
        app->keyReleased('x');  // past the start animation
    }
    ~AppFixture() {
        app.reset();
        ofDestroyMainLoop();
        ofClearElapsedTimeOverride();
        std::filesystem::remove_all(folder);
    }

    // A new graph with one Gesture module; its page.
    GesturePage& freshPage() {
        app->clearSet();
        app->addModule("gesture", 0.5f, 0.5f);
        return dynamic_cast<ModuleNode<GesturePage>&>(*app->graph.modules().front()).getPage();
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

AppFixture* fixtureOrNull() {
    static AppFixture fixture;
    return fixture.app ? &fixture : nullptr;
}

void advance(uint64_t ms) {
    ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + ms);
}

// Waits for the drawing issued so far and lets the renderer release what
// it kept for it. The software renderer frees a completed frame's binned
// triangles and the vertex data they hold only when it next starts binning;
// the second wait starts that binning, so that each frame measured pays for
// its own release. With one wait, a frame drawn after an hour's line drawn
// in full paid to free that line's triangles (up to 10 ms), more or less
// according to where the renderer's last flush fell within the line.
void finishAndRelease() {
    finish();
    finish();
}

// The processor time of the whole process so far (the renderer's threads
// too), in seconds: on a loaded machine it says what a frame costs better
// than the time it took.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One frame of the page as the graph runs it, without drawing.
void frame(GesturePage& page) {
    page.setSelected(false);
    page.update();
    page.clearQueues();
}

// A position that moves every frame, along a slow circle.
void moveTo(GesturePage& page, int i) {
    page.setControl("control/x", 0.5f + 0.4f * std::sin(float(i) * 0.001f));
    page.setControl("control/y", 0.5f + 0.4f * std::cos(float(i) * 0.001f));
}

// Records n frames, 16 or 17 ms apart, into the buffer; recording stays on.
void recordFrames(GesturePage& page, int n) {
    page.startRecording();
    for (int i = 0; i < n; ++i) {
        moveTo(page, i);
        frame(page);
        advance(i % 3 == 2 ? 16 : 17);
    }
}

// The page holding one finished gesture of n samples, "00", selected.
GesturePage& pageWithGesture(AppFixture& f, int n) {
    GesturePage& page = f.freshPage();
    recordFrames(page, n);
    page.finishRecording();
    page.selectGesture(0);
    return page;
}

GesturePage& pageWithTenMinutes(AppFixture& f) {
    return pageWithGesture(f, kTenMinutes);
}

void BM_RecordingFrameAfterSamples(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = f->freshPage();
    // Past the bound a frame takes no sample: this measures frames that do.
    page.setMaxRecordingSamples(std::numeric_limits<int>::max());
    recordFrames(page, int(state.range(0)));
    int i = int(state.range(0));
    for (auto _ : state) {
        moveTo(page, i++);
        frame(page);
        advance(17);
    }
    state.counters["samples"] = double(page.getCurrentGesture().size());
}
BENCHMARK(BM_RecordingFrameAfterSamples)->Arg(600)->Arg(kTenMinutes);

void BM_PlaybackFrameOfGesture(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = f->freshPage();
    recordFrames(page, int(state.range(0)));
    page.finishRecording();
    page.play();
    for (auto _ : state) {
        frame(page);
        advance(17);
        if (!page.isPlaying()) {
            // A new run copies the gesture: measured on its own below.
            state.PauseTiming();
            page.play();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PlaybackFrameOfGesture)->Arg(600)->Arg(kTenMinutes);

void BM_PlayGesture(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const int n = int(state.range(0));
    GesturePage& page = pageWithGesture(*f, n);
    for (auto _ : state)
        page.play();  // each run takes the buffer, shared
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlayGesture)->Arg(kTenMinutes)->Arg(kOneHour)->Unit(benchmark::kMicrosecond);

void BM_FinishRecording(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const int n = int(state.range(0));
    GesturePage& page = f->freshPage();
    for (auto _ : state) {
        state.PauseTiming();
        // A recording of its own, stamped by the clock as the frames take it.
        recordFrames(page, n);
        state.ResumeTiming();
        page.finishRecording();  // sorted, stored under a new name, previewed
        state.PauseTiming();
        page.deleteGesture();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FinishRecording)
    ->Arg(kTenMinutes)
    ->Arg(kOneHour)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_StoreTenMinuteGesture(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = pageWithTenMinutes(*f);
    const Gesture& gesture = page.getCurrentGesture();
    for (auto _ : state)
        page.storeGesture(gesture, "01");
}
BENCHMARK(BM_StoreTenMinuteGesture)->Unit(benchmark::kMillisecond);

void BM_SelectTenMinuteGesture(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = pageWithTenMinutes(*f);
    for (auto _ : state)
        page.selectGesture(0);
}
BENCHMARK(BM_SelectTenMinuteGesture)->Unit(benchmark::kMillisecond);

void BM_SaveTenMinuteGesture(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = pageWithTenMinutes(*f);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The page data as the set file writes it.
        std::string text = page.saveJson().dump(4);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SaveTenMinuteGesture)->Unit(benchmark::kMillisecond);

void BM_LoadSetOfTenTenMinuteGestures(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    GesturePage& page = pageWithTenMinutes(*f);
    for (int i = 1; i < 10; ++i)
        page.finishRecording();  // the same ten minutes under "01" to "09"
    const std::filesystem::path set = f->folder / "ten.vrk";
    f->answer(set);
    f->app->saveSet();
    state.counters["bytes"] = double(std::filesystem::file_size(set));
    for (auto _ : state) {
        f->app->loadSet();
        if (f->app->graph.modules().size() != 1) return state.SkipWithError("the set did not load");
    }
}
BENCHMARK(BM_LoadSetOfTenTenMinuteGestures)->Unit(benchmark::kMillisecond);

// The same load into an emptied set, the samples read into tables beside
// the document (new) and read as one document (old).
void BM_LoadSetOfTenTenMinuteGesturesTabledBesideWholeDocument(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const std::filesystem::path set = f->folder / "ten.vrk";
    if (!std::filesystem::exists(set)) return state.SkipWithError("no set saved");
    bool loaded = true;
    auto load = [&](ofApp::SetReading reading) {
        f->app->setReading = reading;
        loaded = loaded && f->app->openSet(set.string()) && f->app->graph.modules().size() == 1;
    };
    timeOldBesideNew(
        state, [&] { f->app->clearSet(); }, [&](int) { load(ofApp::SetReading::wholeDocument); },
        [&](int) { load(ofApp::SetReading::tabled); });
    f->app->setReading = ofApp::SetReading::tabled;
    if (!loaded) state.SkipWithError("the set did not load");
}
BENCHMARK(BM_LoadSetOfTenTenMinuteGesturesTabledBesideWholeDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The two parts of that load: the set file's text parsed, and the parsed
// page data taken by a fresh page.
void BM_ParseSetOfTenTenMinuteGestures(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const std::filesystem::path set = f->folder / "ten.vrk";
    if (!std::filesystem::exists(set)) return state.SkipWithError("no set saved");
    for (auto _ : state) {
        ofJson json = ofLoadJson(set);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_ParseSetOfTenTenMinuteGestures)->Unit(benchmark::kMillisecond);

void BM_TakePageDataOfTenTenMinuteGestures(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const std::filesystem::path set = f->folder / "ten.vrk";
    if (!std::filesystem::exists(set)) return state.SkipWithError("no set saved");
    const ofJson data = ofLoadJson(set)["Modules"][0]["data"];
    for (auto _ : state) {
        state.PauseTiming();
        GesturePage& page = f->freshPage();
        state.ResumeTiming();
        if (!page.loadJson(data)) return state.SkipWithError("refused");
    }
}
BENCHMARK(BM_TakePageDataOfTenTenMinuteGestures)->Unit(benchmark::kMillisecond);

// Page data of n gestures of three samples each, as a hand-made or generated
// set may hold: taken by a fresh page, its list built once.
void BM_TakePageDataOfManyGestures(benchmark::State& state) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const int n = int(state.range(0));
    ofJson list = ofJson::array();
    for (int i = 0; i < n; ++i) {
        ofJson samples = ofJson::array();
        for (int s = 0; s < 3; ++s)
            samples.push_back(
                {{"time", 16.0 * s}, {"dtime", s ? 16.0 : 0.0}, {"x", 0.25 * s}, {"y", 0.5}});
        list.push_back({{"name", GesturePage::gestureName(i)}, {"data", std::move(samples)}});
    }
    const ofJson data = {{"gestures", std::move(list)}};
    for (auto _ : state) {
        state.PauseTiming();
        GesturePage& page = f->freshPage();
        state.ResumeTiming();
        if (!page.loadJson(data)) return state.SkipWithError("refused");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TakePageDataOfManyGestures)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One frame of a page showing a gesture of an hour in
// its page view or its grid tile: the square kept in a layer, copied, with
// the segments added since drawn over it (the time reported, as "new_ms")
// and both lines mapped, sent and drawn in full every frame (old_ms); ratio
// is old over new, and old_cpu_ms and new_cpu_ms the processor time of all
// of the process's threads in a frame. The frame is the update and the draw
// into the window, waited for. While shown: the gesture selected and still;
// played, half of it played already (the played line grows each frame);
// recorded, an hour taken already (the line grows each frame); empty, no
// gesture at all: what the page costs whatever its gesture.
enum class GestureCase { still, played, recorded, empty };
enum class GestureView { page, tile };

void gestureKeptBesideFull(benchmark::State& state, GestureView view) {
    AppFixture* f = fixtureOrNull();
    if (!f) return state.SkipWithError("no display");
    const auto what = GestureCase(state.range(0));
    GesturePage kept, full;
    full.fullRedraw = true;
    Gesture hour;
    for (int i = 0; i < kOneHour; ++i)
        hour.addPoint(float(i) * 16.7f, Point({0.5f + 0.4f * std::sin(float(i) * 0.001f),
                                               0.5f + 0.4f * std::cos(float(i) * 0.0013f)}));
    int step = 0;
    for (GesturePage* page : {&kept, &full}) {
        page->setup("gesture/1", 1024, 1024, 200, ofTrueTypeFont(), 20);
        page->setPalette({ofColor(20, 120, 200)});
        page->setMaxRecordingSamples(std::numeric_limits<int>::max());
        if (what == GestureCase::recorded) {
            page->startRecording();
            for (int i = 0; i < kOneHour; ++i) {
                page->setControl("control/x", 0.5f + 0.4f * std::sin(float(i) * 0.001f));
                page->setControl("control/y", 0.5f);
                frame(*page);
            }
        } else if (what != GestureCase::empty) {
            page->storeGesture(hour, "00");
            page->selectGesture(0);
        }
        if (what == GestureCase::played) page->play();
    }
    if (what == GestureCase::played) {
        // Half the hour played in one long frame, by both.
        frame(kept);
        frame(full);
        advance(30 * 60 * 1000);
    }
    using Clock = std::chrono::steady_clock;
    double oldSeconds = 0, newSeconds = 0, oldCpu = 0, newCpu = 0;
    auto once = [&](GesturePage& page, int i, double& cpu) {
        const double cpuStart = processSeconds();
        const auto start = Clock::now();
        if (what == GestureCase::recorded) {
            page.setControl("control/x", 0.5f + 0.4f * std::sin(float(kOneHour + i) * 0.001f));
            page.setControl("control/y", 0.5f);
        }
        page.setSelected(view == GestureView::page);
        page.update();
        if (view == GestureView::page)
            page.draw();
        else
            // A tile of a grid of four in the window.
            page.drawThumbnail(20, 40, 280, 280, 4);
        page.clearQueues();
        finishAndRelease();
        cpu += processSeconds() - cpuStart;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // The kept lines take the gesture once, before the frames measured.
    double unused = 0;
    once(kept, step, unused);
    once(full, step, unused);
    // The full frames first, then the kept ones: in blocks, for the reason
    // timeOldBesideNew (BenchGl.h) gives.
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
        oldSeconds += once(full, step + 1 + int(i), oldCpu);
        advance(17);
    }
    for (auto _ : state) {
        ++step;
        const double seconds = once(kept, step, newCpu);
        newSeconds += seconds;
        state.SetIterationTime(seconds);
        advance(17);
    }
    const double count = double(state.iterations());
    state.counters["samples"] = double(kept.getCurrentGesture().size());
    state.counters["played"] = double(kept.getPlayedLine().size());
    state.counters["old_ms"] = 1e3 * oldSeconds / count;
    state.counters["new_ms"] = 1e3 * newSeconds / count;
    state.counters["ratio"] = newSeconds > 0 ? oldSeconds / newSeconds : 0;
    state.counters["old_cpu_ms"] = 1e3 * oldCpu / count;
    state.counters["new_cpu_ms"] = 1e3 * newCpu / count;
}

void BM_GesturePageKeptBesideFullLine(benchmark::State& state) {
    gestureKeptBesideFull(state, GestureView::page);
}
void BM_GestureTileKeptBesideFullLine(benchmark::State& state) {
    gestureKeptBesideFull(state, GestureView::tile);
}
void keptBesideFullRuns(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"still_played_recorded_empty"})
        ->DenseRange(0, 3)
        ->UseManualTime()
        // A fixed count: the full line takes long enough that the minimum
        // time on the kept one would run it for minutes.
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_GesturePageKeptBesideFullLine)->Apply(keptBesideFullRuns);
BENCHMARK(BM_GestureTileKeptBesideFullLine)->Apply(keptBesideFullRuns);

}  // namespace

BENCHMARK_MAIN();
