#include "NNI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "of3dPrimitives.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {

constexpr float coneHeight = 25;

// Red above this and green below queryGreen mark the query point's cell in
// an index image; point numbers stay below 128.
constexpr unsigned char queryRed = 200;
constexpr unsigned char queryGreen = 10;

const ofColor celllessColor(220, 0, 0);

// Pixels of slack around a query cell's box: the driver's distances and
// depths round to far less than a pixel.
constexpr double boxMargin = 3;
// Points nearer the query than this many pixels are not used to bound its
// cell: their distances differ by less than the driver can tell apart along
// the whole bisector, so any pixel of their cells may fall to the query.
constexpr double boxNearest = 4;

// The transform that puts a cone's apex at p (unit coordinates) in a w x h
// image, its axis along the viewing direction.
glm::mat4 coneTransform(glm::vec2 p, float w, float h) {
    glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(p.x * w, p.y * h, -coneHeight * 0.5f));
    return glm::rotate(m, glm::radians(270.0f), glm::vec3(1, 0, 0));
}

using Polygon = std::vector<glm::dvec2>;

// Keeps the part of the convex polygon where n . x <= c.
void clip(const Polygon& polygon, glm::dvec2 n, double c, Polygon& out) {
    out.clear();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        glm::dvec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        double da = glm::dot(n, a) - c, db = glm::dot(n, b) - c;
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
}

// One compiled program for every map.
const ofShader& sharedShader() {
    static ofShader shader;
    if (!shader.isLoaded()) shader.load("shaders/voronoi/vert.glsl", "shaders/voronoi/frag.glsl");
    return shader;
}

}  // namespace

void NNI::setup(int w, int h) {
    width = w;
    height = h;

    // The counting images are allocated by the first interpolation: a map
    // that is never queried (a loaded set's inactive pages) needs none.
    cellsFbo.clear();
    insertFbo.clear();
    matrices.assign(std::size_t(maxPoints), glm::mat4(1));
    matrixBuffer.allocate(matrices.size() * sizeof(glm::mat4), matrices.data(), GL_STREAM_DRAW);
    matrixBuffer.bind(GL_TEXTURE_BUFFER);
    matrixBuffer.unbind(GL_TEXTURE_BUFFER);
    matrixTexture.allocateAsBufferTexture(matrixBuffer, GL_RGBA32F);

    shader = sharedShader();
    shader.begin();
    shader.setUniformTexture("tex", matrixTexture, 0);
    shader.end();

    // Wider than any distance in the view, so that every cone reaches every
    // pixel and the nearest apex wins under the depth test.
    ofConePrimitive primitive(1.5f * float(w), coneHeight, 64, 6, 2, OF_PRIMITIVE_TRIANGLE_STRIP);
    cone = primitive.getMesh();
    cone.setUsage(GL_STATIC_DRAW);
    colorsStale_ = true;
    collectCells();
    queryQuad_.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
    queryQuad_.setUsage(GL_STREAM_DRAW);

    weights_.reserve(std::size_t(maxPoints));
    cellsRendered_.reserve(std::size_t(maxPoints));
    viewPositions_.reserve(std::size_t(maxPoints));
    cellOwners_.reserve(std::size_t(maxPoints));
    cellPositions_.reserve(std::size_t(maxPoints));
    cellsStale = true;
    viewStale_ = true;
}

void NNI::collectCells() {
    const std::size_t limit = std::size_t(std::max(maxPoints - 1, 0));
    cellOwners_.clear();
    cellPositions_.clear();
    for (std::size_t i = 0; i < points.size() && cellOwners_.size() < limit; ++i) {
        if (points[i].excluded) continue;
        cellOwners_.push_back(int(i));
        cellPositions_.push_back(points[i].getPosition());
    }
    if (colorsStale_ || coloredOwners_ != cellOwners_) colorInstances(palette);
}

void NNI::colorInstances(const std::vector<ofColor>& colors) {
    if (colors.empty()) return;
    // A cell keeps its point's colour whichever instance draws it; the
    // instances past the cells (the query's) count on by instance.
    cone.clearColors();
    for (std::size_t i = 0; i < matrices.size(); ++i) {
        const std::size_t owner = i < cellOwners_.size() ? std::size_t(cellOwners_[i]) : i;
        cone.addColor(ofFloatColor(colors[owner % colors.size()]));
    }
    cone.setColorDivisor(1);
    coloredOwners_ = cellOwners_;
    colorsStale_ = false;
}

