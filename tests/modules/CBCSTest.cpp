// The Concatenate map: its radius search (against a scan of every unit on
// random corpora), the selection and output it makes, the corpus operations,
// and its two layers drawn and read back in a hidden window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>

#include <glm/geometric.hpp>

#include "CBCS.h"
#include "GlTestWindow.h"
#include "PageTestHelpers.h"

namespace {

constexpr int side = 200;

std::unique_ptr<CBCS> makeMap() {
    auto map = std::make_unique<CBCS>();
    map->setup(side, side);
    map->setMaxUnits(15);
    map->active = true;
    return map;
}

Point unit(const std::string& name, glm::vec2 p, float position = 0, float singleFile = 0) {
    Point u(p);
    u.setName(name);
    u.setFeature("position", position);
    u.setFeature("single-file-position", singleFile);
    return u;
}

void fill(CBCS& map, const std::vector<glm::vec2>& places) {
    map.clear();
    for (std::size_t i = 0; i < places.size(); ++i)
        map.addUnit(unit("u" + std::to_string(i), places[i], float(i), 100.0f + float(i)));
    map.rebuild();
}

// One frame with the cursor at p.
void searchAt(CBCS& map, glm::vec2 p) {
    map.setCursor(p);
    map.update();
}

ofPixels pixelsOf(const ofFbo& fbo) {
    ofPixels px;
    fbo.readToPixels(px);
    return px;
}

// The pixel whose centre lies nearest the unit position.
ofColor colorAt(const ofPixels& px, glm::vec2 p) {
    return px.getColor(int(p.x * side), int(p.y * side));
}

// A pixel within one of (x, y) in the colour: where a thin line falls
// between two rows is the rasteriser's choice.
bool colorNearby(const ofPixels& px, int x, int y, const ofColor& c) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colorNear(px.getColor(x + dx, y + dy), c, 3)) return true;
    return false;
}

const ofColor unitBlue(50, 50, 100), lineGrey(175, 175, 175), white(255, 255, 255),
    selectedBlue(150, 150, 255);

}  // namespace

TEST(CBCS, AUnitExactlyAtTheRadiusIsNotFoundAndOneJustInsideIs) {
    auto map = makeMap();
    map->setRadius(0.25f);
    // Distances of exactly 0.25 and one float step below it.
    const float inside = std::nextafter(0.75f, 0.5f);
    fill(*map, {{0.75f, 0.5f}, {0.5f, 0.25f}, {0.5f, inside}});
    searchAt(*map, {0.5f, 0.5f});
    EXPECT_EQ(map->getSelection(), (std::vector<int>{2}));
}

TEST(CBCS, FortyUnitsInTheCircleGiveTheFifteenNearestAndThirtyOutputEntries) {
    auto map = makeMap();
    map->setRadius(0.3f);
    std::vector<glm::vec2> places;
    // 40 units inside at distances 0.005 apart, given in shuffled order, and
    // ten outside.
    std::vector<int> order(40);
    for (int i = 0; i < 40; ++i)
        order[i] = (i * 17) % 40;
    for (int k : order) {
        float d = 0.01f + 0.005f * float(k), a = 0.7f * float(k);
        places.push_back({0.5f + d * std::cos(a), 0.5f + d * std::sin(a)});
    }
    for (int i = 0; i < 10; ++i)
        places.push_back({0.05f + 0.09f * float(i), 0.02f});
    fill(*map, places);
    searchAt(*map, {0.5f, 0.5f});

    // Only the nearest 15 of the 40 are collected.
    EXPECT_EQ(map->getSearchResults().size(), 15u);
    ASSERT_EQ(map->getSelection().size(), 15u);
    const std::vector<ValueMessage> out = map->getOutput();
    ASSERT_EQ(out.size(), 30u);
    for (int rank = 0; rank < 15; ++rank) {
        // The unit at distance rank k is the one given in the place of k.
        const int index = int(std::find(order.begin(), order.end(), rank) - order.begin());
        SCOPED_TRACE(rank);
        EXPECT_EQ(map->getSelection()[rank], index);
        EXPECT_EQ(out[2 * rank].name, std::to_string(rank) + ";u" + std::to_string(index));
        EXPECT_EQ(out[2 * rank].value, float(index));
        EXPECT_EQ(out[2 * rank + 1].name, "single-file-position");
        EXPECT_EQ(out[2 * rank + 1].value, 100.0f + float(index));
    }
}

