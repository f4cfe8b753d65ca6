// Excluded points and locked parameters of the Interpolate map: an excluded
// point weighs exactly as if it were absent (the same index image and query
// pixels as the map without it), the view loses its cell and rings its
// number, and a locked parameter keeps its table value wherever the cursor
// is.

#include <cstring>
#include <random>
#include <set>

#include "GlTestWindow.h"
#include "NNITestSupport.h"

namespace {

int differing(const ofPixels& a, const ofPixels& b) {
    if (a.size() != b.size() || a.getNumChannels() != b.getNumChannels()) return -1;
    int count = 0;
    const std::size_t c = a.getNumChannels();
    for (std::size_t k = 0; k < a.size(); k += c)
        if (std::memcmp(a.getData() + k, b.getData() + k, c) != 0) ++count;
    return count;
}

ofPixels pixelsOf(const ofFbo& fbo) {
    ofPixels px;
    fbo.readToPixels(px);
    return px;
}

std::vector<glm::vec2> randomPositions(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.02f, 0.98f);
    std::vector<glm::vec2> positions;
    for (int i = 0; i < n; ++i)
        positions.push_back({unit(random), unit(random)});
    return positions;
}

}  // namespace

TEST(NNIExclude, AnExcludedPointWeighsExactlyAsIfItWereAbsentPixelForPixel) {
    struct Case {
        const char* name;
        int points;
        std::set<int> excluded;
    };
    // The last case has points past the instances: with three excluded
    // among the first 127, the three after them take their places, as they
    // would in the map without them.
    const Case cases[] = {{"five, the middle one out", 5, {2}},
                          {"twenty, three out", 20, {0, 7, 19}},
                          {"all but one out", 4, {0, 1, 3}},
                          {"130, three out", 130, {3, 60, 126}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> positions = randomPositions(c.points, 5);
        std::vector<glm::vec2> kept;
        std::vector<int> keptIndex;
        for (int i = 0; i < c.points; ++i)
            if (!c.excluded.count(i)) {
                kept.push_back(positions[std::size_t(i)]);
                keptIndex.push_back(i);
            }
        NNI with = makeMap(positions, 200);
        giveOneHotParameters(with);
        NNI without = makeMap(kept, 200);
        giveOneHotParameters(without);
        // Counted once before the exclusion: the cached images must go.
        weightsAt(with, {0.5f, 0.5f});
        for (int i : c.excluded)
            with.setExcluded(i, true);
        with.update();
        without.update();

        std::mt19937 random(9);
        std::uniform_real_distribution<float> unit(0.001f, 0.999f);
        for (int k = 0; k < 12; ++k) {
            // Anywhere, and on an excluded point (where its own cell was).
            const glm::vec2 cursor = k % 3 == 2 ? positions[std::size_t(*c.excluded.begin())]
                                                : glm::vec2(unit(random), unit(random));
            SCOPED_TRACE(testing::Message() << "cursor " << cursor.x << ", " << cursor.y);
            const std::vector<float> a = weightsAt(with, cursor);
            const std::vector<float> b = weightsAt(without, cursor);
            ASSERT_EQ(differing(with.cellsPixels, without.cellsPixels), 0);
            ASSERT_EQ(differing(with.insertPixels, without.insertPixels), 0);
            for (std::size_t j = 0; j < keptIndex.size(); ++j)
                ASSERT_EQ(a[std::size_t(keptIndex[j])], b[j]) << "point " << keptIndex[j];
            for (int i : c.excluded)
                EXPECT_EQ(a[std::size_t(i)], 0.0f) << "point " << i;
        }
    }
}

TEST(NNIExclude, TakingAPointInAgainGivesTheWholeSetsWeightsAndViewBack) {
    const std::vector<glm::vec2> positions = randomPositions(8, 3);
    NNI map = makeMap(positions, 200);
    giveOneHotParameters(map);
    NNI fresh = makeMap(positions, 200);
    giveOneHotParameters(fresh);
    map.setExcluded(4, true);
    map.update();
    weightsAt(map, {0.3f, 0.6f});
    pixelsOf(map.view());
    map.setExcluded(4, false);
    map.update();
    for (glm::vec2 cursor : {glm::vec2(0.3f, 0.6f), positions[4], glm::vec2(0.9f, 0.1f)}) {
        EXPECT_EQ(weightsAt(map, cursor), weightsAt(fresh, cursor));
        EXPECT_EQ(differing(map.cellsPixels, fresh.cellsPixels), 0);
    }
    EXPECT_EQ(differing(pixelsOf(map.view()), pixelsOf(fresh.view())), 0);
    // Out of range: nothing changes.
    map.setExcluded(-1, true);
    map.setExcluded(8, true);
    EXPECT_FALSE(map.isExcluded(-1));
    EXPECT_FALSE(map.isExcluded(8));
}

TEST(NNIExclude, TheViewLosesTheExcludedCellAndRingsItsNumber) {
    const std::vector<glm::vec2> positions = {
        {0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    NNI map = makeMap(positions, 300);
    map.update();
    // Shown once with every cell, so that the exclusion must make it again.
    pixelsOf(map.view());
    map.setExcluded(2, true);
    map.update();

    const ofPixels view = pixelsOf(map.view());
    // The reference: every remaining cone drawn again, each in its point's
    // colour (which the view gave the instances).
    ofFbo reference;
    reference.allocate(300, 300);
    std::vector<glm::vec2> kept = {positions[0], positions[1], positions[3], positions[4]};
    map.renderCells(reference, 1, -1, kept);
    EXPECT_EQ(differing(view, pixelsOf(reference)), 0);
    // The remaining points keep their own colours.
    NNI whole = makeMap(positions, 300);
    const ofPixels wholeView = pixelsOf(whole.view());
    EXPECT_EQ(view.getColor(30, 30), wholeView.getColor(30, 30));
    EXPECT_EQ(view.getColor(270, 270), wholeView.getColor(270, 270));

    ofTrueTypeFont font;
    auto ringInk = [&](NNI& drawn) {
        ofPixels px = renderToPixels(300, 300, [&] { drawn.draw(0, 0, 300, 300, font); });
        // Black on the ring's left arc round the number at the centre, left
        // of the digit, where the digit itself has no ink.
        int black = 0;
        for (int y = 140; y <= 152; ++y)
            for (int x = 142; x <= 147; ++x)
                if (px.getColor(x, y) == ofColor(0, 0, 0)) ++black;
        return black;
    };
    EXPECT_GT(ringInk(map), 0);
    map.setExcluded(2, false);
    map.update();
    EXPECT_EQ(ringInk(map), 0);
}

TEST(NNILock, ALockedParameterKeepsItsTableValueWhereverTheCursorIs) {
    NNI map = makeMap({{0.2f, 0.5f}, {0.8f, 0.5f}}, 200);
    map.addParameter("1/1", 0);
    map.addParameter("1/2", 0);
    map.points[0].setParameter("1/1", 0);
    map.points[1].setParameter("1/1", 1);
    map.points[0].setParameter("1/2", 0);
    map.points[1].setParameter("1/2", 1);
    map.setParameter("1/2", 0.3f);
    map.setLocked("1/2", true);
    for (float x : {0.1f, 0.4f, 0.6f, 0.9f}) {
        SCOPED_TRACE(x);
        auto values = map.interpolate({x, 0.5f}, false);
        EXPECT_EQ(values.at("1/2"), 0.3f);
        EXPECT_NE(values.at("1/1"), 0.3f);
    }
    map.setLocked("1/2", false);
    EXPECT_EQ(map.interpolate({0.1f, 0.5f}, false).at("1/2"), 0.0f);
}
