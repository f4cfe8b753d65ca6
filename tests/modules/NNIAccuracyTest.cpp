// The map's pixel-counted weights against exact natural-neighbour (Sibson)
// coordinates of the Voronoi cells clipped to the unit square.

#include <algorithm>
#include <iostream>
#include <random>

#include "GlTestWindow.h"
#include "NNITestSupport.h"

namespace {

using Polygon = std::vector<glm::dvec2>;

// Keeps the part of the convex polygon where n . x <= c.
Polygon clip(const Polygon& polygon, glm::dvec2 n, double c) {
    Polygon out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        glm::dvec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        double da = glm::dot(n, a) - c, db = glm::dot(n, b) - c;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// The part of the polygon nearer to s than to o.
Polygon nearerTo(const Polygon& polygon, glm::dvec2 s, glm::dvec2 o) {
    return clip(polygon, 2.0 * (o - s), glm::dot(o, o) - glm::dot(s, s));
}

double area(const Polygon& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        glm::dvec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5;
}

// Point i's weight: the share of q's cell that point i's own cell gives up
// when q is inserted.
std::vector<double> sibsonWeights(const std::vector<glm::vec2>& points, glm::vec2 query) {
    const Polygon square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glm::dvec2 q(query);
    Polygon cell = square;
    for (auto p : points)
        cell = nearerTo(cell, q, glm::dvec2(p));
    double total = area(cell);
    std::vector<double> weights(points.size(), 0.0);
    for (std::size_t i = 0; i < points.size() && total > 0; ++i) {
        Polygon part = cell;
        for (std::size_t j = 0; j < points.size() && !part.empty(); ++j)
            if (j != i) part = nearerTo(part, glm::dvec2(points[i]), glm::dvec2(points[j]));
        weights[i] = area(part) / total;
    }
    return weights;
}

// The counting method done on the CPU: each pixel centre of a side x side
// image goes to its nearest point (the earlier one on ties), once without and
// once with the query, which is inserted last.
std::vector<double> countedOnCpu(const std::vector<glm::vec2>& points, glm::vec2 query, int side) {
    std::vector<double> counts(points.size(), 0.0);
    double total = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            glm::dvec2 centre((x + 0.5) / side, (y + 0.5) / side);
            std::size_t owner = 0;
            double best = 1e300;
            for (std::size_t i = 0; i < points.size(); ++i) {
                double d = glm::distance(centre, glm::dvec2(points[i]));
                if (d < best) best = d, owner = i;
            }
            if (glm::distance(centre, glm::dvec2(query)) < best) {
                counts[owner] += 1;
                total += 1;
            }
        }
    for (auto& c : counts)
        c = total > 0 ? c / total : 0;
    return counts;
}

struct Figures {
    double mean, p99;
    int emptyCells;
};

Figures measure(int pointCount, int configurations, int queriesEach, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<double> distances;
    int emptyCells = 0;
    for (int c = 0; c < configurations; ++c) {
        std::vector<glm::vec2> positions;
        for (int i = 0; i < pointCount; ++i)
            positions.push_back({unit(random), unit(random)});
        // The size module creation gives the map: its cone slope is the one
        // the counting sees.
        NNI map = makeMap(positions, 1024);
        giveOneHotParameters(map);
        for (int k = 0; k < queriesEach; ++k) {
            glm::vec2 query(unit(random), unit(random));
            auto counted = weightsAt(map, query);
            if (queryCellPixels(map) == 0) ++emptyCells;
            auto exact = sibsonWeights(positions, query);

            double l1 = 0;
            for (std::size_t i = 0; i < exact.size(); ++i)
                l1 += std::abs(double(counted[i]) - exact[i]);
            distances.push_back(l1);
        }
    }
    std::sort(distances.begin(), distances.end());
    double sum = 0;
    for (double d : distances)
        sum += d;
    std::size_t at99 = std::min(distances.size() - 1, distances.size() * 99 / 100);
    return {sum / double(distances.size()), distances[at99], emptyCells};
}

}  // namespace