TEST(CBCS, OnlyACursorOnTheSquareItsEdgesIncludedSearches) {
    struct Case {
        glm::vec2 cursor;
        bool searches;
    };
    const float nan = std::nanf("");
    const Case cases[] = {{{0, 0.5f}, true},      {{0.5f, 0}, true},       {{1, 1}, true},
                          {{1.01f, 0.5f}, false}, {{0.5f, -0.01f}, false}, {{-1, -1}, false},
                          {{nan, 0.5f}, false},   {{0.5f, nan}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor.x) + ", " + std::to_string(c.cursor.y));
        auto map = makeMap();
        map->setRadius(5);  // finds every unit wherever it searches
        fill(*map, {{0.5f, 0.5f}, {0.1f, 0.9f}});
        searchAt(*map, c.cursor);
        EXPECT_EQ(map->getSelection().size(), c.searches ? 2u : 0u);
        EXPECT_EQ(map->getOutput().size(), c.searches ? 4u : 0u);
    }
}

TEST(CBCS, AResultingSearchIsKeptUntilTheCursorMovesAndAnInactiveMapSearchesNothing) {
    auto map = makeMap();
    map->setRadius(0.2f);
    fill(*map, {{0.5f, 0.5f}, {0.9f, 0.9f}});
    searchAt(*map, {0.5f, 0.5f});
    ASSERT_EQ(map->getSelection(), (std::vector<int>{0}));
    // Off the square: selection and output stay as they are.
    searchAt(*map, {-1, -1});
    EXPECT_EQ(map->getSelection(), (std::vector<int>{0}));
    EXPECT_EQ(map->getOutput().size(), 2u);

    map->active = false;
    searchAt(*map, {0.9f, 0.9f});
    EXPECT_EQ(map->getSelection(), (std::vector<int>{0}));
    map->active = true;
    map->update();
    EXPECT_EQ(map->getSelection(), (std::vector<int>{1}));
}

TEST(CBCS, UnitsAddedAfterTheLastRebuildAreIndexedBeforeTheNextSearch) {
    auto map = makeMap();
    map->setRadius(0.1f);
    fill(*map, {{0.2f, 0.2f}});
    map->addUnit(unit("late", {0.6f, 0.6f}));
    EXPECT_EQ(map->indexedUnits(), 1u);
    searchAt(*map, {0.6f, 0.6f});
    EXPECT_EQ(map->indexedUnits(), 2u);
    EXPECT_EQ(map->getSelection(), (std::vector<int>{1}));
}

TEST(CBCS, NormalizeRescalesEachAxisThatSpreadsAndNeedsTwoUnits) {
    auto map = makeMap();
    fill(*map, {{3, -2}});
    map->normalize();
    EXPECT_EQ(map->points[0].getPosition(), glm::vec2(3, -2));

    fill(*map, {{0.3f, 2}, {0.3f, 4}, {0.3f, 3}});
    map->normalize();
    EXPECT_EQ(map->points[0].getPosition(), glm::vec2(0.3f, 0));
    EXPECT_EQ(map->points[1].getPosition(), glm::vec2(0.3f, 1));
    EXPECT_EQ(map->points[2].getPosition(), glm::vec2(0.3f, 0.5f));
    EXPECT_EQ(map->getPositions()[1], glm::vec2(0.3f, 1));
}

