#include "RGBMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ofGraphics.h"

RGBPoint::RGBPoint(int w, int h, int base)
    : Point(glm::vec2(0, 0)), width(w), height(h), stepBase(base) {}

void RGBPoint::setImage(ofImage source, std::string path) {
    static std::uint64_t lastStamp = 0;
    imageStamp = ++lastStamp;
    imagePath = std::move(path);
    image = std::move(source);
    image.setImageType(OF_IMAGE_GRAYSCALE);
    width = int(image.getWidth());
    height = int(image.getHeight());
    fbo.clear();
    if (width > 0 && height > 0) {
        fbo.allocate(width, height, GL_RGBA);
        fbo.begin();
        ofPushStyle();
        ofClear(255, 255, 255, 0);
        ofSetColor(255);
        ofFill();
        ofDrawRectangle(0, 0, float(width), float(height));
        image.draw(0, 0);
        ofPopStyle();
        fbo.end();
    }
    pixels = image.getPixels();
}

void RGBPoint::resize(int w, int h) {
    width = w;
    height = h;
    // From the loaded image each time: a point made small and then large
    // again gets its detail back.
    pixels = image.getPixels();
    pixels.resize(std::max(w, 0), std::max(h, 0));
}

void RGBPoint::draw(int x, int y) const {
    if (!image.isAllocated()) return;
    ofPushStyle();
    ofSetColor(255);
    fbo.draw(float(x), float(y), float(width), float(height));
    ofSetColor(255, 0, 0);
    ofNoFill();
    ofDrawRectangle(float(x), float(y), float(width), float(height));
    ofFill();
    ofDrawRectangle(float(x), float(y), 10, 10);
    ofPopStyle();
}

int samplingStep(float r, int stepBase) {
    if (stepBase <= 0 || !(r > float(stepBase))) return 1;
    const float step = std::ceil(r / float(stepBase));
    // A window this wide is sampled at a handful of positions at most.
    return step < 1e9f ? int(step) : 1000000000;
}

namespace {

// The first position of lo, lo + step, ... at or above 0, and the end
// (excluded) of the range kept within size. Bounds come truncated toward
// zero from single-precision values, as the window's are.
struct Span {
    int64_t first = 0;
    int64_t end = 0;
};

Span clippedSpan(float lo, float hi, int step, int size) {
    // Kept far outside any image so that the arithmetic below cannot
    // overflow; not a number gives an empty span.
    constexpr double limit = 1e15;
    if (!(lo == lo) || !(hi == hi)) return {};
    const int64_t start = int64_t(std::clamp(double(std::trunc(lo)), -limit, limit));
    const int64_t stop = int64_t(std::clamp(double(std::trunc(hi)), -limit, limit));
    Span span;
    span.first = start;
    if (start < 0) span.first = start + ((-start + step - 1) / step) * step;
    span.end = std::min<int64_t>(stop, size);
    return span;
}

}  // namespace

float RGBPoint::sample(glm::vec2 offset, float r) {
    const int step = samplingStep(r, stepBase);
    if (!image.isAllocated()) return 0;
    const int pw = pixels.getWidth(), ph = pixels.getHeight();
    // The drawn size and the pixels agree; a point without pixels counts none.
    const int w = std::min(width, pw), h = std::min(height, ph);
    const int channels = pixels.getNumChannels();
    const unsigned char* data = pixels.getData();
    const Span rows = clippedSpan(offset.y - r, offset.y + r, step, h);
    const Span cols = clippedSpan(offset.x - r, offset.x + r, step, w);
    uint64_t sum = 0;
    uint64_t count = 0;
    for (int64_t row = rows.first; row < rows.end; row += step) {
        const unsigned char* line = data + std::size_t(row) * std::size_t(pw) * channels;
        for (int64_t col = cols.first; col < cols.end; col += step) {
            sum += line[std::size_t(col) * channels];
            ++count;
        }
    }
    const float darkness = count == 0 ? 0.0f : 1.0f - (float(sum) / float(count)) / 255.0f;
    if (triggerMode) {
        if (!triggerState && darkness > 0.75f)
            triggerState = true;
        else if (triggerState && darkness < 0.25f)
            triggerState = false;
    }
    return darkness;
}

