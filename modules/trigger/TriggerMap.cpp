#include "TriggerMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

constexpr int kCircleResolution = 100;
constexpr float kTwoPi = 6.28318530717958647692f;

const ofFloatColor kBlack(0, 0, 0, 1);
const ofFloatColor kExitGrey(ofColor(200));

// The entry zone's tint while no control is inside: each channel moved
// toward a light grey, alpha kept.
ofFloatColor entryColor(const ofColor& c) {
    auto lighten = [](unsigned char v) { return int(double(v) * 0.4 + 150); };
    return ofFloatColor(ofColor(lighten(c.r), lighten(c.g), lighten(c.b), c.a));
}

// Half-way between two floats, in double: the sum of two finite floats can
// overflow a float, never a double.
float halfway(float a, float b) {
    return float((double(a) + double(b)) / 2);
}

void logFull() {
    ofLogWarning("TriggerMap") << "no trigger added: the map holds " << TriggerMap::maxTriggers
                               << " triggers, the most it takes";
}

}  // namespace

TriggerMap::TriggerMap() {
    unitCircle.reserve(kCircleResolution + 1);
    for (int i = 0; i <= kCircleResolution; ++i) {
        const float a = kTwoPi * float(i % kCircleResolution) / float(kCircleResolution);
        unitCircle.push_back({std::cos(a), std::sin(a)});
    }
    for (ofVboMesh* mesh : {&zones, &patch}) {
        mesh->setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
        mesh->setUsage(GL_STREAM_DRAW);
    }
}

void TriggerMap::setup(int w, int h) {
    width = w;
    height = h;
    fbo.allocate(w, h, GL_RGBA, 0);
    zoneLayer.allocate(w, h, GL_RGBA, 0);
    layerDrawn = false;
    composed = false;
    ofPushStyle();
    fbo.begin();
    ofClear(255, 255, 255, 0);
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, float(w), float(h));
    fbo.end();
    ofPopStyle();
    transitions.assign(points.size(), 0);
}

int TriggerMap::addTrigger(Trigger trigger) {
    const int k = int(points.size());
    if (k >= maxTriggers) {
        logFull();
        return -1;
    }
    // An empty palette leaves the trigger its own colour (white by default).
    if (!palette.empty()) trigger.setColor(palette[std::size_t(k) % palette.size()]);
    points.push_back(trigger);
    dirty = true;
    return k;
}

int TriggerMap::createTrigger(glm::vec2 position, float radius, float threshold, bool switchMode) {
    Trigger trigger;
    trigger.setPosition(position);
    trigger.setRadius(radius);
    trigger.setThreshold(threshold);
    trigger.setSwitchMode(switchMode);
    return addTrigger(trigger);
}

void TriggerMap::generate(int n) {
    const std::size_t count = points.size();
    if (count < 2) return;
    const int room = maxTriggers - int(count);
    if (room <= 0) {
        logFull();
        return;
    }
    n = std::min(n, room);
    std::vector<Trigger> copy = points;
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t c = std::size_t(std::rand()) % (i + 1);
        if (c != i) std::swap(copy[i], copy[c]);
    }
    std::vector<Trigger> made;
    bool enough = false;
    for (std::size_t i = 0; i + 1 < count && !enough; ++i)
        for (std::size_t j = i + 1; j < count && !enough; ++j) {
            const Trigger& a = copy[i];
            const Trigger& b = copy[j];
            Trigger t;
            t.setPosition(
                {halfway(a.position.x, b.position.x), halfway(a.position.y, b.position.y)});
            t.setRadius(halfway(a.getRadius(), b.getRadius()));
            t.setThreshold(halfway(a.getThreshold(), b.getThreshold()));
            std::map<std::string, float> values = a.parameters;
            for (auto& [name, value] : values) {
                auto other = b.parameters.find(name);
                if (other != b.parameters.end()) value = halfway(other->second, value);
            }
            for (const auto& [name, value] : b.parameters)
                values.emplace(name, value);
            t.setParameters(values);
            made.push_back(t);
            // Tested after each one: even n <= 0 makes one.
            enough = int(made.size()) >= n;
        }
    for (const Trigger& t : made)
        addTrigger(t);
}