TEST(CBCS, SetAxesPlacesUnitsAtRawFeaturesAndUnitsLackingOneAtMinusOne) {
    auto map = makeMap();
    map->setFeatureNames({"loud"});
    fill(*map, {{0.5f, 0.5f}, {0.5f, 0.5f}});
    map->points[0].setFeature("loud", 0.25f);
    map->points[0].setFeature("bright", 0.75f);
    map->points[1].setFeature("loud", 2.5f);
    // "bright" is no feature name: it is taken anyway.
    map->setAxes("loud", "bright");
    EXPECT_EQ(map->getAxes(), std::make_pair(std::string("loud"), std::string("bright")));
    EXPECT_EQ(map->points[0].getPosition(), glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(map->points[1].getPosition(), glm::vec2(2.5f, -1));
    EXPECT_EQ(map->getPositions()[1], glm::vec2(2.5f, -1));
    // The index follows: the unit at (0.25, 0.75) is found there.
    map->setRadius(0.05f);
    searchAt(*map, {0.25f, 0.75f});
    EXPECT_EQ(map->getSelection(), (std::vector<int>{0}));
}

TEST(CBCS, DeletingTheSelectionKeepsTheOtherUnitsInOrderAndSearchesNothingNew) {
    auto map = makeMap();
    map->setRadius(0.05f);
    std::vector<glm::vec2> places;
    for (int i = 0; i < 10; ++i)
        places.push_back({0.05f + 0.09f * float(i), 0.1f});
    // Units 7, 2 and 5 in the circle, 7 nearest.
    places[7] = {0.5f, 0.5f};
    places[2] = {0.51f, 0.5f};
    places[5] = {0.5f, 0.52f};
    fill(*map, places);
    map->selected = 8;
    searchAt(*map, {0.5f, 0.5f});
    ASSERT_EQ(map->getSelection(), (std::vector<int>{7, 2, 5}));
    const std::vector<ValueMessage> before = map->getOutput();

    map->deleteSelected();
    std::vector<std::string> names;
    for (const Point& p : map->points)
        names.push_back(p.getName());
    EXPECT_EQ(names, (std::vector<std::string>{"u0", "u1", "u3", "u4", "u6", "u8", "u9"}));
    EXPECT_EQ(map->getPositions().size(), 7u);
    EXPECT_EQ(map->indexedUnits(), 7u);
    EXPECT_TRUE(map->getSelection().empty());
    EXPECT_TRUE(map->getSearchResults().empty());
    EXPECT_EQ(map->selected, 5);  // still u8
    // The cursor has not moved: no search, the output as it was.
    map->update();
    EXPECT_TRUE(map->getSelection().empty());
    EXPECT_EQ(map->getOutput().size(), before.size());

    map->deleteSelected();  // an empty selection removes nothing
    EXPECT_EQ(map->points.size(), 7u);
}

TEST(CBCS, ClearLeavesABlankLayerNoSelectionAndAnEmptyIndex) {
    auto map = makeMap();
    map->setRadius(0.2f);
    fill(*map, {{0.5f, 0.5f}, {0.55f, 0.5f}});
    searchAt(*map, {0.5f, 0.5f});
    ASSERT_EQ(map->getSelection().size(), 2u);
    map->clear();
    EXPECT_TRUE(map->points.empty());
    EXPECT_TRUE(map->getPositions().empty());
    EXPECT_TRUE(map->getSelection().empty());
    EXPECT_EQ(map->indexedUnits(), 0u);
    EXPECT_EQ(map->getUnitMesh().getNumVertices(), 0u);
    ofPixels layer = pixelsOf(map->getUnitsLayer());
    for (int y = 0; y < side; y += 3)
        for (int x = 0; x < side; x += 3)
            ASSERT_TRUE(colorNear(layer.getColor(x, y), white)) << x << ", " << y;
    // The view: no selected dot where the units were, only the search circle.
    searchAt(*map, {0.3f, 0.3f});
    map->update();
    ofPixels view = pixelsOf(map->getView());
    EXPECT_FALSE(colorNear(colorAt(view, {0.55f, 0.5f}), selectedBlue, 10));
    EXPECT_TRUE(colorNear(colorAt(view, {0.5f, 0.5f}), white));
    // Searching an empty corpus finds nothing.
    searchAt(*map, {0.5f, 0.5f});
    EXPECT_TRUE(map->getSelection().empty());
}

TEST(CBCS, FiveUnitsDrawOneTriangleOutlineAndFiveDots) {
    auto map = makeMap();
    // Units 0-2 make the triangle; 3 and 4 are left over.
    fill(*map, {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.6f, 0.6f}, {0.8f, 0.8f}});
    EXPECT_EQ(map->getUnitMesh().getNumVertices(), 5u);
    EXPECT_EQ(map->getUnitMesh().getMode(), OF_PRIMITIVE_TRIANGLES);
    ofPixels layer = pixelsOf(map->getUnitsLayer());
    for (const Point& u : map->points)
        EXPECT_TRUE(colorNear(colorAt(layer, u.getPosition()), unitBlue, 3)) << u.getName();
    // The three edges of the triangle, at their middles.
    EXPECT_TRUE(colorNearby(layer, 100, 40, lineGrey));
    EXPECT_TRUE(colorNearby(layer, 40, 100, lineGrey));
    EXPECT_TRUE(colorNearby(layer, 100, 100, lineGrey));
    // No line joins the two left over.
    EXPECT_TRUE(colorNear(layer.getColor(140, 140), white));
    // Each dot: its black ring 5 to 5.5 pixels out, white to 6, then the layer.
    const glm::vec2 c(0.2f * side, 0.2f * side);  // pixel corner (40, 40)
    EXPECT_TRUE(colorNear(layer.getColor(int(c.x) + 4, int(c.y)), unitBlue, 3));  // 4.53 out
    EXPECT_TRUE(colorNear(layer.getColor(int(c.x) - 6, int(c.y)), white));        // 5.52 out
    EXPECT_TRUE(colorNear(layer.getColor(int(c.x) + 3, int(c.y) + 3), unitBlue, 3));
}

