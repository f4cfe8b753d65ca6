#include "NNI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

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

}  // namespace

void NNI::setup(int w, int h) {
    width = w;
    height = h;

    viewFbo.allocate(w, h, GL_RGBA, 0);
    fillWhite(viewFbo);
    cellsFbo.allocate(sampleSize, sampleSize, GL_RGBA, 0);
    insertFbo.allocate(sampleSize, sampleSize, GL_RGBA, 0);
    cellsPixels.allocate(sampleSize, sampleSize, 1);
    insertPixels.allocate(sampleSize, sampleSize, 1);

    matrices.assign(std::size_t(maxPoints), glm::mat4(1));
    matrixBuffer.allocate(matrices.size() * sizeof(glm::mat4), matrices.data(), GL_STREAM_DRAW);
    matrixBuffer.bind(GL_TEXTURE_BUFFER);
    matrixBuffer.unbind(GL_TEXTURE_BUFFER);
    matrixTexture.allocateAsBufferTexture(matrixBuffer, GL_RGBA32F);

    shader.load("shaders/voronoi/vert.glsl", "shaders/voronoi/frag.glsl");
    shader.begin();
    shader.setUniformTexture("tex", matrixTexture, 0);
    shader.end();

    // Wider than any distance in the view, so that every cone reaches every
    // pixel and the nearest apex wins under the depth test.
    ofConePrimitive primitive(1.5f * float(w), coneHeight, 64, 6, 2, OF_PRIMITIVE_TRIANGLE_STRIP);
    cone = primitive.getMesh();
    cone.setUsage(GL_STATIC_DRAW);
    colorInstances(palette);

    probePoints_.reserve(std::size_t(maxPoints));
    weights_.reserve(std::size_t(maxPoints));
    cellsStale = true;
}

int NNI::cellCount() const {
    return std::min(int(points.size()), std::max(maxPoints - 1, 0));
}

void NNI::colorInstances(const std::vector<ofColor>& colors) {
    cone.clearColors();
    for (std::size_t i = 0; i < matrices.size(); ++i)
        cone.addColor(ofFloatColor(colors[i % colors.size()]));
    cone.setColorDivisor(1);
}

void NNI::fillWhite(ofFbo& fbo) const {
    fbo.begin();
    ofClear(255, 255, 255, 0);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, fbo.getWidth(), fbo.getHeight());
    fbo.end();
}

void NNI::renderCells(ofFbo& target, int mode, int probeIndex, const std::vector<Point>& list) {
    if (!target.isAllocated() || matrices.empty()) return;
    // A plain rendering leaves the last instance to the query point, so that
    // the view and the counting images always hold the same points.
    int limit = probeIndex >= 0 ? maxPoints : maxPoints - 1;
    int instances = std::min({int(list.size()), int(matrices.size()), limit});
    float w = target.getWidth(), h = target.getHeight();
    for (int i = 0; i < instances; ++i) {
        glm::vec2 p = list[std::size_t(i)].getPosition();
        // The apex at the point's pixel, nearest the viewer, the axis along
        // the viewing direction.
        glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(p.x * w, p.y * h, -coneHeight * 0.5f));
        matrices[std::size_t(i)] = glm::rotate(m, glm::radians(270.0f), glm::vec3(1, 0, 0));
    }
    matrixBuffer.updateData(matrices.size() * sizeof(glm::mat4), matrices.data());

    ofPushStyle();
    target.begin();
    ofClear(255, 255, 255, 0);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, w, h);
    if (!points.empty()) {
        ofEnableDepthTest();
        ofSetColor(0);
        shader.begin();
        shader.setUniformTexture("tex", matrixTexture, 0);
        shader.setUniform2f("u_resolution", w, h);
        shader.setUniform1i("mode", mode);
        shader.setUniform1i("interpolate", probeIndex);
        cone.drawInstanced(OF_MESH_FILL, instances);
        shader.end();
        ofDisableDepthTest();
    }
    target.end();
    ofPopStyle();
}

std::map<std::string, float> NNI::interpolate(glm::vec2 p, bool show) {
    const int n = cellCount();
    // A change of the points not yet seen by update also makes the index
    // image stale: its owners must be the points now in the list.
    if (cellsStale || dirty) {
        renderCells(cellsFbo, 0, -1, points);
        cellsStale = false;
        cellsFbo.readToPixels(cellsPixels);
    }

    probePoints_.resize(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        probePoints_[std::size_t(i)].setPosition(points[std::size_t(i)].getPosition());
    probePoints_[std::size_t(n)].setPosition(p);

    weights_.assign(std::size_t(n), 0.0f);
    float total = 0;
    renderCells(insertFbo, 0, n, probePoints_);
    if (show) renderCells(viewFbo, 1, n, probePoints_);
    insertFbo.readToPixels(insertPixels);

    const std::size_t bytes = std::min(cellsPixels.size(), insertPixels.size());
    if (cellsPixels.getNumChannels() == 4 && insertPixels.getNumChannels() == 4) {
        const unsigned char* inserted = insertPixels.getData();
        const unsigned char* cells = cellsPixels.getData();
        for (std::size_t k = 0; k + 3 < bytes; k += 4) {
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
        // The cursor's cell covers no pixel: it stands on a point, or within
        // a pixel of one. Natural-neighbour interpolation tends to that
        // point's values there.
        weighNearest(p, n);
    }

    std::map<std::string, float> result;
    for (const auto& [name, tableValue] : parameterTable) {
        (void)tableValue;
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            const auto& values = points[std::size_t(i)].parameters;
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
        float d = glm::distance(points[std::size_t(i)].getPosition(), p);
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
        cellsStale = true;
        renderCells(viewFbo, 1, -1, points);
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
    viewFbo.draw(float(x), float(y), float(w), float(h));
    ofSetColor(0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        glm::vec2 p = points[i].getPosition();
        ofDrawBitmapString(ofToString(int(i)), float(x) + float(w) * p.x,
                           float(y) + float(h) * p.y);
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
    if (p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1) cursor = p;
}

void NNI::setControlCursor(glm::vec2 p, bool skip) {
    if (!skip) setCursor(p);
}

void NNI::setPalette(const std::vector<ofColor>& colors) {
    if (colors.empty()) return;
    colorInstances(colors);
    palette = colors;
    // The view shows the new colours from the next update on.
    dirty = true;
}