TEST(SibsonReference, GivesKnownWeightsForSimpleConfigurations) {
    auto two = sibsonWeights({{0.25f, 0.5f}, {0.75f, 0.5f}}, {0.5f, 0.5f});
    EXPECT_NEAR(two[0], 0.5, 1e-12);
    EXPECT_NEAR(two[1], 0.5, 1e-12);
    auto lopsided = sibsonWeights({{0.0f, 0.5f}, {0.5f, 0.5f}}, {0.75f, 0.5f});
    // q's cell: x >= 0.625; all of it from the point at 0.5, whose old cell
    // was x >= 0.25.
    EXPECT_NEAR(lopsided[0], 0, 1e-12);
    EXPECT_NEAR(lopsided[1], 1, 1e-12);
    auto sum =
        sibsonWeights({{0.1f, 0.2f}, {0.7f, 0.3f}, {0.4f, 0.9f}, {0.8f, 0.8f}}, {0.5f, 0.5f});
    EXPECT_NEAR(sum[0] + sum[1] + sum[2] + sum[3], 1, 1e-9);
}

TEST(NNIAccuracy, CountedWeightsStayCloseToExactNaturalNeighbourWeights) {
    struct Case {
        int points;
        double meanLimit, p99Limit;
    };
    // About one and a half times what counting these pixels gives when done
    // exactly on the CPU.
    const Case cases[] = {{20, 0.008, 0.033}, {60, 0.016, 0.068}, {127, 0.030, 0.12}};
    for (const auto& c : cases) {
        Figures f = measure(c.points, 20, 25, 1000u + unsigned(c.points));
        std::cout << c.points << " points: mean L1 " << f.mean << ", 99th percentile " << f.p99
                  << ", queries whose cell covered no pixel " << f.emptyCells << "\n";
        RecordProperty("meanL1_" + std::to_string(c.points), std::to_string(f.mean));
        RecordProperty("p99L1_" + std::to_string(c.points), std::to_string(f.p99));
        EXPECT_LT(f.mean, c.meanLimit) << c.points << " points";
        EXPECT_LT(f.p99, c.p99Limit) << c.points << " points";
    }
}

TEST(NNIAccuracy, CountedWeightsMatchACountOfTheSamePixelsOnTheCpu) {
    // Only pixels whose two nearest points lie at equal distances may differ.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int count : {20, 60, 127}) {
        double worst = 0;
        for (int c = 0; c < 3; ++c) {
            std::vector<glm::vec2> positions;
            for (int i = 0; i < count; ++i)
                positions.push_back({unit(random), unit(random)});
            NNI map = makeMap(positions, 1024);
            giveOneHotParameters(map);
            for (int k = 0; k < 10; ++k) {
                glm::vec2 query(unit(random), unit(random));
                auto counted = weightsAt(map, query);
                auto cpu = countedOnCpu(positions, query, map.sampleSize);
                double l1 = 0;
                for (std::size_t i = 0; i < cpu.size(); ++i)
                    l1 += std::abs(double(counted[i]) - cpu[i]);
                worst = std::max(worst, l1);
            }
        }
        EXPECT_LT(worst, 1e-3) << count << " points";
    }
}

TEST(NNIAccuracy, ACursorSetOnTheSquaresEdgeGetsTheEdgesExactWeights) {
    // A controller's 0 and 1: the cursor is taken just inside the edge, and
    // its cell there, half of what it is inside, is still counted.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<double> distances;
    for (int c = 0; c < 10; ++c) {
        std::vector<glm::vec2> positions;
        for (int i = 0; i < 20; ++i)
            positions.push_back({unit(random), unit(random)});
        NNI map = makeMap(positions, 1024);
        giveOneHotParameters(map);
        for (int k = 0; k < 12; ++k) {
            const float along = unit(random);
            const glm::vec2 edge[] = {{0, along}, {1, along}, {along, 0}, {along, 1}};
            const glm::vec2 onEdge = edge[k % 4];
            map.setCursor(onEdge);
            auto counted = weightsAt(map, map.getCursor());
            EXPECT_GT(queryCellPixels(map), 0) << onEdge.x << ", " << onEdge.y;
            auto exact = sibsonWeights(positions, onEdge);
            double l1 = 0;
            for (std::size_t i = 0; i < exact.size(); ++i)
                l1 += std::abs(double(counted[i]) - exact[i]);
            distances.push_back(l1);
        }
    }
    std::sort(distances.begin(), distances.end());
    double sum = 0;
    for (double d : distances)
        sum += d;
    std::cout << "edge cursors: mean L1 " << sum / double(distances.size()) << ", worst "
              << distances.back() << "\n";
    // About one and a half times what this renderer gives (0.0038 and
    // 0.024): as close as inside the square with as many points.
    EXPECT_LT(sum / double(distances.size()), 0.006);
    EXPECT_LT(distances.back(), 0.036);
}
