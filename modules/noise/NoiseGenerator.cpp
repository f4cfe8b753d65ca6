#include "NoiseGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "PageDataRead.h"
#include "PageTheme.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {

using pagedata::readFloat;

// The six numbers of the page data: JSON key, slider name.
struct NumberKey {
    const char* key;
    const char* slider;
    float NoisePageData::*field;
};
constexpr std::array<NumberKey, 6> kNumbers = {{
    {"center x", "center x", &NoisePageData::centerX},
    {"center y", "center y", &NoisePageData::centerY},
    {"radius x", "radius x", &NoisePageData::radiusX},
    {"radius y", "radius y", &NoisePageData::radiusY},
    {"xSpeed", "x speed", &NoisePageData::xSpeed},
    {"ySpeed", "y speed", &NoisePageData::ySpeed},
}};

// A float as the shortest decimal that reads back to it: a slider's 0.3
// is written 0.3 rather than the 0.30000001192092896 that the float holds.
ofJson floatJson(float value) {
    std::array<char, 32> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    double shortest = value;
    if (error == std::errc()) std::from_chars(text.data(), end, shortest);
    return shortest;
}

const std::string xAddress = formatGlobalAddress(ControlAddress::control("x"));
const std::string yAddress = formatGlobalAddress(ControlAddress::control("y"));

// One coordinate: the noise value mapped onto centre - radius .. centre +
// radius without clamping, then held to the unit square. In double, so
// that no loaded centre and radius can overflow into an infinity.
float wander(double phase, float center, float radius) {
    const double n = ofNoise(phase);
    const double low = double(center) - double(radius);
    const double high = double(center) + double(radius);
    return float(std::clamp(low + n * (high - low), 0.0, 1.0));
}

constexpr float kDotDiameter = 15;
// How far the dot's pixels reach from its centre, with a pixel to spare.
constexpr float kDotReach = kDotDiameter / 2 + 2;
// How far the cross's pixels reach from the box's centre: its arms of 20,
// half its line width of 8, and a pixel to spare.
constexpr float kCrossReach = 20 + 8 / 2 + 2;

}  // namespace

bool readNoisePageData(const ofJson& json, NoisePageData& out) {
    if (!json.is_object()) return false;
    NoisePageData data;
    auto active = json.find("active");
    if (active == json.end() || !active->is_boolean()) return false;
    data.active = active->get<bool>();
    for (const NumberKey& number : kNumbers)
        if (!readFloat(json, number.key, data.*number.field)) return false;
    if (!Page::midiLoadable(json)) return false;
    out = data;
    return true;
}

ofJson noisePageDataJson(const NoisePageData& data) {
    ofJson json = {{"active", data.active}};
    for (const NumberKey& number : kNumbers)
        json[number.key] = floatJson(data.*number.field);
    return json;
}

NoiseGenerator::NoiseGenerator() {
    sendsValues = false;
    sendsMultiValues = true;
    sendsStrings = false;
    address.clear();
    // A whole number: the page's own phase, 1000 apart for y so that the
    // two coordinates do not follow each other.
    phaseX = std::trunc(ofRandom(10000.0f));
    phaseY = phaseX + 1000;
}

void NoiseGenerator::setup(const std::string& name, int mapWidth, int mapHeight, int width,
                           ofTrueTypeFont pageFont, int /*queueBound*/) {
    canvasWidth = mapWidth;
    canvasHeight = mapHeight;
    panelWidth = width;
    square = fitSquare(ofGetWidth() - panelWidth, ofGetHeight());
    setupGui(name);
    font = std::move(pageFont);
    canvas.allocate(canvasWidth, canvasHeight, GL_RGBA, 0);
    canvas.begin();
    ofClear(255, 255, 255, 0);
    canvas.end();
}

void NoiseGenerator::setupGui(const std::string& name) {
    auto theme = PageTheme::shared();
    panel = std::make_unique<PagePanel>();
    panel->addHeader(name, false);
    // Named as the set files' mappings know them ("slider/x speed").
    panel->addToggle("Active", false)->setName("active");
    panel->addSlider("Speed x", 0, 10, 1)->setName("x speed");
    panel->addSlider("Speed y", 0, 10, 1)->setName("y speed");
    panel->addSlider("Center x", 0, 1, centerX)->setName("center x");
    panel->addSlider("Center y", 0, 1, centerY)->setName("center y");
    panel->addSlider("Radius x", 0, 1, radiusX)->setName("radius x");
    panel->addSlider("Radius y", 0, 1, radiusY)->setName("radius y");
    panel->addToggle("MIDI learn", false)->setName("Learn");
    panel->addButton("Clear MIDI mappings")->setName("Clear mappings");
    addMappingItems(*panel);
    panel->onButtonEvent(this, &NoiseGenerator::onButtonEvent);
    panel->onToggleEvent(this, &NoiseGenerator::onToggleEvent);
    panel->onSliderEvent(this, &NoiseGenerator::onSliderEvent);
    finishMainPanel(theme);
    panel->update();

    // Never shown (see makeSortPanel).
    sortPanel = makeSortPanel(theme, square);
}