TEST(CBCS, ALaterUnitsDotCoversAnEarlierOnesWhereTheyOverlap) {
    auto map = makeMap();
    // Centres 8 pixels apart: the second one's white and black rings cover
    // the first one's inner disc there.
    fill(*map, {{40.25f / side, 50.5f / side}, {48.25f / side, 50.5f / side}});
    ofPixels layer = pixelsOf(map->getUnitsLayer());
    // Pixel 43's centre is 3.25 from the first and 4.75 from the second: the
    // second's inner disc; pixel 42 is 2.25 and 5.75 out: the second's white ring.
    EXPECT_TRUE(colorNear(layer.getColor(43, 50), unitBlue, 3));
    EXPECT_TRUE(colorNear(layer.getColor(42, 50), white));
    // 5.25 out of the second alone: its black ring.
    EXPECT_TRUE(colorNear(layer.getColor(53, 50), ofColor(0, 0, 0, 255), 3));
}

// The layer leaves out the dots that later dots cover and the outlines that
// only cross dots; over corpora dense and sparse, clustered, stacked on one
// another, with dot edges on pixel centres and units beyond the square, what
// it draws is what drawing every outline and dot draws, to the byte, on the
// 1024-pixel layer that module creation gives.
TEST(CBCS, TheLayerLeavingOutHiddenDotsAndOutlinesMatchesDrawingThemAll) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> anywhere(0, 1), cluster(0.45f, 0.55f);
    auto spread = [&](int n) {
        std::vector<glm::vec2> places(std::size_t(n), glm::vec2(0));
        for (glm::vec2& p : places)
            p = {anywhere(random), anywhere(random)};
        return places;
    };
    struct Corpus {
        const char* what;
        std::vector<glm::vec2> places;
        bool leavesOut;  // whether some dot or outline is hidden there
    };
    std::vector<Corpus> corpora;
    corpora.push_back({"100,000 units over the square", spread(100000), true});
    {
        // Outlines from the cluster out over white, where they show.
        std::vector<glm::vec2> places;
        for (int i = 0; i < 30000; ++i)
            places.push_back(i % 500 == 0 ? glm::vec2(anywhere(random), anywhere(random))
                                          : glm::vec2(cluster(random), cluster(random)));
        corpora.push_back({"a dense cluster and a few units far from it", places, true});
    }
    {
        // Centres on pixel centres six pixels apart: dot edges fall on pixel
        // centres; each unit twice, the second covering the first exactly.
        std::vector<glm::vec2> places;
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 170; ++x) {
                const glm::vec2 p((6.0f * float(x) + 3.5f) / 1024, (6.0f * float(y) + 3.5f) / 1024);
                places.insert(places.end(), {p, p});
            }
        corpora.push_back({"units stacked on a grid of pixel centres", places, true});
    }
    {
        // A hole in a grid of dots, and outlines passing it a 64th of a
        // pixel apart: those that graze its edge show there, the others not.
        // A unit twice closes each triangle on a line out and back.
        std::vector<glm::vec2> places;
        const glm::vec2 hole(512.3f, 512.7f);
        for (int i = 0; i < 64 * 16; ++i) {
            const float y = hole.y - 8 + float(i) / 64;
            places.insert(places.end(),
                          {glm::vec2(100, y) / 1024.0f, glm::vec2(900, y + 3) / 1024.0f,
                           glm::vec2(900, y + 3) / 1024.0f});
        }
        for (int y = 0; y < 171; ++y)
            for (int x = 0; x < 171; ++x) {
                const glm::vec2 c(6.0f * float(x) + 1.2f, 6.0f * float(y) + 2.7f);
                if (glm::length(c - hole) > 7) places.push_back(c / 1024.0f);
            }
        corpora.push_back({"outlines grazing a hole in the dots", places, true});
    }
    {
        std::vector<glm::vec2> places = spread(60000);
        const std::vector<glm::vec2> odd = {{-1, -1},     {1.003f, 0.5f},  {0.5f, 0},
                                            {0, 1},       {2.5f, -3},      {-40, 0.5f},
                                            {1e6f, 1e6f}, {0.999f, 0.999f}};
        for (std::size_t i = 0; i < places.size(); i += 7)
            places[i] = odd[(i / 7) % odd.size()];
        corpora.push_back({"units on the edges, beyond them and lacking features", places, true});
    }
    corpora.push_back({"3,000 units", spread(3000), false});

    for (const Corpus& corpus : corpora) {
        SCOPED_TRACE(corpus.what);
        CBCS culled, whole;
        whole.fullRedraw = true;
        for (CBCS* map : {&culled, &whole}) {
            map->setup(1024, 1024);
            for (const glm::vec2& p : corpus.places)
                map->addUnit(Point(p));
            map->rebuild();
        }
        EXPECT_EQ(
            firstDifference(pixelsOf(culled.getUnitsLayer()), pixelsOf(whole.getUnitsLayer())), "");
        EXPECT_EQ(whole.getLayerDotsDrawn(), corpus.places.size());
        if (corpus.leavesOut) {
            EXPECT_LT(culled.getLayerDotsDrawn() + culled.getLayerLinesDrawn(),
                      whole.getLayerDotsDrawn() + whole.getLayerLinesDrawn());
        }
    }
}

