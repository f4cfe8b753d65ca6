/*
 * Exercises the NNI map end to end, through the helpers makeMap, giveOneHotParameters, weightsAt,
 * queryCellPixels and renderToPixels. The checks cover interpolated values and weights, the index
 * images cellsPixels and insertPixels, the rendered view, cursor limits, point generation, drift,
 * axis arrangement and drawing. Most tests call interpolate or update before they read pixels or
 * output, since those calls fill the images and clear dirty. Weights are checked to within one
 * pixel's share of the query cell, 1 / queryCellPixels. Time-dependent tests hold the clock with
 * HeldClock.
 */
#include <cmath>
#include <set>

#include "GlTestWindow.h"
#include "NNITestSupport.h"
#include "ofMath.h"
#include "ofTime.h"
#include "ofTrueTypeFont.h"

namespace {

// Pins the elapsed time for one scope: the constructor sets it to ms and the destructor clears the
// override, so later code sees the real clock again.
struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// Reads the framebuffer back into CPU-side pixels so a test can sample the rendered view.
ofPixels pixelsOf(const ofFbo& fbo) {
    ofPixels px;
    fbo.readToPixels(px);
    return px;
}

// The pixel of a unit position in an image of the given side.
ofColor colorAt(const ofPixels& px, glm::vec2 p) {
    // Truncates to a pixel index: on a 200-pixel image, (0.3, 0.3) reads pixel (60, 60).
    return px.getColor(int(p.x * float(px.getWidth())), int(p.y * float(px.getHeight())));
}

// Returns false at the first pixel that is not white, ignoring alpha; an image with no pixels
// counts as white.
bool allWhite(const ofPixels& px) {
    for (int y = 0; y < px.getHeight(); ++y)
        for (int x = 0; x < px.getWidth(); ++x) {
            ofColor c = px.getColor(x, y);
            if (c.r != 255 || c.g != 255 || c.b != 255) return false;
        }
    return true;
}

}  // namespace

// With a single point, every cursor position gives the point's values exactly, whether far away or
// 0.01 from it. The query cell must still cover at least one pixel.
TEST(NNI, OnePointGetsWeightOneAndGivesItsValues) {
    NNI map = makeMap({{0.3f, 0.6f}});
    map.addParameter("1/7", 0.25f);
    map.addParameter("1/8", 0.75f);
    for (glm::vec2 cursor :
         {glm::vec2(0.5f, 0.5f), glm::vec2(0.9f, 0.1f), glm::vec2(0.31f, 0.6f)}) {
        auto values = map.interpolate(cursor, false);
        EXPECT_GT(queryCellPixels(map), 0);
        EXPECT_EQ(values.at("1/7"), 0.25f);
        EXPECT_EQ(values.at("1/8"), 0.75f);
    }
}

TEST(NNI, SymmetricConfigurationsGiveEqualWeightsWithinOnePixelsShare) {
    // The cursor sits on a pixel corner and the points lie symmetrically
    // about it, a quarter pixel off the grid, so that no cell edge runs through pixel
    // centres: a pixel on an edge would go to either side.
    const float a = 40.25f / 200, b = 30.25f / 200;
    // On a 200-pixel grid, a puts points 40.25 pixels either side of the centre, for example 100 -
    // 40.25 = 59.75.
    const std::vector<std::vector<glm::vec2>> configurations = {
        {{0.5f - a, 0.5f}, {0.5f + a, 0.5f}},
        {{0.5f, 0.5f - a}, {0.5f, 0.5f + a}},
        {{0.5f - a, 0.5f - a}, {0.5f + a, 0.5f - a}, {0.5f - a, 0.5f + a}, {0.5f + a, 0.5f + a}},
        {{0.5f - a, 0.5f - b}, {0.5f + a, 0.5f - b}, {0.5f - a, 0.5f + b}, {0.5f + a, 0.5f + b}},
    };
    for (const auto& positions : configurations) {
        NNI map = makeMap(positions);
        giveOneHotParameters(map);
        auto weights = weightsAt(map, {0.5f, 0.5f});
        // One pixel's share of the query cell is the tolerance, since weights come in whole
        // pixels.
        float share = 1.0f / float(queryCellPixels(map));
        // For example, four symmetric points should each get 0.25.
        float expected = 1.0f / float(positions.size());
        for (float w : weights)
            EXPECT_NEAR(w, expected, share * 1.001f) << positions.size() << " points";
    }
}