void TriggerMap::setControl(glm::vec2 position, int index) {
    if (index >= 0 && index < int(controls.size())) controls[std::size_t(index)] = position;
}

void TriggerMap::driftStep(float time, double scale) {
    auto moved = [this, time, scale](float v, float track) {
        const double next =
            double(v) + (0.5 - double(ofNoise(time * driftSpeed, track))) * 0.01 * scale;
        // A speed that is not a number moves nothing rather than lose the
        // trigger's place.
        if (std::isnan(next)) return v;
        return float(std::clamp(next, 0.0, 1.0));
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        glm::vec2 p = points[i].getPosition();
        p.x = moved(p.x, float(2000 * i));
        p.y = moved(p.y, float(2000 * i + 1000));
        points[i].setPosition(p);
    }
}

void TriggerMap::drift() {
    const std::uint64_t now = ofGetElapsedTimeMicros();
    const std::optional<std::uint64_t> last = std::exchange(driftClock, now);
    dirty = true;
    // The first drifting update only starts the count; a clock set back
    // moves nothing.
    if (!last || now <= *last) return;
    const double elapsed = std::min(double(now - *last) / 1e6, driftCatchUpSeconds);
    const int steps = std::max(1, int(std::ceil(elapsed * driftStepsPerSecond - 1e-9)));
    const double step = elapsed / steps;
    const double seconds = double(now) / 1e6;
    // Each step at its own time, the last at now; a step of a 60th of a
    // second moves by the per-frame amount.
    for (int k = steps - 1; k >= 0; --k)
        driftStep(float(seconds - double(k) * step), step * driftStepsPerSecond);
}

void TriggerMap::update() {
    // A NaN speed is not 0 either.
    if (driftSpeed != 0)
        drift();
    else
        driftClock.reset();
    if (active) computeOutput();
    if (drawing || fullRedraw) redraw();
}

void TriggerMap::computeOutput() {
    transitions.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool before = points[i].isInside();
        const bool now = points[i].check(controls);
        if (now != before) transitions[i] = now ? 1 : -1;
    }
    output.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Trigger& t = points[i];
        if (transitions[i] == 1) {
            for (const auto& [name, value] : t.parameters)
                output.push_back({name, value});
        } else if (transitions[i] == -1 && !t.getSwitchMode()) {
            for (const auto& entry : t.parameters)
                output.push_back({entry.first, 0.0f});
        }
    }
}

std::vector<ValueMessage> TriggerMap::exitOutput() const {
    std::vector<ValueMessage> zeros;
    for (const Trigger& t : points)
        if (t.isInside() && !t.getSwitchMode())
            for (const auto& entry : t.parameters)
                zeros.push_back({entry.first, 0.0f});
    return zeros;
}

void TriggerMap::addStripVertex(ofVboMesh& mesh, glm::vec2 p, const ofFloatColor& color) {
    mesh.getVertices().emplace_back(p, 0);
    mesh.getColors().push_back(color);
}

void TriggerMap::addRing(ofVboMesh& mesh, glm::vec2 centre, float inner, float outer,
                         const ofFloatColor& color, const Box* clip) {
    auto at = [&](int k, float r) { return centre + unitCircle[std::size_t(k)] * r; };
    std::vector<glm::vec2>& strip = ringStrip;
    strip.clear();
    if (inner > 0) {
        for (int k = 0; k <= kCircleResolution; ++k) {
            strip.push_back(at(k, outer));
            strip.push_back(at(k, inner));
        }
    } else {
        // The polygon zig-zagged from its first corner: the same triangles'
        // area as the fan a filled circle is drawn with.
        strip.push_back(at(0, outer));
        for (int lo = 1, hi = kCircleResolution - 1; lo <= hi; ++lo, --hi) {
            strip.push_back(at(lo, outer));
            if (lo != hi) strip.push_back(at(hi, outer));
        }
    }
    if (!clip) {
        addStripPiece(mesh, 0, strip.size(), color);
        return;
    }
    // Only the runs of the strip's triangles whose bounds reach the box (a
    // pixel beyond it on every side): a triangle elsewhere gives no pixel
    // inside the box, and those kept are the very same triangles in the same
    // order. A bound that is not a number keeps its triangle.
    const float x0 = float(clip->x0) - 1, x1 = float(clip->x1) + 1;
    const float y0 = float(clip->y0) - 1, y1 = float(clip->y1) + 1;
    auto reaches = [&](std::size_t t) {
        const glm::vec2 &a = strip[t], &b = strip[t + 1], &c = strip[t + 2];
        return !(std::max({a.x, b.x, c.x}) < x0 || std::min({a.x, b.x, c.x}) > x1 ||
                 std::max({a.y, b.y, c.y}) < y0 || std::min({a.y, b.y, c.y}) > y1);
    };
    std::size_t t = 0;
    while (t + 2 < strip.size()) {
        if (!reaches(t)) {
            ++t;
            continue;
        }
        std::size_t end = t;
        while (end + 2 < strip.size() && reaches(end))
            ++end;
        // Triangles t to end - 1: vertices t to end + 1.
        addStripPiece(mesh, t, end + 2, color);
        t = end;
    }
}