TEST(CBCS, TheViewShowsTheSearchCircleAndTheSelectedUnitsAndIsDrawnOnlyWhenItChanges) {
    auto map = makeMap();
    map->setRadius(0.2f);
    fill(*map, {{0.5f, 0.5f}, {0.9f, 0.1f}});
    searchAt(*map, {0.45f, 0.5f});
    ofPixels view = pixelsOf(map->getView());
    EXPECT_TRUE(colorNear(colorAt(view, {0.5f, 0.5f}), selectedBlue, 3));
    EXPECT_TRUE(colorNear(colorAt(view, {0.9f, 0.1f}), unitBlue, 3));
    // Inside the circle away from units: white under (150, 150, 255) at alpha
    // 100 (the blend lowers the layer's own alpha there too).
    ofColor circle = colorAt(view, {0.35f, 0.6f});
    circle.a = 255;
    EXPECT_TRUE(colorNear(circle, ofColor(214, 214, 255), 4));
    EXPECT_TRUE(colorNear(colorAt(view, {0.1f, 0.9f}), white));

    const int draws = map->getViewDraws();
    map->update();
    map->update();
    EXPECT_EQ(map->getViewDraws(), draws);
    map->setRadius(0.1f);
    map->update();
    EXPECT_EQ(map->getViewDraws(), draws + 1);

    // Inactive: no circle.
    map->active = false;
    map->update();
    view = pixelsOf(map->getView());
    EXPECT_TRUE(colorNear(colorAt(view, {0.35f, 0.55f}), white));
}