void NoiseGenerator::advancePhases() {
    const std::uint64_t now = ofGetElapsedTimeMicros();
    const std::optional<std::uint64_t> last = std::exchange(phaseClock, now);
    // A clock set back advances nothing.
    if (!last || now <= *last) return;
    const double seconds = double(now - *last) / 1e6;
    auto advance = [seconds](double phase, float speed) {
        // fmod is exact: the phase keeps its place on the path whatever the
        // speed.
        const double next =
            std::fmod(phase + double(speed) * phasePerSecond * seconds, ofNoisePeriod);
        return next < 0 ? next + ofNoisePeriod : next;
    };
    phaseX = advance(phaseX, xSpeed);
    phaseY = advance(phaseY, ySpeed);
}

void NoiseGenerator::update() {
    if (active) {
        advancePhases();
        const float x = wander(phaseX, centerX, radiusX);
        const float y = wander(phaseY, centerY, radiusY);
        position = {x, y};
        multiValueQueue.clear();
        multiValueQueue.push_back({xAddress, x});
        multiValueQueue.push_back({yAddress, y});
    } else {
        phaseClock.reset();
    }
    panel->setVisible(shown);
    panel->setEnabled(shown);
    panel->update();
    // Off screen the canvas waits: the next update on screen paints again
    // what changed since it was drawn.
    if (isOnScreen() || fullRedraw) redrawCanvas();
}

