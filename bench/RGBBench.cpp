// The Draw map: computeOutput with 20 images of 512 x 512 on a 1024 map at
// radius 0.01, 0.1 and 0.5 (the step thinning bounds a large window's
// reads), and a whole frame's update while active on the software renderer:
// the images composited in their own layer beside the whole redraw.
// The Draw page with the same 20 images, drawn as the page view or as its
// grid tile, beside a page whose map redraws everything every frame.
// The Draw page: page data of images that all name one PNG file, loaded.

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "BenchGl.h"
#include "RGBMap.h"
#include "RGBPage.h"

namespace {

// 20 images of 512 x 512 with a noisy grey, spread over the map, each with
// two parameters.
void fill(RGBMap& map) {
    map.setup(1024, 1024);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grey(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 0.5f);
    ofImage image;
    image.allocate(512, 512, OF_IMAGE_GRAYSCALE);
    unsigned char* data = image.getPixels().getData();
    for (int i = 0; i < 512 * 512; ++i)
        data[i] = (unsigned char)grey(random);
    image.update();
    for (int i = 0; i < 20; ++i) {
        int index = map.addImagePoint({unit(random), unit(random)}, image, "bench.png");
        map.points[std::size_t(index)].setParameters({{"1/1", 0.5f}, {"1/2", 1.0f}});
    }
    map.setControls({{0.5f, 0.5f}});
    map.active = true;
}

glm::vec2 controlAt(int step) {
    float a = float(step) * 0.05f;
    return {0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a)};
}

// Per iteration: every image sampled once around the control.
void BM_ComputeOutput(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    RGBMap map;
    fill(map);
    map.setRadius(float(state.range(0)) / 100.0f);
    int step = 0;
    for (auto _ : state) {
        map.setControl(controlAt(step++), 0);
        map.computeOutput();
        benchmark::DoNotOptimize(map.output.data());
    }
    // Items are image-and-control samples.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(map.points.size()));
    state.counters["half_side"] = map.windowHalfSide();
}
BENCHMARK(BM_ComputeOutput)
    ->ArgName("radius_pct")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of an active map: the output, then the map's buffer brought up to
// date (the images kept in their layer, the cross-hair moved over them),
// waited for on the graphics side.
void BM_UpdateActive(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    RGBMap map;
    fill(map);
    map.setRadius(0.1f);
    int step = 0;
    for (auto _ : state) {
        map.setControl(controlAt(step++), 0);
        map.update();
        finish();
    }
}
BENCHMARK(BM_UpdateActive)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of two maps side by side with the control moving: the images kept
// in their own layer (the time reported, as "new_ms") and every image drawn
// again every frame (old_ms); ratio is old over new. On screen the frame is
// the map's update and its buffer drawn into the window; off screen the
// update alone, as the graph runs a page nobody sees. With images_moving an
// image moves every frame as well, which composites the layer anew.
void BM_UpdateLayeredBesideWholeRedraw(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    const bool onScreen = state.range(0) != 0;
    const bool moving = state.range(1) != 0;
    RGBMap layered, whole;
    fill(layered);
    fill(whole);
    whole.fullRedraw = true;
    ofTrueTypeFont font;
    auto frame = [&](RGBMap& map, int i) {
        map.setControl(controlAt(i), 0);
        if (moving) map.setPosition(i % 20, controlAt(i) * 0.5f);
        map.drawing = onScreen;
        map.update();
        if (onScreen) map.draw(0, 0, 240, 240, font);
        finish();
    };
    for (RGBMap* map : {&layered, &whole}) {
        map->setRadius(0.1f);
        // Untimed: a map's first frame composites its layer whole.
        frame(*map, 0);
    }
    timeOldBesideNew(
        state, [&](int i) { frame(whole, i + 1); }, [&](int i) { frame(layered, i + 1); });
}
BENCHMARK(BM_UpdateLayeredBesideWholeRedraw)
    ->ArgNames({"on_screen", "images_moving"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseManualTime()
    // A fixed count: off screen the layered frame takes so little that
    // reaching the minimum time on it would run the whole redraw for minutes.
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

class BenchPage : public RGBPage {
  public:
    using RGBPage::map;
};

// A frame of a Draw page of 20 images on screen with the control moving: the
// page's update, then the page view (view 0) or its grid tile of 240 x 240
// (view 1) drawn into the window. The page whose map keeps its image layer
// is timed (new_ms) beside one whose map draws every image every frame
// (old_ms). With images_moving an image moves every frame as well.
void BM_PageLayeredBesideWholeRedraw(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    const bool tile = state.range(0) != 0;
    const bool moving = state.range(1) != 0;
    BenchPage layered, whole;
    for (BenchPage* page : {&layered, &whole}) {
        page->setup("draw/1", 1024, 1024, 200, ofTrueTypeFont(), 50);
        fill(page->map);
        page->map.setRadius(0.1f);
        page->setSelected(!tile);
        page->setOnScreen(true);
    }
    whole.map.fullRedraw = true;
    auto frame = [&](BenchPage& page, int i) {
        page.map.setControl(controlAt(i), 0);
        if (moving) page.map.setPosition(i % 20, controlAt(i) * 0.5f);
        page.update();
        if (tile)
            page.drawThumbnail(0, 0, 240, 240, 6);
        else
            page.draw();
        finish();
    };
    // Untimed: a page's first frame composites its map's layer whole.
    frame(layered, 0);
    frame(whole, 0);
    timeOldBesideNew(
        state, [&](int i) { frame(whole, i + 1); }, [&](int i) { frame(layered, i + 1); });
}
BENCHMARK(BM_PageLayeredBesideWholeRedraw)
    ->ArgNames({"tile", "images_moving"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A 512 x 512 PNG of noisy grey in the temporary folder, written on first
// use and removed at exit.
struct BenchPng {
    BenchPng() {
        FIBITMAP* bitmap = FreeImage_Allocate(512, 512, 24);
        std::mt19937 random(5);
        for (int y = 0; y < 512; ++y) {
            BYTE* line = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < 512 * 3; ++x)
                line[x] = BYTE(random() & 0xff);
        }
        FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
        FreeImage_Unload(bitmap);
    }
    ~BenchPng() { std::filesystem::remove(path); }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("orvane-rgb-bench-" + std::to_string(getpid()) + ".png"))
                           .string();
};

const std::string& benchPng() {
    static const BenchPng png;
    return png.path;
}

// Per iteration: page data of n images, all naming the same file, loaded
// into the page (the file is read once per load).
void BM_LoadImagesOfOneFile(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    RGBPage page;
    page.setup("draw/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
    ofJson data = {{"radius", 0.01}, {"points", ofJson::array()}};
    for (int i = 0; i < state.range(0); ++i)
        data["points"].push_back({{"pos", {{"x", 0.1 * (i % 8)}, {"y", 0.1 * (i / 8)}}},
                                  {"width", 128},
                                  {"height", 128},
                                  {"trigger", false},
                                  {"image_path", benchPng()}});
    for (auto _ : state) {
        if (!page.loadJson(data)) return state.SkipWithError("page data refused");
        finish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadImagesOfOneFile)
    ->ArgName("images")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