void NNI::setExcluded(int index, bool excluded) {
    if (!validIndex(index) || points[std::size_t(index)].excluded == excluded) return;
    points[std::size_t(index)].excluded = excluded;
    // Both images are rendered again when next needed, and the weights
    // counted again.
    dirty = true;
    cellsStale = true;
    viewStale_ = true;
}

bool NNI::isExcluded(int index) const {
    return validIndex(index) && points[std::size_t(index)].excluded;
}

void NNI::setLocked(const std::string& name, bool locked) {
    if (locked)
        locked_.insert(name);
    else
        locked_.erase(name);
}

void NNI::renderCells(ofFbo& target, int mode, int probeIndex, const std::vector<Point>& list) {
    std::vector<glm::vec2> positions;
    positions.reserve(list.size());
    for (const Point& point : list)
        positions.push_back(point.getPosition());
    renderCells(target, mode, probeIndex, positions);
}

void NNI::renderCells(ofFbo& target, int mode, int probeIndex, const std::vector<glm::vec2>& list) {
    if (!target.isAllocated() || matrices.empty()) return;
    // A plain rendering leaves the last instance to the query point, so that
    // the view and the counting images always hold the same points.
    int limit = probeIndex >= 0 ? maxPoints : maxPoints - 1;
    int instances = std::min({int(list.size()), int(matrices.size()), limit});
    float w = target.getWidth(), h = target.getHeight();
    for (int i = 0; i < instances; ++i) {
        // The apex at the point's pixel, nearest the viewer.
        matrices[std::size_t(i)] = coneTransform(list[std::size_t(i)], w, h);
    }
    matrixBuffer.updateData(matrices.size() * sizeof(glm::mat4), matrices.data());

    ofPushStyle();
    target.begin();
    ofClear(255, 255, 255, 0);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, w, h);
    if (instances > 0) {
        ofEnableDepthTest();
        ofSetColor(0);
        shader.begin();
        shader.setUniformTexture("tex", matrixTexture, 0);
        shader.setUniform2f("u_resolution", w, h);
        shader.setUniform1i("mode", mode);
        shader.setUniform1i("interpolate", probeIndex);
        shader.setUniform1i("firstInstance", 0);
        cone.drawInstanced(OF_MESH_FILL, instances);
        shader.end();
        ofDisableDepthTest();
    }
    target.end();
    ofPopStyle();
}

NNI::Box NNI::cellBox(glm::vec2 p, int n, float w, float h) const {
    // The cell in the image's pixels, each bisector moved outwards by the
    // margin: the cell grown by the margin lies within it.
    const glm::dvec2 scale(w, h);
    const glm::dvec2 q = glm::dvec2(p) * scale;
    Polygon cell = {{-boxMargin, -boxMargin},
                    {w + boxMargin, -boxMargin},
                    {w + boxMargin, h + boxMargin},
                    {-boxMargin, h + boxMargin}};
    Polygon clipped;
    clipped.reserve(16);
    cell.reserve(16);
    for (int i = 0; i < n && !cell.empty(); ++i) {
        glm::dvec2 o = glm::dvec2(cellPositions_[std::size_t(i)]) * scale;
        double apart = glm::distance(o, q);
        if (apart < boxNearest) continue;
        // Nearer to q than to o: 2 (o - q) . x <= o . o - q . q.
        clip(cell, 2.0 * (o - q), glm::dot(o, o) - glm::dot(q, q) + 2.0 * apart * boxMargin,
             clipped);
        cell.swap(clipped);
    }
    if (cell.empty()) return {};
    glm::dvec2 lo = cell[0], hi = cell[0];
    for (auto v : cell) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    Box box;
    box.x0 = std::clamp(int(std::floor(lo.x)), 0, int(w));
    box.y0 = std::clamp(int(std::floor(lo.y)), 0, int(h));
    box.x1 = std::clamp(int(std::ceil(hi.x)) + 1, 0, int(w));
    box.y1 = std::clamp(int(std::ceil(hi.y)) + 1, 0, int(h));
    return box;
}