TEST(CBCS, WithoutSetUpTheMapSearchesAndDrawsNothing) {
    CBCS map;
    map.active = true;
    map.setMaxUnits(5);
    fill(map, {{0.5f, 0.5f}});
    map.setCursor({0.5f, 0.5f});
    map.update();
    EXPECT_EQ(map.getSelection(), (std::vector<int>{0}));
    EXPECT_EQ(map.getViewDraws(), 0);
}

// The tree against a scan of every unit, with the distance computed the same
// way in floats: the same units within the radius, nearest first.
TEST(CBCS, TheRadiusSearchFindsWhatAScanOfEveryUnitFinds) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unitRange(0, 1), wide(-0.5f, 1.5f);
    for (int count : {1, 10, 1000, 100000}) {
        SCOPED_TRACE(std::to_string(count) + " units");
        std::vector<glm::vec2> positions(static_cast<std::size_t>(count));
        for (auto& p : positions)
            p = {unitRange(random), unitRange(random)};
        // Some units share a place, so that equal distances occur.
        if (count >= 10) positions[1] = positions[0];
        UnitIndex index;
        index.build(positions);
        ASSERT_EQ(index.size(), std::size_t(count));
        std::vector<UnitIndex::Match> found;
        for (int q = 0; q < 40; ++q) {
            // Cursors on and off the square; radii from tiny to all of it.
            const glm::vec2 cursor = q % 2 ? glm::vec2(unitRange(random), unitRange(random))
                                           : glm::vec2(wide(random), wide(random));
            const float r = std::pow(10.0f, -3.0f + 3.2f * unitRange(random));
            index.radiusSearch(cursor, r * r, found);
            std::set<std::size_t> expected;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const float dx = positions[i].x - cursor.x, dy = positions[i].y - cursor.y;
                if (dx * dx + dy * dy < r * r) expected.insert(i);
            }
            std::set<std::size_t> got;
            for (std::size_t k = 0; k < found.size(); ++k) {
                got.insert(found[k].first);
                const glm::vec2 p = positions[found[k].first];
                const float dx = p.x - cursor.x, dy = p.y - cursor.y;
                ASSERT_EQ(found[k].second, dx * dx + dy * dy);
                if (k > 0) {
                    ASSERT_LE(found[k - 1].second, found[k].second);
                }
            }
            ASSERT_EQ(got, expected) << "query " << q << " radius " << r;
            ASSERT_EQ(found.size(), expected.size());
        }
    }
}

TEST(CBCS, TheMapsSelectionIsTheNearestOfWhatTheScanFinds) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unitRange(0, 1);
    auto map = makeMap();
    std::vector<glm::vec2> places(1000);
    for (auto& p : places)
        p = {unitRange(random), unitRange(random)};
    fill(*map, places);
    map->setMaxUnits(7);
    std::vector<UnitIndex::Match> scanned;
    for (int q = 0; q < 50; ++q) {
        const glm::vec2 cursor(0.01f + 0.98f * unitRange(random), unitRange(random));
        map->setRadius(0.01f + 0.1f * unitRange(random));
        searchAt(*map, cursor);
        scanRadius(map->getPositions(), cursor, map->getRadius() * map->getRadius(), scanned);
        const std::size_t n = std::min<std::size_t>(7, scanned.size());
        ASSERT_EQ(map->getSelection().size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            // Ties allowed in any order: compare distances, not indices.
            const glm::vec2 p = map->getPositions()[std::size_t(map->getSelection()[k])];
            const float dx = p.x - cursor.x, dy = p.y - cursor.y;
            ASSERT_EQ(dx * dx + dy * dy, scanned[k].second) << q << " rank " << k;
        }
    }
}