void TriggerMap::addStripPiece(ofVboMesh& mesh, std::size_t first, std::size_t last,
                               const ofFloatColor& color) {
    std::vector<glm::vec3>& vertices = mesh.getVertices();
    // Repeating the last vertex and the first of the piece makes the
    // joining triangles empty.
    if (!vertices.empty()) {
        addStripVertex(mesh, glm::vec2(vertices.back()), color);
        addStripVertex(mesh, ringStrip[first], color);
    }
    for (std::size_t i = first; i < last; ++i)
        addStripVertex(mesh, ringStrip[i], color);
}

void TriggerMap::addZone(ofVboMesh& mesh, const Zone& zone, const Box* clip) {
    // The four discs, in the order they are laid down: black R + 2, grey R, black r + 2,
    // and the tinted r unless a control is inside. A disc of negative
    // radius is drawn as large as its size.
    struct Disc {
        float radius;
        ofFloatColor color;
    };
    const Disc discs[4] = {{std::fabs(zone.exit + 2), kBlack},
                           {std::fabs(zone.exit), kExitGrey},
                           {std::fabs(zone.entry + 2), kBlack},
                           {zone.inside ? 0.0f : std::fabs(zone.entry), entryColor(zone.color)}};
    float covered = 0;
    float inner[4];
    for (int k = 3; k >= 0; --k) {
        inner[k] = covered;
        covered = std::max(covered, discs[k].radius);
    }
    for (int k = 0; k < 4; ++k)
        if (discs[k].radius > inner[k])
            addRing(mesh, zone.centre, inner[k], discs[k].radius, discs[k].color, clip);
}

bool TriggerMap::zoneBox(const Zone& zone, Box& box) const {
    const double r = std::max({std::fabs(double(zone.exit) + 2), std::fabs(double(zone.exit)),
                               std::fabs(double(zone.entry) + 2), std::fabs(double(zone.entry))});
    return discBox(zone.centre, r, box);
}

bool TriggerMap::discBox(glm::vec2 centre, double r, Box& box) const {
    // A pixel beyond the disc on every side covers what its edge
    // rasterizes to.
    const double x0 = std::floor(double(centre.x) - r) - 1;
    const double x1 = std::ceil(double(centre.x) + r) + 1;
    const double y0 = std::floor(double(centre.y) - r) - 1;
    const double y1 = std::ceil(double(centre.y) + r) + 1;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    box = {int(std::clamp(x0, 0.0, double(width))), int(std::clamp(y0, 0.0, double(height))),
           int(std::clamp(x1, 0.0, double(width))), int(std::clamp(y1, 0.0, double(height)))};
    return true;
}

bool TriggerMap::changedBox(const Zone& before, const Zone& after, std::vector<Box>& boxes) const {
    Box b;
    if (before.centre == after.centre && before.exit == after.exit && before.entry == after.entry &&
        before.color == after.color) {
        // Only whether a control is inside: the tinted disc comes or goes,
        // and with it the inner radius of the rings around it, none beyond
        // the larger of the entry radius and the black edge around it.
        const double r =
            std::max(std::fabs(double(after.entry) + 2), std::fabs(double(after.entry)));
        if (!discBox(after.centre, r, b)) return false;
        boxes.push_back(b);
        return true;
    }
    for (const Zone* zone : {&before, &after}) {
        if (!zoneBox(*zone, b)) return false;
        boxes.push_back(b);
    }
    return true;
}