void NNI::drawQueryCone(ofFbo& target, int mode, int n, glm::vec2 p, const Box& box) {
    // No cells, as on a map without points: the query has nothing to take.
    if (n == 0 || box.empty() || n >= int(matrices.size())) return;
    const float w = target.getWidth(), h = target.getHeight();
    const glm::mat4 m = coneTransform(p, w, h);
    matrices[std::size_t(n)] = m;
    matrixBuffer.updateData(matrices.size() * sizeof(glm::mat4), matrices.data());
    // Only the box can change, and the shader takes each pixel's depth from
    // its distance to the apex, not from the cone's surface: a quad over the
    // box, in the cone's own coordinates, gives the cone's fragments there.
    const glm::mat4 toCone = glm::inverse(m);
    auto& corners = queryQuad_.getVertices();
    corners.resize(4);
    const float xs[] = {float(box.x0), float(box.x1)}, ys[] = {float(box.y0), float(box.y1)};
    for (int k = 0; k < 4; ++k)
        corners[std::size_t(k)] = glm::vec3(toCone * glm::vec4(xs[k & 1], ys[k >> 1], 0, 1));

    ofPushStyle();
    target.begin();
    ofEnableScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    ofEnableDepthTest();
    // The depths stay those of the plain cells, so that the next query can
    // start from them again.
    ofSetDepthWrite(false);
    ofSetColor(0);
    shader.begin();
    shader.setUniformTexture("tex", matrixTexture, 0);
    shader.setUniform2f("u_resolution", w, h);
    shader.setUniform1i("mode", mode);
    shader.setUniform1i("interpolate", n);
    shader.setUniform1i("firstInstance", n);
    queryQuad_.drawInstanced(OF_MESH_FILL, 1);
    shader.end();
    ofSetDepthWrite(true);
    ofDisableDepthTest();
    ofDisableScissor();
    target.end();
    ofPopStyle();
}

void NNI::renderPlainCells() {
    if (!cellsFbo.isAllocated()) {
        cellsFbo.allocate(sampleSize, sampleSize, GL_RGBA, 0);
        insertFbo.allocate(sampleSize, sampleSize, GL_RGBA, 0);
        insertCopied_ = false;
    }
    renderCells(cellsFbo, 0, -1, cellPositions_);
    cellsFbo.readToPixels(cellsPixels);
    cellsRendered_ = cellPositions_;
    cellsStale = false;
    insertCopied_ = false;
    counted_ = false;
}

void NNI::renderPlainView() {
    if (!viewFbo.isAllocated()) viewFbo.allocate(width, height, GL_RGBA, 0);
    renderCells(viewFbo, 1, -1, cellPositions_);
    viewPositions_ = cellPositions_;
    viewStale_ = false;
    plainViewCopied_ = false;
    cellShown_ = false;
    viewBox_ = {};
}

void NNI::showCell(glm::vec2 p, int n) {
    if (viewStale_ || viewPositions_ != cellPositions_ || !viewFbo.isAllocated()) renderPlainView();
    if (cellShown_ && cellAt_ == p) return;
    if (!plainViewCopied_) {
        // Taken while the view holds no cursor cell.
        if (!plainView_.isAllocated()) plainView_.allocate(width, height, GL_RGBA, 0);
        plainView_.copyRegion(viewFbo, 0, 0, width, height, false);
        plainViewCopied_ = true;
    }
    viewFbo.copyRegion(plainView_, viewBox_.x0, viewBox_.y0, viewBox_.x1 - viewBox_.x0,
                       viewBox_.y1 - viewBox_.y0, false);
    viewBox_ = cellBox(p, n, float(width), float(height));
    drawQueryCone(viewFbo, 1, n, p, viewBox_);
    cellShown_ = true;
    cellAt_ = p;
}

const ofFbo& NNI::view() {
    collectCells();
    if (viewStale_ || !viewFbo.isAllocated()) renderPlainView();
    return viewFbo;
}

