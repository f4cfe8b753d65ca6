/*
 * Builds cone meshes from stacked rings of vertices. The side runs from a ring of radius 0 at the
 * apex down to the base, then the cap steps from the rim in to the centre. Each pair of
 * neighbouring rings becomes one band. In strip mode the bands are chained into a single strip
 * joined by degenerate triangles; in any other mode they are emitted as separate triangles. Each
 * call to set rebuilds the whole mesh.
 */
#include "of3dPrimitives.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Adds one band between two rings of the same segment count as a strip, with
// degenerate triangles joining it to what came before.
void addBand(std::vector<glm::vec3>& strip, const std::vector<glm::vec3>& upper,
             const std::vector<glm::vec3>& lower) {
    // Repeating the strip's last vertex and then the new band's first makes zero-area triangles.
    // This lets one strip jump to the next band without drawing across the gap.
    if (!strip.empty()) {
        strip.push_back(strip.back());
        strip.push_back(upper.front());
    }
    for (std::size_t i = 0; i < upper.size(); ++i) {
        strip.push_back(upper[i]);
        strip.push_back(lower[i]);
    }
}

// Each segment gives two triangles, so a ring of n + 1 points gives 2n triangles.
void addBandAsTriangles(std::vector<glm::vec3>& tris, const std::vector<glm::vec3>& upper,
                        const std::vector<glm::vec3>& lower) {
    for (std::size_t i = 0; i + 1 < upper.size(); ++i) {
        tris.insert(tris.end(), {upper[i], lower[i], upper[i + 1]});
        tris.insert(tris.end(), {upper[i + 1], lower[i], lower[i + 1]});
    }
}

}  // namespace

void ofConePrimitive::set(float radius, float height, int radiusSegments, int heightSegments,
                          int capSegments, ofPrimitiveMode mode) {
    radius_ = radius;
    height_ = height;
    // The clamps guarantee at least three sides per ring and at least one band in each part.
    radiusSegments = std::max(3, radiusSegments);
    heightSegments = std::max(1, heightSegments);
    capSegments = std::max(1, capSegments);
    auto ring = [&](float r, float y) {
        // The extra point repeats angle 0 (i % radiusSegments) so that the band closes the circle.
        // With 4 segments the angles are 0, 90, 180, 270 and 0 degrees.
        std::vector<glm::vec3> points(radiusSegments + 1);
        for (int i = 0; i <= radiusSegments; ++i) {
            float a = kTwoPi * float(i % radiusSegments) / float(radiusSegments);
            points[i] = {r * std::cos(a), y, r * std::sin(a)};
        }
        return points;
    };
    std::vector<glm::vec3> out;
    auto add = [&](const std::vector<glm::vec3>& upper, const std::vector<glm::vec3>& lower) {
        if (mode == OF_PRIMITIVE_TRIANGLE_STRIP)
            addBand(out, upper, lower);
        else
            addBandAsTriangles(out, upper, lower);
    };
    // The side, from the apex down to the base.
    for (int h = 0; h < heightSegments; ++h) {
        // As t goes from 0 to 1, the radius grows from 0 at the apex to radius, and y goes from
        // -height/2 to +height/2.
        float t0 = float(h) / heightSegments, t1 = float(h + 1) / heightSegments;
        add(ring(radius * t0, -height * 0.5f + height * t0),
            ring(radius * t1, -height * 0.5f + height * t1));
    }
    // The base cap, from its rim to its centre.
    for (int c = 0; c < capSegments; ++c) {
        // Cap rings shrink towards the centre at y = height/2: with 2 cap segments the radii are
        // r, r/2 and 0.
        float t0 = 1.0f - float(c) / capSegments, t1 = 1.0f - float(c + 1) / capSegments;
        add(ring(radius * t0, height * 0.5f), ring(radius * t1, height * 0.5f));
    }
    mesh_.clear();
    // Any mode other than triangle strip is built and drawn as plain triangles.
    mesh_.setMode(mode == OF_PRIMITIVE_TRIANGLE_STRIP ? OF_PRIMITIVE_TRIANGLE_STRIP
                                                      : OF_PRIMITIVE_TRIANGLES);
    mesh_.addVertices(out);
}