void RGBMap::setup(int w, int h) {
    width = w;
    height = h;
    sizeLabel = "(" + std::to_string(w) + "x" + std::to_string(h) + ")";
    radius = 0;
    fbo.allocate(w, h, GL_RGBA);
    imageLayer.allocate(w, h, GL_RGBA);
    layerDrawn = false;
    composed = false;
    if (!fbo.isAllocated()) return;
    fbo.begin();
    ofPushStyle();
    clearToWhite();
    ofPopStyle();
    fbo.end();
}

void RGBMap::clearToWhite() const {
    ofClear(255, 255, 255, 0);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, float(width), float(height));
}

int RGBMap::addImagePoint(glm::vec2 position, ofImage image, std::string path) {
    RGBPoint point(int(image.getWidth()), int(image.getHeight()), 100);
    point.setPosition(position);
    point.setTriggerMode(false);
    point.setImage(std::move(image), std::move(path));
    return addPoint(point);
}

long long RGBMap::drawnPixels() const {
    long long total = 0;
    for (const RGBPoint& point : points)
        total += (long long)std::max(point.width, 0) * std::max(point.height, 0);
    return total;
}

long long RGBMap::loadedPixels() const {
    long long total = 0;
    for (const RGBPoint& point : points)
        total += (long long)point.image.getWidth() * (long long)point.image.getHeight();
    return total;
}

void RGBMap::setPointSize(int index, int w, int h) {
    points[index].resize(w, h);
}

void RGBMap::setTriggerMode(int index, bool on) {
    points[index].setTriggerMode(on);
}

void RGBMap::setControl(glm::vec2 position, int index) {
    if (index < 0 || index >= int(controls.size())) return;
    controls[index] = position;
}

int RGBMap::windowHalfSide() const {
    const float r = float(width) * radius;
    if (!(r > 0)) return 0;
    return r < 1e8f ? int(r) : 100000000;
}

void RGBMap::update() {
    if (active) computeOutput();
    if (drawing || fullRedraw) redraw();
}

void RGBMap::computeOutput() {
    output.clear();
    const float r = float(windowHalfSide());
    const float w = float(width), h = float(height);
    for (RGBPoint& point : points) {
        const bool before = point.triggerState;
        const glm::vec2 corner = point.getPosition();
        float d = 0;
        for (const glm::vec2& c : controls)
            d = std::max(d, point.sample({(c.x - corner.x) * w, (c.y - corner.y) * h}, r));
        if (point.triggerMode) {
            if (before && !point.triggerState) {
                for (const auto& entry : point.parameters)
                    output.push_back({entry.first, 0.0f});
            } else if (!before && point.triggerState) {
                for (const auto& entry : point.parameters)
                    output.push_back({entry.first, entry.second * d});
            }
        } else {
            for (const auto& entry : point.parameters)
                output.push_back({entry.first, entry.second * d});
        }
    }
}

void RGBMap::placedImages(std::vector<Placed>& out) const {
    out.clear();
    const float w = float(width), h = float(height);
    for (const RGBPoint& point : points) {
        if (!point.image.isAllocated()) continue;
        const glm::vec2 p = point.getPosition();
        // Far off the map a point is not drawn: its corner has no int.
        const float x = p.x * w, y = p.y * h;
        if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) continue;
        out.push_back({int(x), int(y), point.width, point.height, point.imageStamp});
    }
}

void RGBMap::drawImages() const {
    ofPushStyle();
    clearToWhite();
    const float w = float(width), h = float(height);
    for (const RGBPoint& point : points) {
        const glm::vec2 p = point.getPosition();
        // Far off the map a point is not drawn: its corner has no int.
        const float x = p.x * w, y = p.y * h;
        if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) continue;
        point.draw(int(x), int(y));
    }
    ofPopStyle();
}