std::map<std::string, float> NNI::interpolate(glm::vec2 p, bool show) {
    collectCells();
    const int n = cellCount();
    // A change of the points not yet seen by update also makes the index
    // image stale: its owners must be the points now in the list.
    if (cellsStale || cellsRendered_ != cellPositions_) renderPlainCells();

    if (!counted_ || countedAt_ != p) {
        const float side = float(sampleSize);
        if (!insertCopied_) {
            insertFbo.copyRegion(cellsFbo, 0, 0, sampleSize, sampleSize, true);
            insertBox_ = {};
            insertCopied_ = true;
        }
        insertFbo.copyRegion(cellsFbo, insertBox_.x0, insertBox_.y0, insertBox_.x1 - insertBox_.x0,
                             insertBox_.y1 - insertBox_.y0, false);
        insertBox_ = cellBox(p, n, side, side);
        drawQueryCone(insertFbo, 0, n, p, insertBox_);
        insertFbo.readToPixels(insertPixels);

        weights_.assign(std::size_t(n), 0.0f);
        float total = 0;
        const std::size_t bytes = std::min(cellsPixels.size(), insertPixels.size());
        if (cellsPixels.getNumChannels() == 4 && insertPixels.getNumChannels() == 4) {
            const unsigned char* inserted = insertPixels.getData();
            const unsigned char* cells = cellsPixels.getData();
            const std::size_t row = std::size_t(sampleSize) * 4;
            for (int y = insertBox_.y0; y < insertBox_.y1; ++y)
                for (int x = insertBox_.x0; x < insertBox_.x1; ++x) {
                    std::size_t k = std::size_t(y) * row + std::size_t(x) * 4;
                    if (k + 3 >= bytes) break;
                    if (inserted[k] > queryRed && inserted[k + 1] < queryGreen) {
                        int owner = cells[k];
                        if (owner < n) weights_[std::size_t(owner)] += 1;
                        total += 1;
                    }
                }
        }
        if (total > 0) {
            for (auto& w : weights_)
                w /= total;
        } else {
            // The cursor's cell covers no pixel: it stands on a point, or
            // within a pixel of one. Natural-neighbour interpolation tends to
            // that point's values there.
            weighNearest(p, n);
        }
        counted_ = true;
        countedAt_ = p;
    }
    if (show) showCell(p, n);

    std::map<std::string, float> result;
    for (const auto& [name, tableValue] : parameterTable) {
        // A locked parameter stands where its slider put it.
        if (locked_.count(name)) {
            result[name] = tableValue;
            continue;
        }
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            const auto& values = points[std::size_t(cellOwners_[std::size_t(i)])].parameters;
            auto it = values.find(name);
            if (it != values.end()) sum += it->second * weights_[std::size_t(i)];
        }
        result[name] = sum;
    }
    return result;
}

void NNI::weighNearest(glm::vec2 p, int count) {
    int nearest = -1;
    float best = 0;
    for (int i = 0; i < count; ++i) {
        float d = glm::distance(cellPositions_[std::size_t(i)], p);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest >= 0) weights_[std::size_t(nearest)] = 1;
}

void NNI::update() {
    if (shader.isLoaded()) {
        shader.begin();
        shader.setUniformTexture("tex", matrixTexture, 0);
        shader.end();
    }

    if (driftSpeed != 0) {
        auto drifted = [this](float v, int track) {
            float t = ofGetElapsedTimef();
            double moved = double(v) + (0.5 - double(ofNoise(t * driftSpeed, float(track)))) * 0.01;
            return float(std::clamp(moved, 0.0, 1.0));
        };
        for (std::size_t i = 0; i < points.size(); ++i) {
            glm::vec2 p = points[i].getPosition();
            p.x = drifted(p.x, 2000 * int(i));
            p.y = drifted(p.y, 2000 * int(i) + 1000);
            points[i].setPosition(p);
        }
        dirty = true;
    }

    if (dirty) {
        // Both images are rendered again when next needed.
        cellsStale = true;
        viewStale_ = true;
        dirty = false;
    }

    if (active) {
        auto values = interpolate(cursor, showCursorCell);
        output.clear();
        for (const auto& [name, value] : values)
            output.push_back({name, value});
    }
}