void NoiseGenerator::redrawCanvas() {
    const glm::vec4 box(centerX, centerY, radiusX, radiusY);
    const bool sameBox = canvasDrawn && box == drawnBox;
    // The picture would be the one the canvas holds.
    if (sameBox && position == drawnPosition) return;
    const float w = float(canvasWidth), h = float(canvasHeight);
    // A box's rectangle on the canvas, as drawn, and its edges in order.
    auto rectOf = [&](const glm::vec4& b) {
        const float cx = w * b.x, cy = h * b.y;
        return ofRectangle(cx - w * b.z, cy - h * b.w, 2 * w * b.z, 2 * h * b.w);
    };
    struct Edges {
        float x0, y0, x1, y1;
    };
    auto edgesOf = [](const ofRectangle& r) {
        return Edges{std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height),
                     std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height)};
    };
    const ofRectangle boxRect = rectOf(box);
    const Edges boxEdges = edgesOf(boxRect);
    const float cx = w * centerX, cy = h * centerY;

    // The whole pixels that may change, as rectangles; none: the whole canvas.
    std::array<Edges, 8> areas;
    std::size_t count = 0;
    auto around = [&](float x0, float y0, float x1, float y1, float reach) {
        areas[count++] = {std::floor(x0 - reach), std::floor(y0 - reach), std::ceil(x1 + reach),
                          std::ceil(y1 + reach)};
    };
    const glm::vec2 dot(w * position.x, h * position.y);
    const glm::vec2 drawnDot(w * drawnPosition.x, h * drawnPosition.y);
    if (sameBox) {
        // Only the dot moved: the pixels around its old and its new place.
        around(std::min(drawnDot.x, dot.x), std::min(drawnDot.y, dot.y),
               std::max(drawnDot.x, dot.x), std::max(drawnDot.y, dot.y), kDotReach);
    } else if (canvasDrawn && !fullRedraw) {
        // The box moved: a pixel far from both boxes' edges lies inside both
        // or outside both, so only strips along the edges, the crosses and
        // the dots change.
        const Edges was = edgesOf(rectOf(drawnBox));
        const float top = std::min(was.y0, boxEdges.y0), bottom = std::max(was.y1, boxEdges.y1);
        const float left = std::min(was.x0, boxEdges.x0), right = std::max(was.x1, boxEdges.x1);
        around(std::min(was.x0, boxEdges.x0), top, std::max(was.x0, boxEdges.x0), bottom, 1);
        around(std::min(was.x1, boxEdges.x1), top, std::max(was.x1, boxEdges.x1), bottom, 1);
        around(left, std::min(was.y0, boxEdges.y0), right, std::max(was.y0, boxEdges.y0), 1);
        around(left, std::min(was.y1, boxEdges.y1), right, std::max(was.y1, boxEdges.y1), 1);
        around(w * drawnBox.x, h * drawnBox.y, w * drawnBox.x, h * drawnBox.y, kCrossReach);
        around(cx, cy, cx, cy, kCrossReach);
        around(drawnDot.x, drawnDot.y, drawnDot.x, drawnDot.y, kDotReach);
        around(dot.x, dot.y, dot.x, dot.y, kDotReach);
        // Past half the canvas one clear costs less than the strips.
        double area = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Edges& a = areas[i];
            if (!std::isfinite(a.x0) || !std::isfinite(a.y0) || !std::isfinite(a.x1) ||
                !std::isfinite(a.y1)) {
                area = double(w) * double(h);
                break;
            }
            area += double(std::clamp(a.x1, 0.0f, w) - std::clamp(a.x0, 0.0f, w)) *
                    double(std::clamp(a.y1, 0.0f, h) - std::clamp(a.y0, 0.0f, h));
        }
        if (area > 0.5 * double(w) * double(h)) count = 0;
    }

    // Up to nineteen shapes: one draw call each cost the software renderer
    // more than their pixels, so they go in one batch, which gives the same
    // pixels.
    const bool batched = canvasDrawing == CanvasDrawing::batched;
    canvasBatch.clear();
    auto rectangle = [&](float x, float y, float rw, float rh) {
        if (batched)
            canvasBatch.addRectangle(x, y, rw, rh);
        else
            ofDrawRectangle(x, y, rw, rh);
    };
    auto line = [&](float x1, float y1, float x2, float y2) {
        if (batched)
            canvasBatch.addLine(x1, y1, x2, y2);
        else
            ofDrawLine(x1, y1, x2, y2);
    };
    canvas.begin();
    ofPushStyle();
    ofFill();
    if (count == 0) {
        // Black over the whole canvas, as a clear.
        ofClear(0, 0, 0, 255);
        ofSetColor(255);
        rectangle(boxRect.x, boxRect.y, boxRect.width, boxRect.height);
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The pixels of the area painted as the whole picture paints them.
        // The cross and the dot are drawn whole below; over themselves
        // they change nothing.
        const Edges& a = areas[i];
        ofSetColor(0);
        rectangle(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
        const float bx0 = std::max(a.x0, boxEdges.x0), bx1 = std::min(a.x1, boxEdges.x1);
        const float by0 = std::max(a.y0, boxEdges.y0), by1 = std::min(a.y1, boxEdges.y1);
        ofSetColor(255);
        if (bx1 > bx0 && by1 > by0) rectangle(bx0, by0, bx1 - bx0, by1 - by0);
    }
    ofSetColor(120);
    ofSetLineWidth(8);
    line(cx - 20, cy, cx + 20, cy);
    line(cx, cy - 20, cx, cy + 20);
    // Off the canvas while the position is still (-1, -1).
    ofSetColor(255, 100, 100);
    if (batched) {
        canvasBatch.addCircle(dot.x, dot.y, kDotDiameter / 2);
        canvasBatch.draw();
    } else {
        ofDrawCircle(dot.x, dot.y, kDotDiameter / 2);
    }
    ofPopStyle();
    canvas.end();
    canvasDrawn = true;
    drawnBox = box;
    drawnPosition = position;
}

void NoiseGenerator::draw() {
    ofPushStyle();
    ofFill();
    ofSetColor(255);
    canvas.draw(float(int(square.x)), float(int(square.y)), float(int(square.width)),
                float(int(square.height)));
    ofSetColor(50);
    ofDrawRectangle(square.x + square.width, 0, float(panelWidth), square.height);
    ofPopStyle();
    panel->draw();
}

void NoiseGenerator::drawThumbnail(int x, int y, int w, int h, int margin) {
    ofPushStyle();
    ofFill();
    ofSetColor(0, 100);
    ofDrawRectangle(float(x), float(y), float(w), float(h));
    ofSetColor(255);
    canvas.draw(float(x + margin / 2), float(y + margin / 2), float(w - margin), float(h - margin));
    ofPopStyle();
}

float* NoiseGenerator::sliderField(const std::string& name) {
    if (name == "x speed") return &xSpeed;
    if (name == "y speed") return &ySpeed;
    if (name == "center x") return &centerX;
    if (name == "center y") return &centerY;
    if (name == "radius x") return &radiusX;
    if (name == "radius y") return &radiusY;
    return nullptr;
}