// Point 1 has no "a", so "a" is 0.8 times point 0's weight of one half, giving 0.4. It is not 0.8,
// which rescaling over the points that have "a" would give.
TEST(NNI, AParameterOnePointLacksIsSummedOverTheOthersWithoutRenormalising) {
    NNI map = makeMap({{0.3f, 0.5f}, {0.7f, 0.5f}});
    map.addParameter("a", 0);
    map.addParameter("b", 0);
    map.points[0].setParameter("a", 0.8f);
    map.points[0].setParameter("b", 0.2f);
    map.points[1].setParameter("b", 0.6f);
    map.points[1].removeParameter("a");
    auto values = map.interpolate({0.5f, 0.5f}, false);
    float share = 1.0f / float(queryCellPixels(map));
    EXPECT_NEAR(values.at("a"), 0.8f * 0.5f, share);
    EXPECT_NEAR(values.at("b"), 0.2f * 0.5f + 0.6f * 0.5f, share);
}

// With no points, each parameter in the table is output as 0 rather than its table value. The view
// and both index images are fully white.
TEST(NNI, AnEmptyMapYieldsZeroForEveryTableParameterAndWhiteImages) {
    NNI map = makeMap({});
    map.addParameter("a", 0.4f);
    map.addParameter("b", 0.9f);
    map.active = true;
    map.setShowCursorCell(true);
    map.setCursor({0.5f, 0.5f});
    map.update();
    ASSERT_EQ(map.getOutput().size(), 2u);
    EXPECT_EQ(map.getOutput()[0], (ValueMessage{"a", 0}));
    EXPECT_EQ(map.getOutput()[1], (ValueMessage{"b", 0}));
    EXPECT_TRUE(allWhite(pixelsOf(map.view())));
    EXPECT_TRUE(allWhite(map.insertPixels));
    EXPECT_TRUE(allWhite(map.cellsPixels));
}

// The red channel of cellsPixels holds each point's index at its position. insertPixels marks the
// query cell in strong red and keeps the indices elsewhere, as point 4 shows.
TEST(NNI, IndexImagesCarryPointNumbersAndMarkTheQueryCell) {
    const std::vector<glm::vec2> positions = {
        {0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.5f}, {0.1f, 0.9f}, {0.9f, 0.9f}};
    NNI map = makeMap(positions);
    glm::vec2 query(0.3f, 0.3f);
    map.interpolate(query, false);
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(colorAt(map.cellsPixels, positions[i]).r, i);
    ofColor q = colorAt(map.insertPixels, query);
    EXPECT_GT(q.r, 200);
    EXPECT_LT(q.g, 10);
    EXPECT_EQ(colorAt(map.insertPixels, positions[4]).r, 4);
}

TEST(NNI, ACursorOnAPointTakesThatPointsValues) {
    // The query cell then covers no pixel: the values of the point the
    // cursor stands on, the limit of the interpolation there.
    NNI map = makeMap({{0.25f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}});
    map.addParameter("a", 0);
    map.points[0].setParameter("a", 0.2f);
    map.points[1].setParameter("a", 0.9f);
    map.points[2].setParameter("a", 0.5f);
    struct Case {
        glm::vec2 cursor;
        float value;
        bool cellEmpty;
    };
    // The third cursor is 1e-5 off point 2, enough for its query cell to cover pixels, yet the
    // value stays within 0.01 of the point's 0.5.
    for (auto c : {Case{{0.25f, 0.25f}, 0.2f, true}, Case{{0.75f, 0.75f}, 0.9f, true},
                   Case{{0.25f, 0.75f + 1e-5f}, 0.5f, false}}) {
        auto values = map.interpolate(c.cursor, false);
        EXPECT_EQ(queryCellPixels(map) == 0, c.cellEmpty);
        ASSERT_TRUE(std::isfinite(values.at("a")));
        EXPECT_NEAR(values.at("a"), c.value, 0.01f);
    }
}