void NNI::draw(int x, int y, int w, int h, ofTrueTypeFont& font) {
    ofPushStyle();
    ofSetColor(255);
    view().draw(float(x), float(y), float(w), float(h));
    // Points past the instances have no cell and weigh nothing: their
    // numbers are red, so that a user sees which points do not count. An
    // excluded point's number is ringed instead. The numbers are laid out
    // again only when the points, their cells or the place changed.
    const glm::ivec4 place(x, y, w, h);
    bool samePoints = numbersPositions_.size() == points.size();
    for (std::size_t i = 0; samePoints && i < points.size(); ++i)
        samePoints = numbersPositions_[i] == points[i].getPosition();
    if (place != numbersPlace_ || !samePoints || numbersOwners_ != cellOwners_) {
        numbers_.clear();
        cellless_.clear();
        rings_.clear();
        numbersPositions_.resize(points.size());
        std::size_t cell = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 p = points[i].getPosition();
            numbersPositions_[i] = p;
            const glm::vec2 at(float(x) + float(w) * p.x, float(y) + float(h) * p.y);
            const bool hasCell = cell < cellOwners_.size() && cellOwners_[cell] == int(i);
            if (hasCell) ++cell;
            if (points[i].excluded) rings_.push_back(at);
            (hasCell || points[i].excluded ? numbers_ : cellless_)
                .add(ofToString(int(i)), at.x, at.y);
        }
        numbersOwners_ = cellOwners_;
        numbersPlace_ = place;
    }
    ofSetColor(0);
    numbers_.draw();
    ofSetColor(celllessColor);
    cellless_.draw();
    if (!rings_.empty()) {
        // Round the number's first digit: the bitmap font's glyph is 8 x 11
        // with its base at the point.
        ofNoFill();
        ofSetColor(0);
        for (const glm::vec2& at : rings_)
            ofDrawCircle(at.x + 4, at.y - 4, 9);
        ofFill();
    }
    if (selectionLabelShown()) drawSelectedLabel(x, y, w, h, font, 100);
    ofPopStyle();
}

void NNI::generate(int n) {
    std::vector<Point> added;
    if (points.size() >= 2) {
        std::vector<Point> copy = points;
        for (std::size_t i = copy.size() - 1; i > 0; --i)
            std::swap(copy[i], copy[std::size_t(std::rand()) % (i + 1)]);
        // Pairs in order of the shuffled copy; the first pair is always taken.
        const std::size_t count = copy.size();
        bool enough = false;
        for (std::size_t i = 0; i + 1 < count && !enough; ++i)
            for (std::size_t j = i + 1; j < count && !enough; ++j) {
                glm::vec2 mid = (copy[i].getPosition() + copy[j].getPosition()) * 0.5f;
                Point point(mid);
                point.setParameters(interpolate(mid, false));
                added.push_back(point);
                enough = int(added.size()) >= n;
            }
    }
    for (const auto& point : added)
        addPoint(point);
    dirty = true;
    update();
}

void NNI::placeByFeatures(const std::string& xName, const std::string& yName) {
    BaseMap::setAxes(xName, yName);
}

void NNI::setAxes(const std::string& xName, const std::string& yName) {
    placeByFeatures(xName, yName);
    dirty = true;
    update();
}

void NNI::placeByParameter(int axis, const std::string& name) {
    BaseMap::arrangeByParameter(axis, name);
}

void NNI::arrangeByParameter(int axis, const std::string& name) {
    placeByParameter(axis, name);
    dirty = true;
    update();
}

void NNI::setCursor(glm::vec2 p) {
    // Not a number fails both comparisons and is refused with the rest.
    auto onSquare = [](float v) { return v >= 0 && v <= 1; };
    if (!onSquare(p.x) || !onSquare(p.y)) return;
    // The cursor stays strictly inside the square; a coordinate on its edge
    // is taken as the nearest place inside, so that a controller reaches
    // the edges one coordinate at a time.
    auto inside = [](float v) { return std::clamp(v, edgeInset, 1 - edgeInset); };
    cursor = {inside(p.x), inside(p.y)};
}

void NNI::setControlCursor(glm::vec2 p, bool skip) {
    if (!skip) setCursor(p);
}

void NNI::setPalette(const std::vector<ofColor>& colors) {
    if (colors.empty()) return;
    palette = colors;
    colorInstances(colors);
    dirty = true;
    viewStale_ = true;
}
