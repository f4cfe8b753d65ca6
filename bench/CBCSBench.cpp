// The Concatenate map: a radius search through the k-d tree against a scan
// of every unit, on the same queries, at 1,000, 10,000 and 100,000 units
// (with a radius that holds about 15 units, and with the page's default
// 0.05); a rebuild at 100,000 units, the index alone and with the units
// layer (1024 x 1024, as module creation gives) on the software renderer,
// and the layer leaving out what is hidden beside drawing everything;
// the search for the nearest "max units" within the radius against the whole
// circle sorted (at 100,000 units, radius 0.05 and 0.5);
// and a whole page update with the cursor moving, at 1,000 and 100,000 units,
// the view drawn within a box beside drawn whole.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

#include "BenchGl.h"
#include "CBCSPage.h"
#include "CBCSPageData.h"
#include "UnitIndex.h"

namespace {

std::vector<glm::vec2> randomPositions(int n) {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<glm::vec2> positions(static_cast<std::size_t>(n));
    for (auto& p : positions)
        p = {unit(random), unit(random)};
    return positions;
}

// Cursor positions on a slow circle, as a hand moves it.
glm::vec2 cursorAt(int step) {
    float a = float(step) * 0.05f;
    return {0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a)};
}

// range(1) 0: a radius holding about 15 units; otherwise the page's default.
float radiusFor(const benchmark::State& state) {
    const double n = double(state.range(0));
    return state.range(1) == 0 ? float(std::sqrt(15.0 / (M_PI * n))) : 0.05f;
}