// Seed 11 makes the 130 random positions repeat from run to run; points 127 to 129 lie past the
// limit.
TEST(NNI, OnlyTheFirst127PointsTakePartSoTheQueryAlwaysHasAnInstance) {
    std::vector<glm::vec2> positions;
    ofSeedRandom(11);
    for (int i = 0; i < 130; ++i)
        positions.push_back({ofRandom(0.05f, 0.95f), ofRandom(0.05f, 0.95f)});
    NNI map = makeMap(positions);
    giveOneHotParameters(map);
    for (std::size_t later : {127u, 128u, 129u}) {
        // The cursor sits just right of each later point. The weights must still sum to 1, with
        // none on the later points.
        auto weights = weightsAt(map, positions[later] + glm::vec2(0.004f, 0));
        float sum = 0;
        for (float w : weights)
            sum += w;
        EXPECT_NEAR(sum, 1, 1e-4f);
        EXPECT_EQ(weights[127] + weights[128] + weights[129], 0);
    }
    int highest = 0;
    // Stepping by four visits the first channel of each pixel, assuming four channels. The highest
    // index found must be 126, the last point taking part.
    for (std::size_t k = 0; k < map.cellsPixels.size(); k += 4)
        highest = std::max<int>(highest, map.cellsPixels.getData()[k]);
    EXPECT_EQ(highest, 126);

    map.generate(1);  // still within the instances
    EXPECT_EQ(map.points.size(), 131u);
}

// An empty palette leaves the palette and the colours unchanged. A one-colour palette paints both
// cells in that colour.
TEST(NNI, SetPaletteRecoloursTheCellsAndAnEmptyListChangesNothing) {
    NNI map = makeMap({{0.25f, 0.5f}, {0.75f, 0.5f}});
    map.update();
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.1f, 0.5f}), map.palette[0], 1));
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.9f, 0.5f}), map.palette[1], 1));

    const auto before = map.palette;
    map.setPalette({});
    map.update();
    EXPECT_EQ(map.palette, before);
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.1f, 0.5f}), before[0], 1));

    const std::vector<ofColor> single = {ofColor(10, 200, 30)};
    map.setPalette(single);
    map.update();
    EXPECT_EQ(map.palette, single);
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.1f, 0.5f}), single[0], 1));
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.9f, 0.5f}), single[0], 1));
}

TEST(NNI, SetCursorKeepsTheCursorStrictlyInsideTakingTheEdgesJustInside) {
    const float in = NNI::edgeInset;
    struct Case {
        glm::vec2 p;
        glm::vec2 cursor;  // (0.25, 0.75) where the position is ignored
    };
    // Exact edges move in by edgeInset and interior values, even 1e-6, are kept. Values outside
    // [0, 1] or NaN in either coordinate leave the earlier cursor (0.25, 0.75) in place.
    const Case cases[] = {{{0, 0.5f}, {in, 0.5f}},
                          {{0.5f, 1}, {0.5f, 1 - in}},
                          {{1, 0.5f}, {1 - in, 0.5f}},
                          {{0.5f, 0}, {0.5f, in}},
                          {{0, 1}, {in, 1 - in}},
                          {{0.5f, 0.5f}, {0.5f, 0.5f}},
                          {{1e-6f, 0.9999f}, {1e-6f, 0.9999f}},
                          {{-0.1f, 0.5f}, {0.25f, 0.75f}},
                          {{0.5f, 1.01f}, {0.25f, 0.75f}},
                          {{-0.1f, 2}, {0.25f, 0.75f}},
                          {{NAN, 0.5f}, {0.25f, 0.75f}},
                          {{0.5f, NAN}, {0.25f, 0.75f}}};
    for (const auto& c : cases) {
        NNI map;
        map.setCursor({0.25f, 0.75f});
        map.setCursor(c.p);
        EXPECT_EQ(map.getCursor(), c.cursor) << c.p.x << ", " << c.p.y;
        // Each setCursor leaves exactly one cursor.
        EXPECT_EQ(map.getCursors().size(), 1u);
    }
    NNI map;
    EXPECT_EQ(map.getCursor(), glm::vec2(0.5f, 0.5f)) << "a new map's cursor is the centre";
    // With true the main cursor stays at the centre; with false the control position becomes the
    // first cursor.
    map.setControlCursor({0.4f, 0.4f}, true);
    EXPECT_EQ(map.getCursor(), glm::vec2(0.5f, 0.5f));
    map.setControlCursor({0.4f, 0.4f}, false);
    EXPECT_EQ(map.getCursors()[0], glm::vec2(0.4f, 0.4f));
}

