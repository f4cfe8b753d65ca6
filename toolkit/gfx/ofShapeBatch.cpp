#include "ofShapeBatch.h"

#include "ofColor.h"

using ofgl::Renderer;

namespace {

glm::vec4 currentColor() {
    ofFloatColor c(Renderer::get().style.color);
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

void ofShapeBatch::clear() {
    vertices_.clear();
    runs_.clear();
}

void ofShapeBatch::addTriangles(const std::vector<glm::vec3>& triangles) {
    glm::vec4 color = currentColor();
    for (const glm::vec3& p : triangles)
        vertices_.push_back({p, color, glm::vec2(0), 0.0f});
}

void ofShapeBatch::addPolygon(const std::vector<glm::vec2>& corners) {
    Renderer& r = Renderer::get();
    triangles_.clear();
    if (r.style.fill) {
        // The fan the immediate shapes draw, as separate triangles in the
        // same order and winding.
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            triangles_.insert(triangles_.end(), {glm::vec3(corners[0], 0), glm::vec3(corners[i], 0),
                                                 glm::vec3(corners[i + 1], 0)});
    } else {
        for (std::size_t i = 0; i < corners.size(); ++i)
            r.appendLine(triangles_, corners[i], corners[(i + 1) % corners.size()],
                         r.style.lineWidth);
    }
    addTriangles(triangles_);
}

void ofShapeBatch::addRectangle(float x, float y, float w, float h) {
    if (Renderer::get().style.rectMode == OF_RECTMODE_CENTER) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    addPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

void ofShapeBatch::addCircle(float x, float y, float radius) {
    addPolygon(Renderer::get().ellipsePoints(x, y, radius, radius));
}

void ofShapeBatch::addLine(float x1, float y1, float x2, float y2) {
    Renderer& r = Renderer::get();
    triangles_.clear();
    r.appendLine(triangles_, {x1, y1}, {x2, y2}, r.style.lineWidth);
    addTriangles(triangles_);
}

void ofShapeBatch::addString(const ofTrueTypeFont& font, const std::string& text, float x,
                             float y) {
    triangles_.clear();
    texCoords_.clear();
    font.appendString(text, x, y, triangles_, texCoords_);
    if (triangles_.empty() || texCoords_.size() != triangles_.size()) return;
    if (runs_.empty() || (runs_.back().font.isLoaded() && !runs_.back().font.sharesFace(font)))
        runs_.push_back({font, vertices_.size()});
    else if (!runs_.back().font.isLoaded())
        runs_.back().font = font;
    glm::vec4 color = currentColor();
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        vertices_.push_back({triangles_[i], color, texCoords_[i], 1.0f});
}

void ofShapeBatch::draw() const {
    if (vertices_.empty()) return;
    Renderer& r = Renderer::get();
    if (runs_.empty()) {
        r.drawBatch(vertices_, 0, vertices_.size(), 0);
        return;
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        // The first run also takes the shapes added before any text.
        std::size_t first = i == 0 ? 0 : runs_[i].first;
        std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        r.drawBatch(vertices_, first, end - first, runs_[i].font.atlasTexture());
    }
}
