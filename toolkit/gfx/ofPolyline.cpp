/*
 * Measures, resamples and draws an open path. getResampledByCount walks the segments once, moving
 * a running start length forward whenever the target distance passes the end of the current
 * segment. draw turns every segment into triangles with the renderer's line builder and draws them
 * all in one call.
 */
#include "ofPolyline.h"

#include <GL/glew.h>

#include <glm/geometric.hpp>

#include "ofGLRenderer.h"

float ofPolyline::getPerimeter() const {
    float length = 0;
    for (std::size_t i = 1; i < vertices_.size(); ++i)
        length += glm::distance(vertices_[i - 1], vertices_[i]);
    return length;
}

ofPolyline ofPolyline::getResampledByCount(int count) const {
    ofPolyline out;
    if (vertices_.empty() || count <= 0) return out;
    if (count == 1 || vertices_.size() == 1) {
        for (int i = 0; i < count; ++i)
            out.addVertex(vertices_.front());
        return out;
    }
    float total = getPerimeter();
    if (total <= 0) {
        for (int i = 0; i < count; ++i)
            out.addVertex(vertices_.front());
        return out;
    }
    // Perimeter 10 and count 5 give spacing 2.5, so points fall at lengths 0, 2.5, 5, 7.5 and 10.
    float spacing = total / float(count - 1);
    std::size_t segment = 1;
    float segmentStart = 0;  // length along the path where the segment begins
    for (int i = 0; i < count; ++i) {
        // The last point is placed at exactly the total, so float error in spacing * i cannot
        // leave it short of the end vertex.
        float at = i == count - 1 ? total : spacing * float(i);
        float segmentLength = glm::distance(vertices_[segment - 1], vertices_[segment]);
        // Targets only grow, so segment never moves back and never goes past the last segment.
        while (segment + 1 < vertices_.size() && at > segmentStart + segmentLength) {
            segmentStart += segmentLength;
            ++segment;
            segmentLength = glm::distance(vertices_[segment - 1], vertices_[segment]);
        }
        // A zero-length segment gives t = 0, its start vertex. The clamp keeps every point on its
        // segment.
        float t = segmentLength > 0 ? (at - segmentStart) / segmentLength : 0;
        t = std::min(std::max(t, 0.0f), 1.0f);
        out.addVertex(vertices_[segment - 1] + (vertices_[segment] - vertices_[segment - 1]) * t);
    }
    return out;
}

void ofPolyline::draw() const {
    auto& renderer = ofgl::Renderer::get();
    std::vector<glm::vec3> tris;
    for (std::size_t i = 1; i < vertices_.size(); ++i)
        renderer.appendLine(tris, glm::vec2(vertices_[i - 1]), glm::vec2(vertices_[i]),
                            renderer.style.lineWidth);
    renderer.drawTriangles(tris, GL_TRIANGLES);
}