TEST(NNI, GenerateAddsOneMidpointForZeroAndAtMostOnePerPair) {
    const std::vector<glm::vec2> three = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.8f}};
    // The three pairwise midpoints, computed the same way as the map so exact float equality can
    // be used.
    std::set<std::pair<float, float>> midpoints;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j) {
            glm::vec2 m = (three[i] + three[j]) * 0.5f;
            midpoints.insert({m.x, m.y});
        }

    NNI one = makeMap(three);
    // Zero still adds one point, and it must be one of the midpoints.
    one.generate(0);
    ASSERT_EQ(one.points.size(), 4u);
    glm::vec2 added = one.points[3].getPosition();
    EXPECT_TRUE(midpoints.count({added.x, added.y}));
    EXPECT_FALSE(one.dirty) << "generate updates the map";

    NNI all = makeMap(three);
    // Ten asked for, but only three come, one for each pair.
    all.generate(10);
    ASSERT_EQ(all.points.size(), 6u);
    std::set<std::pair<float, float>> made;
    for (std::size_t i = 3; i < 6; ++i)
        made.insert({all.points[i].getPosition().x, all.points[i].getPosition().y});
    EXPECT_EQ(made, midpoints);

    // With no points or one point there is no pair, so nothing is added, and the map still ends up
    // not dirty.
    for (const auto& few : {std::vector<glm::vec2>{}, std::vector<glm::vec2>{{0.5f, 0.5f}}}) {
        NNI map = makeMap(few);
        map.generate(5);
        EXPECT_EQ(map.points.size(), few.size());
        EXPECT_FALSE(map.dirty);
    }
}

TEST(NNI, GeneratedPointsCarryTheValuesInterpolatedBeforeTheCall) {
    NNI map = makeMap({{0.2f, 0.5f}, {0.8f, 0.5f}});
    map.addParameter("a", 0);
    // Point 0 keeps the table value 0 and point 1 has 1, so the midpoint (0.5, 0.5) should get
    // about 0.5.
    map.points[1].setParameter("a", 1);
    map.generate(1);
    ASSERT_EQ(map.points.size(), 3u);
    EXPECT_EQ(map.points[2].getPosition(), glm::vec2(0.5f, 0.5f));
    EXPECT_NEAR(map.points[2].getParameter("a"), 0.5f, 0.01f);
    EXPECT_TRUE(map.points[2].getFeatures().empty());
    EXPECT_EQ(map.points[2].getName(), "");
}

TEST(NNI, DriftFollowsEachPointsNoiseTrackAndKeepsCoordinatesInTheSquare) {
    std::vector<glm::vec2> start;
    // Points start on edges and corners (x is 0 or 1, y is 0.5 or 1), so clamping to the square is
    // exercised.
    for (int i = 0; i < 24; ++i)
        start.push_back({i % 2 ? 1.0f : 0.0f, i % 3 ? 1.0f : 0.5f});
    NNI map = makeMap(start, 100);
    map.driftSpeed = 1;
    // Twenty updates, 400 ms apart, each under a held clock so that t is ms / 1000.
    for (uint64_t ms = 1000; ms < 9000; ms += 400) {
        HeldClock clock(ms);
        auto before = map.points;
        map.update();
        EXPECT_FALSE(map.dirty) << "the view was rendered again";
        float t = ofGetElapsedTimef();
        for (std::size_t i = 0; i < before.size(); ++i) {
            glm::vec2 b = before[i].getPosition(), a = map.points[i].getPosition();
            // With driftSpeed 1, each coordinate moves by (0.5 - noise(t, track)) * 0.01 and is
            // clamped to [0, 1]. The track for x is 2000 * i, and y uses 1000 more.
            auto expected = [&](float v, int track) {
                double moved = v + (0.5 - double(ofNoise(t, float(track)))) * 0.01;
                return float(std::clamp(moved, 0.0, 1.0));
            };
            EXPECT_EQ(a.x, expected(b.x, 2000 * int(i)));
            EXPECT_EQ(a.y, expected(b.y, 2000 * int(i) + 1000));
            EXPECT_TRUE(a.x >= 0 && a.x <= 1 && a.y >= 0 && a.y <= 1);
        }
    }
    EXPECT_EQ(map.selected, -1) << "drift selects nothing";

    NNI still = makeMap(start, 100);
    // A NaN speed must still leave every coordinate finite.
    still.driftSpeed = NAN;  // counts as drifting
    still.update();
    for (const auto& p : still.points)
        EXPECT_TRUE(std::isfinite(p.getPosition().x) && std::isfinite(p.getPosition().y));
}