void RGBMap::drawCrossHair() const {
    if (!active) return;
    ofPushStyle();
    const float w = float(width), h = float(height);
    const float r = float(windowHalfSide());
    for (const glm::vec2& c : controls) {
        const float px = float(int(w * std::clamp(c.x, -1e6f, 1e6f)));
        const float py = float(int(h * std::clamp(c.y, -1e6f, 1e6f)));
        ofFill();
        ofSetColor(80, 80, 80, 50);
        ofDrawRectangle(px - 10, 0, 20, py - r);
        ofDrawRectangle(px - 10, py + r, 20, h - (py + r));
        ofDrawRectangle(0, py - 10, px - r, 20);
        ofDrawRectangle(px + r, py - 10, w - (px + r), 20);
        ofSetColor(40);
        ofDrawRectangle(px - r, py - r, 5, 2 * r);
        ofDrawRectangle(px - r, py - r, 2 * r, 5);
        ofDrawRectangle(px + r, py - r, 5, 2 * r);
        ofDrawRectangle(px - r, py + r, 2 * r + 5, 5);
    }
    ofPopStyle();
}

void RGBMap::redraw() {
    if (!fbo.isAllocated()) return;
    if (fullRedraw || !imageLayer.isAllocated()) {
        // The layer no longer shows the images.
        layerDrawn = composed = false;
        fbo.begin();
        drawImages();
        drawCrossHair();
        fbo.end();
        return;
    }
    placedImages(placedNow);
    const bool changed = !layerDrawn || placedNow != layerShows;
    if (changed) {
        imageLayer.begin();
        drawImages();
        imageLayer.end();
        std::swap(layerShows, placedNow);
        layerDrawn = true;
    }
    const int r = active ? windowHalfSide() : 0;
    if (!changed && composed && active == composedActive &&
        (!active || (r == composedRadius && controls == composedControls)))
        return;
    fbo.copyRegion(imageLayer, 0, 0, width, height, false);
    if (active) {
        fbo.begin();
        drawCrossHair();
        fbo.end();
    }
    composed = true;
    composedActive = active;
    composedRadius = r;
    composedControls = controls;
}

void RGBMap::drawCanvas(int x, int y, int w, int h, ofTrueTypeFont& font) {
    ofPushStyle();
    ofSetColor(255);
    fbo.draw(float(x), float(y), float(w), float(h));
    if (selectionLabelShown()) drawSelectedLabel(x, y, w, h, font, 200);
    ofPopStyle();
}

void RGBMap::draw(int x, int y, int w, int h, ofTrueTypeFont& font) {
    drawCanvas(x, y, w, h, font);
    ofPushStyle();
    ofSetColor(150);
    ofDrawBitmapString(sizeLabel, float(x + w - 90), float(y + h - 10));
    ofPopStyle();
}

float RGBMap::pulledBack(float v, int extent, int size) {
    const float e = float(extent);
    if (e * v + float(size) > e) return (e - float(size)) / e;
    return v;
}

void RGBMap::setAxes(const std::string& xName, const std::string& yName) {
    if (!isFeatureName(xName) || !isFeatureName(yName)) return;
    xFeature = xName;
    yFeature = yName;
    for (RGBPoint& point : points) {
        const float fx = pulledBack(point.getFeature(xName), width, point.width);
        const float fy = pulledBack(point.getFeature(yName), height, point.height);
        point.setPosition(fx, fy);
    }
    dirty = true;
}

void RGBMap::arrangeByParameter(bool yAxis, const std::string& name) {
    for (RGBPoint& point : points) {
        const float v = point.hasParameter(name) ? point.getParameter(name) : 0.0f;
        glm::vec2 p = point.getPosition();
        if (yAxis)
            p.y = pulledBack(v, height, point.height);
        else
            p.x = pulledBack(v, width, point.width);
        point.setPosition(p);
    }
    dirty = true;
}