// The k nearest within the radius against the full sort of the circle (a
// scan of every unit, sorted by distance and then index), taking its first
// k: the same units in the same order; and the farthest k, those of the
// full sort farthest first. The corpora hold ties (units sharing a place, a
// lattice around a cursor on a lattice point) and radii that fall exactly on
// a unit's distance.
TEST(CBCS, TheNearestAndFarthestWithinTheRadiusAreTheEndsOfTheFullSortTiesAndEdgesIncluded) {
    struct Corpus {
        const char* name;
        std::vector<glm::vec2> positions;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unitRange(0, 1);
    auto randomCorpus = [&](int n) {
        std::vector<glm::vec2> p(static_cast<std::size_t>(n));
        for (auto& q : p)
            q = {unitRange(random), unitRange(random)};
        return p;
    };
    std::vector<Corpus> corpora;
    corpora.push_back({"empty", {}});
    corpora.push_back({"one unit", {{0.5f, 0.5f}}});
    corpora.push_back({"random 1000", randomCorpus(1000)});
    corpora.push_back({"random 20000", randomCorpus(20000)});
    {
        // Each place held by five units, in scattered index order.
        std::vector<glm::vec2> places = randomCorpus(300), p;
        for (int copy = 0; copy < 5; ++copy)
            for (std::size_t i = 0; i < places.size(); ++i)
                p.push_back(places[(i * 7 + std::size_t(copy) * 31) % places.size()]);
        corpora.push_back({"shared places", p});
    }
    {
        // A 41 x 41 lattice of step 1/40: a cursor on a lattice point has
        // four units at every lattice distance.
        std::vector<glm::vec2> p;
        for (int y = 0; y <= 40; ++y)
            for (int x = 0; x <= 40; ++x)
                p.push_back({float(x) / 40.0f, float(y) / 40.0f});
        std::shuffle(p.begin(), p.end(), random);
        corpora.push_back({"lattice", p});
    }

    auto fullSort = [](const std::vector<glm::vec2>& positions, glm::vec2 c, float r2) {
        std::vector<UnitIndex::Match> all;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const float dx = positions[i].x - c.x, dy = positions[i].y - c.y;
            const float d = dx * dx + dy * dy;
            if (d < r2) all.emplace_back(i, d);
        }
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        return all;
    };

    for (const Corpus& corpus : corpora) {
        SCOPED_TRACE(corpus.name);
        UnitIndex index;
        index.build(corpus.positions);
        std::vector<UnitIndex::Match> nearest, circle;
        for (int q = 0; q < 60; ++q) {
            glm::vec2 cursor(unitRange(random), unitRange(random));
            if (q % 3 == 0) cursor = {float(q % 40) / 40.0f, float((q * 7) % 40) / 40.0f};
            if (q % 3 == 1 && !corpus.positions.empty())
                cursor = corpus.positions[std::size_t(q * 13) % corpus.positions.size()];
            float r = std::pow(10.0f, -2.5f + 2.5f * unitRange(random));
            std::vector<UnitIndex::Match> all = fullSort(corpus.positions, cursor, 4.0f);
            // Every fourth radius exactly a unit's distance: that unit and
            // any at the same distance are out.
            if (q % 4 == 0 && !all.empty()) {
                const float d = all[std::size_t(q) % all.size()].second;
                r = std::sqrt(d);
                while (r * r < d)
                    r = std::nextafter(r, 2.0f);
            }
            const float r2 = r * r;
            const std::vector<UnitIndex::Match> expected = fullSort(corpus.positions, cursor, r2);
            index.radiusSearch(cursor, r2, circle);
            ASSERT_EQ(circle, expected) << "query " << q << ": the full radius search";
            index.unsortedWithin(cursor, r2, circle);
            std::sort(circle.begin(), circle.end(), nearerFirst);
            ASSERT_EQ(circle, expected) << "query " << q << ": the unsorted radius search";
            for (std::size_t k : {0, 1, 2, 4, 15, 100, 5000}) {
                index.nearestWithin(cursor, r2, k, nearest);
                const std::size_t n = std::min(k, expected.size());
                ASSERT_EQ(nearest, std::vector<UnitIndex::Match>(expected.begin(),
                                                                 expected.begin() + long(n)))
                    << "query " << q << " radius " << r << " count " << k;
                // The farthest n of the full sort, farthest first, equal
                // distances (across the cut too) by index.
                std::vector<UnitIndex::Match> farthest = expected;
                std::sort(farthest.begin(), farthest.end(), [](const auto& a, const auto& b) {
                    return a.second != b.second ? a.second > b.second : a.first < b.first;
                });
                farthest.resize(n);
                index.farthestWithin(cursor, r2, k, nearest);
                ASSERT_EQ(nearest, farthest)
                    << "query " << q << " radius " << r << " count " << k << ": farthest";
            }
        }
    }
}