TEST(NNI, SetAxesWithAnUnknownNameKeepsPositionsButRendersTheViewAgain) {
    NNI map = makeMap({{0.2f, 0.5f}, {0.8f, 0.5f}});
    map.update();
    ofColor left = colorAt(pixelsOf(map.view()), {0.1f, 0.5f});
    // Swapped behind the map's back: only a new rendering shows it.
    std::swap(map.points[0].position, map.points[1].position);
    map.setFeatureNames({"pitch", "loudness"});
    // "brightness" is not a feature name. Positions stay, the first axis stays empty, and the view
    // is still rendered again.
    map.setAxes("pitch", "brightness");
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0.8f, 0.5f));
    EXPECT_EQ(map.getAxes().first, "");
    EXPECT_FALSE(map.dirty);
    EXPECT_FALSE(colorNear(colorAt(pixelsOf(map.view()), {0.1f, 0.5f}), left, 1));

    map.points[0].setFeature("pitch", 1);
    map.points[0].setFeature("loudness", 5);
    map.points[1].setFeature("pitch", 3);
    // Pitch 1 and 3 map to x 0 and 1. Point 0's loudness 5 maps to y 1, and point 1, which has no
    // loudness, to y 0.
    map.setAxes("pitch", "loudness");
    EXPECT_EQ(map.getAxes().second, "loudness");
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0, 1));
    EXPECT_EQ(map.points[1].getPosition(), glm::vec2(1, 0));
}

TEST(NNI, ArrangeByParameterPlacesOneAxisAndUpdates) {
    NNI map = makeMap({{0.2f, 0.3f}, {0.8f, 0.6f}, {0.5f, 0.9f}});
    map.addParameter("p", 0);
    map.points[0].setParameter("p", 0.9f);
    map.points[1].setParameter("p", 0.1f);
    // Axis 0 is x. With values 0.9, 0.1 and point 2's default 0, x is each value over 0.9. Point
    // 2, highest in y at 0.9, is expected at y 1.
    map.arrangeByParameter(0, "p");
    EXPECT_FALSE(map.dirty);
    EXPECT_NEAR(map.points[0].getPosition().x, 1, 1e-6f);
    EXPECT_NEAR(map.points[1].getPosition().x, 0.1f / 0.9f, 1e-6f);
    EXPECT_NEAR(map.points[2].getPosition().y, 1, 1e-6f);

    NNI empty = makeMap({});
    // On an empty map, arranging leaves it empty.
    empty.arrangeByParameter(1, "p");
    EXPECT_TRUE(empty.points.empty());
}

TEST(NNI, UpdateComputesTheOutputOnlyWhileActive) {
    NNI map = makeMap({{0.3f, 0.5f}});
    map.addParameter("b", 0.5f);
    map.addParameter("a", 0.25f);
    map.setCursor({0.6f, 0.6f});
    map.update();
    // Inactive, update leaves the output empty.
    EXPECT_TRUE(map.getOutput().empty());
    map.active = true;
    map.update();
    // Output lists "a" before "b" although "b" was added first.
    const std::vector<ValueMessage> expected = {{"a", 0.25f}, {"b", 0.5f}};
    EXPECT_EQ(map.getOutput(), expected);
    map.active = false;
    map.points[0].setParameter("a", 1);
    map.update();
    // Changing a value while inactive leaves the earlier output in place.
    EXPECT_EQ(map.getOutput(), expected) << "an inactive map keeps its last output";
}

TEST(NNI, AddingAPointBeforeTheNextUpdateStillCountsItsCell) {
    NNI map = makeMap({{0.2f, 0.5f}});
    giveOneHotParameters(map);
    map.interpolate({0.5f, 0.5f}, false);
    // The new point arrives after the images were made. The next query must still count its cell,
    // sharing the weight half and half.
    map.addPoint(Point({0.8f, 0.5f}));
    giveOneHotParameters(map);
    auto weights = weightsAt(map, {0.5f, 0.5f});
    float share = 1.0f / float(queryCellPixels(map));
    EXPECT_NEAR(weights[0], 0.5f, share);
    EXPECT_NEAR(weights[1], 0.5f, share);
}

TEST(NNI, ActiveUpdateShowsTheCursorCellInTheView) {
    NNI map = makeMap({{0.2f, 0.2f}, {0.8f, 0.8f}});
    map.setShowCursorCell(true);
    map.setCursor({0.8f, 0.2f});
    map.update();
    ofColor plain = colorAt(pixelsOf(map.view()), {0.8f, 0.2f});
    map.active = true;
    map.update();
    ofColor shown = colorAt(pixelsOf(map.view()), {0.8f, 0.2f});
    // Only an active update marks the cursor's cell in the view. Point 0's own pixel keeps palette
    // colour 0.
    EXPECT_FALSE(colorNear(shown, plain, 1));
    EXPECT_TRUE(colorNear(colorAt(pixelsOf(map.view()), {0.2f, 0.2f}), map.palette[0], 1));
}

