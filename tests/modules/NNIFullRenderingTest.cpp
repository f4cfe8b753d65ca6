// The map's images, made from cached plain cells and the query's cone alone,
// against every cone rendered again for each query: the same pixels, so the
// same weights.

#include <cstring>
#include <random>

#include "GlTestWindow.h"
#include "NNIFullRendering.h"
#include "NNITestSupport.h"

namespace {

ofPixels pixelsOf(const ofFbo& fbo) {
    ofPixels px;
    fbo.readToPixels(px);
    return px;
}

// How many pixels of two images of one size differ.
int differing(const ofPixels& a, const ofPixels& b) {
    if (a.size() != b.size() || a.getNumChannels() != b.getNumChannels()) return -1;
    int count = 0;
    const std::size_t c = a.getNumChannels();
    for (std::size_t k = 0; k < a.size(); k += c)
        if (std::memcmp(a.getData() + k, b.getData() + k, c) != 0) ++count;
    return count;
}

// Cursors a user reaches: anywhere, on points, on the edge between two
// points (their midpoint), and on the pixel grid of the counting image.
std::vector<glm::vec2> cursorsFor(const std::vector<glm::vec2>& positions, std::mt19937& random,
                                  int count) {
    std::uniform_real_distribution<float> unit(0.001f, 0.999f);
    std::uniform_int_distribution<std::size_t> pick(0, positions.size() - 1);
    std::vector<glm::vec2> cursors;
    for (int k = 0; k < count; ++k) {
        switch (k % 4) {
            case 0:
                cursors.push_back({unit(random), unit(random)});
                break;
            case 1:
                cursors.push_back(positions[pick(random)]);
                break;
            case 2:
                cursors.push_back((positions[pick(random)] + positions[pick(random)]) * 0.5f);
                break;
            default:
                cursors.push_back(
                    glm::vec2(std::floor(unit(random) * 200), std::floor(unit(random) * 200)) /
                    200.0f);
        }
    }
    return cursors;
}

}  // namespace

TEST(NNIFullRendering, CachedImagesGiveThePixelsAndWeightsOfAFullRendering) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Case {
        int points, size, viewed, counted;
    };
    // Views compared at the size module creation gives and at a smaller one;
    // the counting images are 200 x 200 either way.
    const Case cases[] = {{1, 1024, 4, 12},
                          {5, 1024, 4, 16},
                          {60, 400, 4, 24},
                          {127, 1024, 2, 16},
                          {127, 400, 3, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, size " << c.size);
        std::vector<glm::vec2> positions;
        for (int i = 0; i < c.points; ++i)
            positions.push_back({unit(random), unit(random)});
        NNI map = makeMap(positions, c.size);
        giveOneHotParameters(map);
        map.update();
        NNIFullRendering full(map);

        // Two rounds: the second after a point moved, so that both images
        // are made again from new plain cells.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            full.renderPlain(map);
            auto cursors = cursorsFor(positions, random, c.counted);
            for (std::size_t k = 0; k < cursors.size(); ++k) {
                SCOPED_TRACE(testing::Message()
                             << "cursor " << k << " at " << cursors[k].x << ", " << cursors[k].y);
                bool show = int(k) < c.viewed;
                auto weights = weightsAt(map, cursors[k]);
                if (show) map.interpolate(cursors[k], true);
                full.query(map, cursors[k], show);
                EXPECT_EQ(differing(map.cellsPixels, full.cellsPixels), 0);
                ASSERT_EQ(differing(map.insertPixels, full.insertPixels), 0);
                if (queryCellPixels(map) > 0) {
                    for (std::size_t i = 0; i < full.weights.size(); ++i)
                        ASSERT_EQ(weights[i], full.weights[i]) << "point " << i;
                }
                if (show) {
                    ASSERT_EQ(differing(pixelsOf(map.view()), pixelsOf(full.view)), 0);
                }
            }
            positions[0] = {unit(random), unit(random)};
            map.points[0].setPosition(positions[0]);
            map.dirty = true;
            map.update();
        }
    }
}