void NoiseGenerator::onButtonEvent(ofxDatGuiButtonEvent e) {
    if (e.target->getName() == "Clear mappings") clearMidiMappings();
}

void NoiseGenerator::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (takeMappingToggle(e)) return;
    const std::string& name = e.target->getName();
    if (name == "Learn") {
        controlLearn = e.checked;
    } else if (name == "active") {
        if (controlLearn) {
            selectedControl = formatControlKey(ControlKey::toggle("active"));
            e.target->setChecked(false, false);
        } else {
            active = e.checked;
        }
    }
}

void NoiseGenerator::onSliderEvent(ofxDatGuiSliderEvent e) {
    if (takeMappingSlider(e)) return;
    const std::string& name = e.target->getName();
    float* field = sliderField(name);
    if (!field) return;
    if (controlLearn) {
        selectedControl = formatControlKey(ControlKey::slider(name));
        return;
    }
    *field = float(e.value);
}

void NoiseGenerator::applyMidiMapping(const std::string& /*port*/, int channel, int control,
                                      float value) {
    // NaN fails the comparisons and is refused with the rest.
    if (channel < 0 || channel > 16 || control < 0 || control > 127 ||
        !(value >= 0.0f && value <= 1.0f))
        return;
    const std::string key = sourceKey(channel, control);
    forMappedControls(key, [&](const ControlKey& mapped) {
        const std::string& name = mapped.name;
        if (mapped.kind == ControlKey::Kind::toggle && name == "active") {
            active = value >= 0.75f;
            if (ofxDatGuiToggle* toggle = panel->getToggle(name)) toggle->setChecked(active, false);
        } else if (mapped.kind == ControlKey::Kind::slider && sliderField(name)) {
            double target = value;
            if (name == "center y")
                target = 1.0 - double(value);
            else if (name == "x speed" || name == "y speed")
                target = double(value) * 10.0;
            if (ofxDatGuiSlider* slider = panel->getSlider(name)) slider->setValue(target, true);
        }
    });
}

std::optional<float> NoiseGenerator::mappedControlValue(const ControlKey& control) const {
    std::optional<float> value = Page::mappedControlValue(control);
    if (!value || control.kind != ControlKey::Kind::slider) return value;
    if (control.name == "center y") return 1.0f - *value;
    if (control.name == "x speed" || control.name == "y speed") return *value / 10.0f;
    return value;
}

void NoiseGenerator::setControl(const std::string& text, float value) {
    const std::optional<ControlAddress> address = parseControlAddress(text);
    if (!address) return;
    if (address->kind == ControlAddress::Kind::active) {
        active = value == 1.0f;
        if (ofxDatGuiToggle* toggle = panel->getToggle("active")) toggle->setChecked(active, false);
        return;
    }
    // Not a number would be sent on in every frame.
    if (address->kind != ControlAddress::Kind::control || std::isnan(value)) return;
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (address->name == "x") centerX = v;
    if (address->name == "y") centerY = v;
}

void NoiseGenerator::listControls(std::vector<ControlState>& out) const {
    out.push_back({ControlAddress::active(), active ? 1.0f : 0.0f, 0, 1, false,
                   "on at 1, off at any other value"});
    out.push_back({ControlAddress::control("x"), centerX, 0, 1, false, "the centre's x"});
    out.push_back({ControlAddress::control("y"), centerY, 0, 1, false, "the centre's y"});
}

ofJson NoiseGenerator::saveJson() {
    NoisePageData data;
    data.active = active;
    data.centerX = centerX;
    data.centerY = centerY;
    data.radiusX = radiusX;
    data.radiusY = radiusY;
    data.xSpeed = xSpeed;
    data.ySpeed = ySpeed;
    ofJson json = noisePageDataJson(data);
    saveMidi(json);
    return json;
}

bool NoiseGenerator::loadJson(const ofJson& json) {
    NoisePageData data;
    if (!readNoisePageData(json, data)) return false;
    // A page is loaded right after it is made: no mapped label to restore.
    midiMappings.clear();
    loadMidi(json);
    centerX = data.centerX;
    centerY = data.centerY;
    radiusX = data.radiusX;
    radiusY = data.radiusY;
    xSpeed = data.xSpeed;
    ySpeed = data.ySpeed;
    for (const NumberKey& number : kNumbers)
        if (ofxDatGuiSlider* slider = panel->getSlider(number.slider))
            slider->setValue(data.*number.field, false);
    active = data.active;
    if (ofxDatGuiToggle* toggle = panel->getToggle("active")) toggle->setChecked(active, false);
    return true;
}