void BM_RadiusSearchTree(benchmark::State& state) {
    const auto positions = randomPositions(int(state.range(0)));
    UnitIndex index;
    index.build(positions);
    const float r = radiusFor(state);
    std::vector<UnitIndex::Match> found;
    std::size_t total = 0;
    int step = 0;
    for (auto _ : state) {
        index.radiusSearch(cursorAt(step++), r * r, found);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = double(total) / double(state.iterations());
}

void BM_RadiusSearchScan(benchmark::State& state) {
    const auto positions = randomPositions(int(state.range(0)));
    const float r = radiusFor(state);
    std::vector<UnitIndex::Match> found;
    std::size_t total = 0;
    int step = 0;
    for (auto _ : state) {
        scanRadius(positions, cursorAt(step++), r * r, found);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = double(total) / double(state.iterations());
}

void searchArgs(benchmark::internal::Benchmark* b) {
    for (int radius : {0, 1})
        for (int n : {1000, 10000, 100000})
            b->Args({n, radius});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_RadiusSearchTree)->Apply(searchArgs);
BENCHMARK(BM_RadiusSearchScan)->Apply(searchArgs);

// The map's search as it was and as it is, at the default "max units" (15):
// the whole circle collected and sorted, then its first 15 taken, beside the
// 15 nearest within the radius found directly, and (farthest first) the 15
// farthest of the circle. range(1): the radius in hundredths (the default
// 0.05, and 0.5).
enum class MaxUnitsSearch { fullSort, nearest, farthest };
void maxUnitsSearch(benchmark::State& state, MaxUnitsSearch kind) {
    const auto positions = randomPositions(int(state.range(0)));
    UnitIndex index;
    index.build(positions);
    const float r = float(state.range(1)) / 100.0f;
    const std::size_t take = 15;
    std::vector<UnitIndex::Match> found;
    std::size_t total = 0;
    int step = 0;
    for (auto _ : state) {
        if (kind == MaxUnitsSearch::nearest) {
            index.nearestWithin(cursorAt(step++), r * r, take, found);
        } else if (kind == MaxUnitsSearch::farthest) {
            index.farthestWithin(cursorAt(step++), r * r, take, found);
        } else {
            index.radiusSearch(cursorAt(step++), r * r, found);
            found.resize(std::min(found.size(), take));
        }
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = double(total) / double(state.iterations());
}
void BM_MaxUnitsFullSort(benchmark::State& state) {
    maxUnitsSearch(state, MaxUnitsSearch::fullSort);
}
void BM_MaxUnitsNearest(benchmark::State& state) {
    maxUnitsSearch(state, MaxUnitsSearch::nearest);
}
void BM_MaxUnitsFarthest(benchmark::State& state) {
    maxUnitsSearch(state, MaxUnitsSearch::farthest);
}
BENCHMARK(BM_MaxUnitsFullSort)
    ->Args({100000, 5})
    ->Args({100000, 50})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaxUnitsNearest)->Args({100000, 5})->Args({100000, 50})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaxUnitsFarthest)
    ->Args({100000, 5})
    ->Args({100000, 50})
    ->Unit(benchmark::kMicrosecond);

void BM_BuildIndex(benchmark::State& state) {
    const auto positions = randomPositions(int(state.range(0)));
    UnitIndex index;
    for (auto _ : state) {
        index.build(positions);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_BuildIndex)->Arg(100000)->Unit(benchmark::kMillisecond);

// The index, the triangle outlines and every dot drawn, until the drawing
// has completed.
void BM_Rebuild(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    CBCS map;
    map.setup(1024, 1024);
    for (const glm::vec2& p : randomPositions(int(state.range(0))))
        map.addUnit(Point(p));
    map.rebuild();
    finish();
    for (auto _ : state) {
        map.rebuild();
        finish();
    }
}
BENCHMARK(BM_Rebuild)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same rebuild on two maps side by side, each waited for until every
// buffer's drawing completed: the units layer cleared to white in one pass
// and drawn without blending, leaving out the dots that later dots cover and
// the outlines that only cross dots, drawing an outline that shows only in
// a few gaps only within their cells and the dots from the last back under
// the depth test, their hidden triangles left out, beside the index built
// on a thread of its own (the time reported, as "new_ms"), and cleared,
// painted white and every outline and dot drawn with blending as before
// (old_ms); ratio is old over new. dots, lines and triangles: what the new
// layer drew.
void BM_RebuildBesideDrawingAll(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    CBCS culled, whole;
    whole.fullRedraw = true;
    for (CBCS* map : {&culled, &whole}) {
        map->setup(1024, 1024);
        for (const glm::vec2& p : randomPositions(int(state.range(0))))
            map->addUnit(Point(p));
        map->rebuild();
    }
    glFinish();
    auto rebuild = [](CBCS& map) {
        map.rebuild();
        glFinish();
        finish();
    };
    timeOldBesideNew(
        state, [&](int) { rebuild(whole); }, [&](int) { rebuild(culled); });
    state.counters["dots"] = double(culled.getLayerDotsDrawn());
    state.counters["lines"] = double(culled.getLayerLinesDrawn());
    state.counters["triangles"] = double(culled.getLayerTrianglesDrawn());
}
BENCHMARK(BM_RebuildBesideDrawingAll)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

class BenchCBCSPage : public CBCSPage {
  public:
    CBCS& units() { return map; }
};

bool loadUnits(CBCSPage& page, int n) {
    ofJson data = {{"active", true}, {"radius", 0.1}, {"selected", {"", ""}}};
    ofJson& units = data["points"] = ofJson::array();
    int i = 0;
    for (const glm::vec2& p : randomPositions(n))
        units.push_back({{"name", "file" + std::to_string(i++ % 50) + ".wav"},
                         {"position", 10 * i},
                         {"single-file-position", 20 * i},
                         {"x", p.x},
                         {"y", p.y}});
    return page.loadJson(data);
}

// A frame of the page, the cursor moving every frame (the search, the output
// when it changed, the view, the panels), on two pages side by side: the view
// drawn only within the box the circle and the selection reach (the time
// reported, as "new_ms") and cleared and drawn whole every frame (old_ms);
// ratio is old over new. range(1): the radius in hundredths; range(2): on
// screen, or off screen as the graph runs a page nobody sees.
void BM_PageUpdateCursorMoving(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no display");
    const bool onScreen = state.range(2) != 0;
    BenchCBCSPage boxed, whole;
    for (BenchCBCSPage* page : {&boxed, &whole}) {
        page->setup("concatenate/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
        if (!loadUnits(*page, int(state.range(0)))) return state.SkipWithError("page data refused");
        page->units().setRadius(float(state.range(1)) / 100.0f);
        page->setSelected(onScreen);
        page->setOnScreen(onScreen);
        // The units layer of the load drawn before the frames are timed.
        page->update();
    }
    whole.units().fullRedraw = true;
    glFinish();
    finish();
    std::size_t found = 0;
    auto frame = [&](BenchCBCSPage& page, glm::vec2 c) {
        page.setControl("control/x", c.x);
        page.setControl("control/y", c.y);
        page.update();
        page.clearQueues();
        // Every buffer's drawing completed, not only the probe's: otherwise
        // one page's drawing runs on into the other's time.
        glFinish();
        finish();
    };
    timeOldBesideNew(
        state, [&](int i) { frame(whole, cursorAt(i)); },
        [&](int i) {
            frame(boxed, cursorAt(i));
            found += boxed.getMap().getSearchResults().size();
        });
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PageUpdateCursorMoving)
    ->ArgNames({"units", "radius", "on_screen"})
    ->ArgsProduct({{1000, 100000}, {10, 50}, {1, 0}})
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A unit object as the page wrote it before: each number the double read
// from the float's shortest text.
ofJson unitJsonByText(const Point& unit, const std::vector<std::string>& features) {
    auto number = [](float value) -> ofJson {
        if (!std::isfinite(value)) return double(value);
        char text[32];
        auto [end, error] = std::to_chars(text, text + sizeof text, value);
        if (error != std::errc()) return double(value);
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    };
    ofJson json = ofJson::object();
    for (const std::string& feature : features)
        json[feature] = number(unit.getFeature(feature));
    json["name"] = unit.getName();
    json["position"] = number(unit.getFeature("position"));
    json["single-file-position"] = number(unit.getFeature("single-file-position"));
    json["x"] = number(unit.getPosition().x);
    json["y"] = number(unit.getPosition().y);
    return json;
}

}  // namespace

// The unit objects of a page's data for 100,000 units, as an undo step, an
// autosave or a save writes them: now (new) beside as before (old).
void BM_UnitObjectsBesideNumbersReadFromText(benchmark::State& state) {
    const std::vector<std::string> features = {"brightness", "loudness"};
    std::vector<Point> units(100000);
    for (std::size_t i = 0; i < units.size(); ++i) {
        Point& u = units[i];
        const float x = float((std::int64_t(i) * 7919) % 100000) / 100000.0f;
        const float y = float((std::int64_t(i) * 104729) % 100000) / 100000.0f;
        u.setFeature("brightness", x);
        u.setFeature("loudness", y);
        u.setFeature("position", float(512 * (i / 50)));
        u.setFeature("single-file-position", float(512 * i));
        u.setName("file" + std::to_string(i % 50) + ".wav");
        u.setPosition(x, y);
    }
    bool same = true;
    auto write = [&](auto unitObject) {
        ofJson array = ofJson::array();
        for (const Point& u : units)
            array.push_back(unitObject(u, features));
        return array;
    };
    ofJson before, now;
    timeOldBesideNew(
        state, [&](int) { before = write(unitJsonByText); }, [&](int) { now = write(unitJson); });
    same = before == now;
    if (!same) state.SkipWithError("the objects differ");
}
BENCHMARK(BM_UnitObjectsBesideNumbersReadFromText)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The features of 100,000 units as a load reads them (four each, in name
// order), held in a point's block of them (new) beside a map of them, as
// points held them before (old).
void BM_UnitFeaturesBesideMap(benchmark::State& state) {
    const std::vector<std::string> keys = {"brightness", "loudness", "position",
                                           "single-file-position"};
    constexpr std::size_t kCount = 100000;
    auto fill = [&](auto& all) {
        all.clear();
        all.resize(kCount);
        for (std::size_t i = 0; i < kCount; ++i) {
            auto& features = all[i];
            if constexpr (requires { features.reserve(1); }) features.reserve(keys.size());
            for (std::size_t k = 0; k < keys.size(); ++k)
                features.emplace_hint(features.end(), keys[k], float(i + k));
        }
    };
    std::vector<std::map<std::string, float>> maps;
    std::vector<PointFeatures> blocks;
    timeOldBesideNew(
        state, [&](int) { fill(maps); }, [&](int) { fill(blocks); });
    if (!(blocks.back() == maps.back())) state.SkipWithError("the features differ");
}
BENCHMARK(BM_UnitFeaturesBesideMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
