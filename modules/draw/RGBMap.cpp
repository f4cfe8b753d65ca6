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

void RGBPoint::drawParts(int x, int y, bool picture, bool outline, bool corner) const {
    if (!image.isAllocated()) return;
    ofPushStyle();
    ofSetColor(255);
    if (picture) fbo.draw(float(x), float(y), float(width), float(height));
    ofSetColor(255, 0, 0);
    ofNoFill();
    if (outline) ofDrawRectangle(float(x), float(y), float(width), float(height));
    ofFill();
    if (corner) ofDrawRectangle(float(x), float(y), 10, 10);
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
    for (std::size_t i = 0; i < points.size(); ++i) {
        const RGBPoint& point = points[i];
        if (!point.image.isAllocated()) continue;
        const glm::vec2 p = point.getPosition();
        // Far off the map a point is not drawn: its corner has no int.
        const float x = p.x * w, y = p.y * h;
        if (!(std::fabs(x) < 1e9f && std::fabs(y) < 1e9f)) continue;
        out.push_back({int(x), int(y), point.width, point.height, point.imageStamp,
                       point.fbo.isAllocated(), i});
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

namespace {

// Corners up to this far from the origin are floats exactly, so that a
// rectangle there covers the pixels its ints name.
constexpr double exactFloat = 16777216.0;

// Whether drawing goes as the boxes below assume: rectangles by their
// corner, outlines one or a few pixels wide.
bool plainStyle() {
    const ofStyle& style = ofGetStyle();
    return style.rectMode == OF_RECTMODE_CORNER && style.lineWidth >= 0 && style.lineWidth <= 16;
}

// The pixels from lo to hi (map pixels as floats, either order) may touch,
// widened by a pixel and by what the float arithmetic of a far corner can
// round, kept to 0 .. extent.
std::pair<int, int> touched(double lo, double hi, int extent) {
    if (lo > hi) std::swap(lo, hi);
    const double slack = 2 + 1e-5 * (std::fabs(lo) + std::fabs(hi));
    lo = std::clamp(std::floor(lo - slack), 0.0, double(extent));
    hi = std::clamp(std::ceil(hi + slack), 0.0, double(extent));
    return {int(lo), int(hi)};
}

}  // namespace

RGBMap::Box RGBMap::reach(const Placed& image) const {
    // The outline runs half its width outside the rectangle; the corner
    // square is 10 x 10 however small the image.
    const double line = double(std::max(ofGetStyle().lineWidth, 1.0f)) / 2;
    const double x = image.x, y = image.y;
    const double x0 = std::min({x, x + image.width}) - line;
    const double x1 = std::max({x, x + image.width, x + 10}) + line;
    const double y0 = std::min({y, y + image.height}) - line;
    const double y1 = std::max({y, y + image.height, y + 10}) + line;
    const auto [left, right] = touched(x0, x1, width);
    const auto [top, bottom] = touched(y0, y1, height);
    return {left, top, right, bottom};
}

RGBMap::Box RGBMap::insideOutline(const Placed& image) const {
    const Box shown = cover({image.x, image.y, image.width, image.height, 0, true, 0});
    if (shown.empty()) return {};
    // As far inside the rectangle as reach reaches outside it.
    const double line = double(std::max(ofGetStyle().lineWidth, 1.0f)) / 2;
    const double slack = 2 + 1e-5 * (std::fabs(double(shown.x0)) + std::fabs(double(shown.x1)) +
                                     std::fabs(double(shown.y0)) + std::fabs(double(shown.y1)));
    const int m = int(std::ceil(line + slack));
    return {shown.x0 + m, shown.y0 + m, shown.x1 - m, shown.y1 - m};
}

RGBMap::Box RGBMap::cover(const Placed& image) {
    if (!image.opaque || image.width <= 0 || image.height <= 0) return {};
    const double x1 = double(image.x) + image.width, y1 = double(image.y) + image.height;
    if (std::fabs(double(image.x)) >= exactFloat || std::fabs(double(image.y)) >= exactFloat ||
        std::fabs(x1) >= exactFloat || std::fabs(y1) >= exactFloat)
        return {};
    return {image.x, image.y, int(x1), int(y1)};
}

namespace {

bool overlap(const auto& a, const auto& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool contains(const auto& outer, const auto& inner) {
    return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 &&
           inner.y1 <= outer.y1;
}

template <class B>
B meet(const B& a, const B& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

template <class B>
B hull(const B& a, const B& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pieces with cut taken out of each, in up to four boxes apiece.
template <class B>
void subtract(std::vector<B>& pieces, const B& cut, std::vector<B>& scratch) {
    scratch.clear();
    for (const B& p : pieces) {
        if (!overlap(p, cut)) {
            scratch.push_back(p);
            continue;
        }
        const int y0 = std::max(p.y0, cut.y0), y1 = std::min(p.y1, cut.y1);
        if (p.y0 < cut.y0) scratch.push_back({p.x0, p.y0, p.x1, cut.y0});
        if (cut.y1 < p.y1) scratch.push_back({p.x0, cut.y1, p.x1, p.y1});
        if (p.x0 < cut.x0) scratch.push_back({p.x0, y0, cut.x0, y1});
        if (cut.x1 < p.x1) scratch.push_back({cut.x1, y0, p.x1, y1});
    }
    std::swap(pieces, scratch);
}

}  // namespace

void RGBMap::join(std::vector<Box>& boxes) {
    std::erase_if(boxes, [](const Box& b) { return b.empty(); });
    // Past a few dozen boxes one box round them all costs less than the
    // copies and draws of each.
    if (boxes.size() > 32) {
        Box all = boxes.front();
        for (const Box& b : boxes)
            all = hull(all, b);
        boxes.assign(1, all);
        return;
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const Box both = hull(boxes[i], boxes[j]);
                if (both.area() > boxes[i].area() + boxes[j].area()) continue;
                boxes[i] = both;
                boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                joined = true;
            }
    }
}

void RGBMap::layerChanges(const std::vector<Placed>& before, const std::vector<Placed>& after,
                          std::vector<Box>& out) const {
    out.clear();
    // A pixel shows what the images reaching it show, in their order: where
    // neither the images between the lists' common start and common end nor
    // their replacements reach, the layer stays as it was.
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t start = 0;
    while (start < shorter && before[start].showsAs(after[start]))
        ++start;
    std::size_t end = 0;
    while (end < shorter - start &&
           before[before.size() - 1 - end].showsAs(after[after.size() - 1 - end]))
        ++end;
    for (std::size_t i = start; i < before.size() - end; ++i)
        out.push_back(reach(before[i]));
    for (std::size_t i = start; i < after.size() - end; ++i)
        out.push_back(reach(after[i]));
    join(out);
}

void RGBMap::redrawLayer(const std::vector<Box>& boxes) {
    cutsLeft = 200000;
    ofPushStyle();
    for (const Box& box : boxes) {
        reaching.clear();
        for (std::size_t i = 0; i < placedNow.size(); ++i)
            if (overlap(reach(placedNow[i]), box)) reaching.push_back(i);
        // What a later image covers is not drawn: its frame buffer hides it
        // whole. Among many images only the box holds each drawing.
        const bool hiding = reaching.size() <= 256;
        // White where no image covers, as clearToWhite leaves it: its white
        // rectangle hides what was there, alpha too.
        seenPart(box, 0, hiding);
        ofSetColor(255);
        ofFill();
        for (const Box& piece : seen) {
            ofEnableScissor(piece.x0, piece.y0, piece.x1 - piece.x0, piece.y1 - piece.y0);
            ofDrawRectangle(0, 0, float(width), float(height));
        }
        for (std::size_t a = 0; a < reaching.size(); ++a) {
            const Placed& image = placedNow[reaching[a]];
            seenPart(meet(reach(image), box), a + 1, hiding);
            // Within a piece the parts that cannot reach it are left out: a
            // piece inside the picture needs neither outline nor corner.
            const Box picture = cover(image), inside = insideOutline(image);
            const Box corner = reach({image.x, image.y, 0, 0, 0, false, 0});
            for (const Box& piece : seen) {
                ofEnableScissor(piece.x0, piece.y0, piece.x1 - piece.x0, piece.y1 - piece.y0);
                const bool allPicture = picture.empty();
                points[image.point].drawParts(
                    image.x, image.y, allPicture || overlap(piece, picture),
                    inside.empty() || !contains(inside, piece), overlap(piece, corner));
            }
        }
    }
    ofDisableScissor();
    ofPopStyle();
}

void RGBMap::seenPart(const Box& part, std::size_t from, bool hiding) {
    seen.assign(1, part);
    if (!hiding) return;
    for (std::size_t b = from; b < reaching.size() && !seen.empty(); ++b) {
        const Box hides = cover(placedNow[reaching[b]]);
        if (hides.empty()) continue;
        subtract(seen, hides, pieces);
        cutsLeft -= std::ptrdiff_t(seen.size());
        // Splintered, the pieces would cost more in draws than they save;
        // and the frame's cutting is bounded, however many images overlap.
        if (seen.size() > 64 || cutsLeft < 0) {
            seen.assign(1, part);
            return;
        }
    }
}

void RGBMap::crossHairBoxes(std::vector<Box>& out) const {
    out.clear();
    if (!active) return;
    // The rectangles drawCrossHair draws, from the same floats.
    const float w = float(width), h = float(height);
    const float r = float(windowHalfSide());
    auto add = [&](float x, float y, float rw, float rh) {
        const auto [left, right] = touched(x, double(x + rw), width);
        const auto [top, bottom] = touched(y, double(y + rh), height);
        out.push_back({left, top, right, bottom});
    };
    for (const glm::vec2& c : controls) {
        const float px = float(int(w * std::clamp(c.x, -1e6f, 1e6f)));
        const float py = float(int(h * std::clamp(c.y, -1e6f, 1e6f)));
        add(px - 10, 0, 20, py - r);
        add(px - 10, py + r, 20, h - (py + r));
        add(0, py - 10, px - r, 20);
        add(px + r, py - 10, w - (px + r), 20);
        add(px - r, py - r, 5, 2 * r);
        add(px - r, py - r, 2 * r, 5);
        add(px + r, py - r, 5, 2 * r);
        add(px - r, py + r, 2 * r + 5, 5);
    }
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
    // Outlines and rectangles take the style of the moment: in another
    // style than the layer's, or in one the boxes do not foresee, everything
    // is drawn and copied again.
    const ofStyle& style = ofGetStyle();
    const bool sameStyle =
        style.lineWidth == layerLineWidth && style.rectMode == layerRectMode && plainStyle();
    layerLineWidth = style.lineWidth;
    layerRectMode = style.rectMode;
    placedImages(placedNow);
    changedBoxes.clear();
    bool changed = !layerDrawn || !sameStyle;
    if (changed) {
        imageLayer.begin();
        drawImages();
        imageLayer.end();
        composed = false;
    } else if (!std::equal(placedNow.begin(), placedNow.end(), layerShows.begin(), layerShows.end(),
                           [](const Placed& a, const Placed& b) { return a.showsAs(b); })) {
        layerChanges(layerShows, placedNow, changedBoxes);
        if (!changedBoxes.empty()) {
            imageLayer.begin();
            redrawLayer(changedBoxes);
            imageLayer.end();
        }
        changed = true;
    }
    if (changed) {
        std::swap(layerShows, placedNow);
        layerDrawn = true;
    }
    const int r = active ? windowHalfSide() : 0;
    if (!changed && composed && active == composedActive &&
        (!active || (r == composedRadius && controls == composedControls)))
        return;
    crossHairBoxes(crossHairNow);
    if (!composed) {
        fbo.copyRegion(imageLayer, 0, 0, width, height, false);
    } else {
        // Elsewhere the buffer shows the layer as it is already.
        changedBoxes.insert(changedBoxes.end(), composedCrossHair.begin(), composedCrossHair.end());
        changedBoxes.insert(changedBoxes.end(), crossHairNow.begin(), crossHairNow.end());
        join(changedBoxes);
        for (const Box& b : changedBoxes)
            fbo.copyRegion(imageLayer, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, false);
    }
    if (active) {
        fbo.begin();
        drawCrossHair();
        fbo.end();
    }
    composed = true;
    composedActive = active;
    composedRadius = r;
    composedControls = controls;
    std::swap(composedCrossHair, crossHairNow);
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