bool TriggerMap::takeZones(std::vector<Box>* boxes) {
    // A few changed zones are drawn again each in its own box; more, and
    // the whole map costs little more.
    constexpr int kMostChangedZones = 8;
    const float w = float(width), h = float(height);
    next.clear();
    for (const Trigger& t : points) {
        const float exit = t.getRadius() * w;
        next.push_back({glm::vec2(w * t.getPosition().x, h * t.getPosition().y), exit,
                        t.getThreshold() * exit, t.isInside(), t.getColor()});
    }
    const bool same = next == shown;
    if (boxes) {
        boxes->clear();
        bool bounded = next.size() == shown.size();
        int count = 0;
        for (std::size_t i = 0; i < next.size() && bounded; ++i) {
            if (next[i] == shown[i]) continue;
            bounded = ++count <= kMostChangedZones && changedBox(shown[i], next[i], *boxes);
        }
        if (!bounded) boxes->assign(1, Box{0, 0, width, height});
    }
    std::swap(next, shown);
    return !same;
}

void TriggerMap::buildZones() {
    zones.clear();
    for (const Zone& zone : shown)
        addZone(zones, zone);
    meshShowsZones = true;
}

void TriggerMap::drawZones(ofVboMesh& mesh) {
    // The same pixels as a clear to grey 80 at alpha 0 and an opaque grey-80
    // rectangle over the whole buffer, for one fill of it instead of two.
    ofClear(80, 80, 80, 255);
    ofSetCircleResolution(kCircleResolution);
    ofFill();
    if (mesh.getNumVertices() > 0) mesh.draw();
}

void TriggerMap::drawCrossHair() const {
    // With no zone the control stands at its start, the square's corner,
    // where its lines read as a fault of the drawing rather than a cursor.
    if (points.empty()) return;
    const float w = float(width), h = float(height);
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofSetColor(80, 80, 80, 50);
    for (const glm::vec2& control : controls) {
        const glm::vec2 c(w * control.x, h * control.y);
        ofDrawRectangle(c.x, c.y, 20, 2 * h);
        ofDrawRectangle(c.x, c.y, 2 * w, 20);
    }
}

void TriggerMap::redraw() {
    if (!fbo.isAllocated()) return;
    if (fullRedraw) {
        if (takeZones(nullptr) || !meshShowsZones) buildZones();
        // The layer no longer shows the zones.
        layerDrawn = composed = false;
        ofPushStyle();
        fbo.begin();
        drawZones(zones);
        drawCrossHair();
        fbo.end();
        ofPopStyle();
        return;
    }
    const bool changed = takeZones(&changedBoxes) || !layerDrawn;
    const Box whole{0, 0, width, height};
    if (!layerDrawn) changedBoxes.assign(1, whole);
    if (changed) {
        // Each box drawn again from only the zones reaching into it, in
        // their order: the others leave no pixel there. Where boxes overlap
        // the second draws the same pixels again. When the boxes' zones
        // come to more than the map holds, the whole mesh is cheaper.
        bool partial =
            !changedBoxes.empty() &&
            !(changedBoxes.size() == 1 && changedBoxes[0].x0 == 0 && changedBoxes[0].y0 == 0 &&
              changedBoxes[0].x1 == width && changedBoxes[0].y1 == height);
        boxZones.resize(changedBoxes.size());
        std::size_t total = 0;
        for (std::size_t k = 0; k < changedBoxes.size() && partial; ++k) {
            const Box& box = changedBoxes[k];
            boxZones[k].clear();
            if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                Box b;
                if (!zoneBox(shown[i], b) ||
                    (b.x0 < box.x1 && box.x0 < b.x1 && b.y0 < box.y1 && box.y0 < b.y1))
                    boxZones[k].push_back(i);
            }
            total += boxZones[k].size();
            partial = total <= shown.size();
        }
        if (!partial) {
            changedBoxes.assign(1, whole);
            buildZones();
        }
        ofPushStyle();
        zoneLayer.begin();
        if (partial) {
            meshShowsZones = false;
            for (std::size_t k = 0; k < changedBoxes.size(); ++k) {
                const Box& box = changedBoxes[k];
                if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;
                patch.clear();
                for (std::size_t i : boxZones[k])
                    addZone(patch, shown[i], &box);
                // The clear and the mesh reach only the box; inside it every
                // pixel goes through what a whole redraw does to it.
                ofEnableScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
                drawZones(patch);
                ofDisableScissor();
            }
        } else {
            drawZones(zones);
        }
        zoneLayer.end();
        ofPopStyle();
    }
    layerDrawn = true;
    if (!changed && composed && controls == composedControls) return;
    // Outside the last cross-hair and the zones' changed boxes the map's
    // buffer holds the layer as it stands: only those pixels are taken from
    // the layer again, and the cross-hair drawn whole over them, each of its
    // pixels now the layer's. A whole copy is a fifth of a frame's budget
    // on the software renderer; the two bands of a control are a twentieth
    // of it.
    restore.clear();
    if (!composed || !crossHairBands(composedControls, composedCrossHair, restore))
        restore.assign(1, whole);
    else if (changed)
        restore.insert(restore.end(), changedBoxes.begin(), changedBoxes.end());
    for (const Box& b : restore)
        if (b.x1 > b.x0 && b.y1 > b.y0)
            fbo.copyRegion(zoneLayer, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, false);
    ofPushStyle();
    fbo.begin();
    drawCrossHair();
    fbo.end();
    ofPopStyle();
    composedControls = controls;
    composedCrossHair = !points.empty();
    composed = true;
}

