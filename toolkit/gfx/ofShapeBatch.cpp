/*
 * Gathers shapes and texts as triangles into one vertex list and draws them with few calls. Each
 * vertex carries a position, the colour of the moment, texture coordinates and a last field that
 * is 0 for shapes and 1 for glyphs. Every add wraps its vertices in an Item through beginItem and
 * endItem, which record the vertex range and the item's box. Texts in a row that share a face also
 * form a Run. draw sorts the items into layers over a grid of transformed boxes, copies the
 * vertices in layer order and hands one range per layer to Renderer::drawBatch. drawInOrder draws
 * the runs as they stand.
 */
#include "ofShapeBatch.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

#include "ofColor.h"

using ofgl::Renderer;

namespace {

// Converted through ofFloatColor, so every vertex added now keeps the colour as four floats even
// if the style changes later.
glm::vec4 currentColor() {
    ofFloatColor c(Renderer::get().style.color);
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// Keeps the vectors' capacity; the scratch of draw and of adding is left as it is and refilled
// before each use.
void ofShapeBatch::clear() {
    vertices_.clear();
    runs_.clear();
    items_.clear();
}

// Must be paired with endItem once the item's vertices are pushed; first is the vertex count
// before them.
void ofShapeBatch::beginItem(int run) {
    Item item;
    item.first = vertices_.size();
    item.run = run;
    items_.push_back(item);
}

// An item that added no vertices, such as a polygon of fewer than three filled corners, is
// dropped, so every kept item has a box. The box is the min and max of the item's own positions,
// e.g. a 30 by 5 rectangle at (10, 20) gives low (10, 20) and high (40, 25).
void ofShapeBatch::endItem() {
    Item& item = items_.back();
    item.count = vertices_.size() - item.first;
    if (item.count == 0) {
        items_.pop_back();
        return;
    }
    glm::vec2 low(vertices_[item.first].position), high = low;
    for (std::size_t i = item.first + 1; i < vertices_.size(); ++i) {
        const glm::vec2 p(vertices_[i].position);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    item.low = low;
    item.high = high;
}

// Shapes take run -1, texture coordinates 0 and 0 in the last field.
void ofShapeBatch::addTriangles(const std::vector<glm::vec3>& triangles) {
    glm::vec4 color = currentColor();
    beginItem(-1);
    for (const glm::vec3& p : triangles)
        vertices_.push_back({p, color, glm::vec2(0), 0.0f});
    endItem();
}

void ofShapeBatch::addPolygon(const std::vector<glm::vec2>& corners) {
    Renderer& r = Renderer::get();
    triangles_.clear();
    // A fan of n corners gives n - 2 triangles; a rectangle's corners c0 to c3 give (c0, c1, c2)
    // and (c0, c2, c3).
    if (r.style.fill) {
        // The fan the immediate shapes draw, as separate triangles in the
        // same order and winding.
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            triangles_.insert(triangles_.end(), {glm::vec3(corners[0], 0), glm::vec3(corners[i], 0),
                                                 glm::vec3(corners[i + 1], 0)});
    } else {
        // The modulo adds the closing edge, from the last corner back to the first, so an outline
        // of n corners has n lines.
        for (std::size_t i = 0; i < corners.size(); ++i)
            r.appendLine(triangles_, corners[i], corners[(i + 1) % corners.size()],
                         r.style.lineWidth);
    }
    addTriangles(triangles_);
}

void ofShapeBatch::addRectangle(float x, float y, float w, float h) {
    // Centre mode shifts the corner by half the size: x 100 with w 40 becomes 80.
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
    // A text with no glyph quads, or with quads and texture coordinates of different counts, adds
    // neither a run nor an item.
    if (triangles_.empty() || texCoords_.size() != triangles_.size()) return;
    // A run ends where a loaded font with another face comes; a last run without a font takes this
    // one instead of opening a new run.
    if (runs_.empty() || (runs_.back().font.isLoaded() && !runs_.back().font.sharesFace(font)))
        runs_.push_back({font, vertices_.size()});
    else if (!runs_.back().font.isLoaded())
        runs_.back().font = font;
    glm::vec4 color = currentColor();
    // The item keeps the index of its run, through which draw finds the font's atlas texture.
    beginItem(int(runs_.size()) - 1);
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        vertices_.push_back({triangles_[i], color, texCoords_[i], 1.0f});
    endItem();
}

void ofShapeBatch::draw() const {
    if (vertices_.empty()) return;
    // Each item goes to the lowest layer of its kind above every layer
    // holding an item it may overlap, or into that one when of its kind.
    // What may overlap is looked up on a coarse grid of cells, each holding
    // the highest layer drawn into it: cells and a margin make the test
    // err towards overlapping, which only costs a layer. An item never
    // passes one it shares a pixel with, so the blending order of every
    // pixel is the order of adding.
    // The boxes are in window pixels, under the matrix of the moment.
    constexpr float kMargin = 1.0f;  // a pixel apart may still share a pixel's centre
    constexpr float kGridCells = 32.0f, kSmallestCell = 16.0f;
    const glm::mat4& m = Renderer::get().modelView;
    // A mapping that is not flat (depth into x or y, or a perspective) is
    // drawn in order.
    if (m[2][0] != 0.0f || m[2][1] != 0.0f || m[0][3] != 0.0f || m[1][3] != 0.0f ||
        m[3][3] != 1.0f) {
        drawInOrder();
        return;
    }
    boxes_.clear();
    bool finite = true;
    for (const Item& item : items_) {
        glm::vec2 corners[4] = {
            item.low, {item.high.x, item.low.y}, item.high, {item.low.x, item.high.y}};
        // Transforming all four corners and taking their min and max gives the window box of the
        // item under a flat map.
        glm::vec2 a(m * glm::vec4(corners[0], 0, 1)), b = a;
        for (const glm::vec2& c : corners) {
            const glm::vec2 p(m * glm::vec4(c, 0, 1));
            a = glm::min(a, p);
            b = glm::max(b, p);
        }
        finite = finite && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) &&
                 std::isfinite(b.y);
        boxes_.push_back({a, b});
    }
    // The union of all boxes, widened by the margin, is the area the grid covers.
    glm::vec2 low(boxes_.front().first), high(boxes_.front().second);
    for (const auto& [a, b] : boxes_) {
        low = glm::min(low, a);
        high = glm::max(high, b);
    }
    low -= kMargin;
    high += kMargin;
    const glm::vec2 extent = high - low;
    // Cells are at least 16 pixels, and at most 33 cells span an axis: an extent of 1000 by 200
    // gives a cell of max(31.25, 6.25, 16) = 31.25, so 33 columns and 7 rows.
    const float cell = std::max({extent.x / kGridCells, extent.y / kGridCells, kSmallestCell});
    if (!finite || !std::isfinite(cell)) {  // past any sensible grid
        drawInOrder();
        return;
    }
    const int columns = int(extent.x / cell) + 1, rows = int(extent.y / cell) + 1;
    // -1 marks a cell no layer has drawn into yet.
    cells_.assign(std::size_t(columns * rows), -1);
    // Clamped, so a coordinate at the far edge or beyond falls into the last cell.
    auto cellOf = [&](float at, float from, int count) {
        return std::clamp(int((at - from) / cell), 0, count - 1);
    };
    std::size_t layerCount = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const bool glyphs = item.run >= 0;
        const unsigned texture = glyphs ? runs_[std::size_t(item.run)].font.atlasTexture() : 0;
        auto ofKind = [&](const Layer& l) { return l.glyphs == glyphs && l.texture == texture; };
        const auto& [a, b] = boxes_[i];
        const int x0 = cellOf(a.x - kMargin, low.x, columns);
        const int x1 = cellOf(b.x + kMargin, low.x, columns);
        const int y0 = cellOf(a.y - kMargin, low.y, rows);
        const int y1 = cellOf(b.y + kMargin, low.y, rows);
        // Each cell the item covers holds its highest layer m; the item may join m when of its
        // kind, else must go above it. A cell holding plain layer 2 under a glyph item gives at
        // least 3.
        std::size_t lowest = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const int m = cells_[std::size_t(y * columns + x)];
                if (m >= 0)
                    lowest = std::max(lowest,
                                      std::size_t(m) + (ofKind(layers_[std::size_t(m)]) ? 0 : 1));
            }
        // From there the first layer of the item's kind takes it; when there is none, a new layer
        // opens on top.
        std::size_t m = lowest;
        while (m < layerCount && !ofKind(layers_[m]))
            ++m;
        if (m == layerCount) {
            // Layers past layerCount are left from an earlier draw; their storage is reused after
            // their items are cleared.
            if (layers_.size() == layerCount) layers_.emplace_back();
            layers_[m].glyphs = glyphs;
            layers_[m].texture = texture;
            layers_[m].items.clear();
            ++layerCount;
        }
        layers_[m].items.push_back(i);
        // The cells now hold at least this layer, so a later item overlapping them lands here or
        // above.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int& c = cells_[std::size_t(y * columns + x)];
                c = std::max(c, int(m));
            }
    }
    ordered_.clear();
    ranges_.clear();
    // Each layer's items are in ascending index, so within a layer the order of adding is kept.
    for (std::size_t m = 0; m < layerCount; ++m) {
        const Layer& layer = layers_[m];
        ofgl::Renderer::BatchRange range;
        range.first = ordered_.size();
        for (std::size_t i : layer.items) {
            const Item& item = items_[i];
            ordered_.insert(ordered_.end(), vertices_.begin() + std::ptrdiff_t(item.first),
                            vertices_.begin() + std::ptrdiff_t(item.first + item.count));
        }
        range.count = ordered_.size() - range.first;
        range.texture = layer.texture;
        range.shading =
            layer.glyphs ? Renderer::BatchShading::glyphs : Renderer::BatchShading::plain;
        ranges_.push_back(range);
    }
    // One range, and one draw call, for each layer.
    Renderer::get().drawBatch(ordered_, ranges_);
}

void ofShapeBatch::drawInOrder() const {
    if (vertices_.empty()) return;
    Renderer& r = Renderer::get();
    // Without texts everything is one range with texture 0.
    if (runs_.empty()) {
        r.drawBatch(vertices_, 0, vertices_.size(), 0);
        return;
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        // The first run also takes the shapes added before any text.
        std::size_t first = i == 0 ? 0 : runs_[i].first;
        // A run ends where the next begins, so shapes added after a run's texts are drawn within
        // that run.
        std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        r.drawBatch(vertices_, first, end - first, runs_[i].font.atlasTexture());
    }
}