TEST(NNI, DrawShowsTheCellsThePointNumbersAndTheSelectionLabelForOneSecond) {
    ofTrueTypeFont font;
    // The test needs this font file to load.
    ASSERT_TRUE(font.load("Verdana2.ttf", 12));
    NNI map = makeMap({{0.129f, 0.5f}, {0.8f, 0.5f}}, 200);
    map.highlight = true;
    map.update();
    auto drawAt = [&](uint64_t ms) {
        HeldClock clock(ms);
        return renderToPixels(300, 300, [&] { map.draw(50, 50, 200, 200, font); });
    };
    {
        // The selection happens at 5000 ms, so the label shows at 5999 and is gone at 6000.
        HeldClock clock(5000);
        map.nearest({0.13f, 0.5f}, true);
    }
    ofPixels shown = drawAt(5999), gone = drawAt(6000);

    // The cells, stretched into the rectangle, and nothing outside it.
    EXPECT_TRUE(colorNear(gone.getColor(240, 240), map.palette[1], 1));
    EXPECT_TRUE(colorNear(gone.getColor(20, 20), ofColor::white, 0));
    // Point 1's number in black at its place.
    EXPECT_TRUE(darkNear(gone, 50 + 160 + 2, 150 - 3, 60));

    // The label: text left-aligned 10 pixels right of and above the point.
    ofRectangle box = font.getStringBoundingBox(selectionLabelText({0.129f, 0.5f}),
                                                50 + 200 * 0.129f + 10, 150 - 10);
    // Inside the label box, over half the pixels must darken against the later frame, from the
    // translucent box. Some, but not all, must be grey near 180, from the text.
    int darker = 0, grey = 0;
    for (int y = int(box.y); y < int(box.y + box.height); ++y)
        for (int x = int(box.x); x < int(box.x + box.width); ++x) {
            ofColor s = shown.getColor(x, y), g = gone.getColor(x, y);
            if (s.r < g.r) ++darker;
            if (std::abs(int(s.r) - 180) <= 20 && s.r == s.g && s.g == s.b) ++grey;
        }
    int area = int(box.width) * int(box.height);
    EXPECT_GT(darker, area / 2) << "the translucent black box";
    EXPECT_GT(grey, 10) << "grey text";
    EXPECT_LT(grey, area);
}

TEST(NNI, PointsPastTheInstancesAreKeptAndDrawnWithRedNumbers) {
    // 127 points in a corner, then two past the instances far from them.
    std::vector<glm::vec2> positions;
    // Ten per row at a 0.02 step fill the corner up to about (0.2, 0.26), far from the two later
    // points.
    for (int i = 0; i < 127; ++i)
        positions.push_back({0.02f + 0.02f * float(i % 10), 0.02f + 0.02f * float(i / 10)});
    positions.push_back({0.6f, 0.6f});
    positions.push_back({0.8f, 0.8f});
    NNI map = makeMap(positions, 200);
    giveOneHotParameters(map);
    map.update();
    ofTrueTypeFont font;
    ofPixels px = renderToPixels(300, 300, [&] { map.draw(0, 0, 300, 300, font); });
    // The cores of the glyphs of each number, just right of and above its
    // point, in the number's colour exactly.
    auto ink = [&](glm::vec2 p, bool wantRed) {
        int found = 0;
        for (int y = int(p.y * 300) - 10; y < int(p.y * 300); ++y)
            for (int x = int(p.x * 300); x < int(p.x * 300) + 24; ++x) {
                ofColor c = px.getColor(x, y);
                bool red = c.r == 220 && c.g == 0 && c.b == 0;
                bool black = c.r == 0 && c.g == 0 && c.b == 0;
                if (wantRed ? red : black) ++found;
            }
        return found;
    };
    EXPECT_GT(ink(positions[127], true), 5);
    EXPECT_GT(ink(positions[128], true), 5);
    // A later point's number has no black pixels, while an earlier point's number is black.
    EXPECT_EQ(ink(positions[128], false), 0);
    EXPECT_GT(ink(positions[5], false), 0);
    EXPECT_EQ(map.points.size(), 129u);
    // Points past the limit are kept, but get no weight even at a cursor between them.
    auto weights = weightsAt(map, {0.7f, 0.7f});
    EXPECT_EQ(weights[127] + weights[128], 0);
}