bool TriggerMap::crossHairBands(const std::vector<glm::vec2>& list, bool drawn,
                                std::vector<Box>& bands) const {
    if (!drawn) return true;
    const double w = double(width), h = double(height);
    for (const glm::vec2& control : list) {
        // The cross-hair's rectangles are 20 wide about the control; a pixel
        // more on each side covers what their edges rasterize to.
        const double x = w * double(control.x), y = h * double(control.y);
        const double x0 = std::floor(x - 10) - 1, x1 = std::ceil(x + 10) + 1;
        const double y0 = std::floor(y - 10) - 1, y1 = std::ceil(y + 10) + 1;
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
            return false;
        bands.push_back({int(std::clamp(x0, 0.0, w)), 0, int(std::clamp(x1, 0.0, w)), height});
        bands.push_back({0, int(std::clamp(y0, 0.0, h)), width, int(std::clamp(y1, 0.0, h))});
    }
    return true;
}

void TriggerMap::draw(int x, int y, int w, int h, ofTrueTypeFont& font) {
    ofPushStyle();
    ofSetColor(255);
    fbo.draw(float(x), float(y), float(w), float(h));
    ofSetColor(0);
    if (fullRedraw) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 p = points[i].getPosition();
            ofDrawBitmapString(ofToString(int(i)), float(x) + float(w) * p.x,
                               float(y) + float(h) * p.y);
        }
    } else {
        drawLabels(x, y, w, h);
    }
    if (selectionLabelShown()) drawSelectedLabel(x, y, w, h, font, 200);
    ofPopStyle();
}

void TriggerMap::drawLabels(int x, int y, int w, int h) {
    // The same glyphs as one ofDrawBitmapString per trigger, in index order
    // in one call: a call each was most of a grid frame's time on the
    // software renderer. They are laid out again only when a trigger or the
    // rectangle moved.
    const std::array<int, 4> rect{x, y, w, h};
    bool same = labelsLaid && rect == labelRect && labelPositions.size() == points.size();
    for (std::size_t i = 0; i < points.size() && same; ++i)
        same = points[i].getPosition() == labelPositions[i];
    if (!same) {
        labels.clear();
        labelPositions.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec2 p = points[i].getPosition();
            labels.add(ofToString(int(i)), float(x) + float(w) * p.x, float(y) + float(h) * p.y);
            labelPositions.push_back(p);
        }
        labelRect = rect;
        labelsLaid = true;
    }
    labels.draw();
}
