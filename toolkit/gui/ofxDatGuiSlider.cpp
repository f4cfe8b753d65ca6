/*
 * Holds a double value inside min_..max_ that is always rounded to precision_ decimals before it
 * is clamped, and maps it to and from a track in the row's input area. A press on the track starts
 * a drag. The press and each drag move turn the pointer's x into a share of the track width and
 * pass it through setValue, which reports only changed values. Drawing fills the track by
 * getScale() and prints the value in a box to its right.
 */
#include "ofxDatGuiSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ofGraphics.h"

ofxDatGuiSlider::ofxDatGuiSlider(const std::string& label, double min, double max, double value)
    : ofxDatGuiComponent(ofxDatGuiType::SLIDER, label),
      min_(std::isnan(min) ? 0 : min),
      max_(std::isnan(max) ? 0 : max) {
    // NaN ends are already 0 here, so after the swap min_ <= max_ holds for every later clamp.
    if (min_ > max_) std::swap(min_, max_);
    // precision_ already holds its default of 2, so the starting value is rounded to two decimals.
    value_ = std::isnan(value) ? min_ : std::clamp(rounded(value), min_, max_);
}

double ofxDatGuiSlider::getScale() const {
    // Range 0..10 with value 2.5 gives 0.25.
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

double ofxDatGuiSlider::rounded(double value) const {
    double factor = std::pow(10.0, precision_);
    // With precision 2, 3.14159 becomes round(314.159) / 100 = 3.14.
    double r = std::round(value * factor) / factor;
    // Values too large to scale keep their own digits.
    return std::isfinite(r) ? r : value;
}

void ofxDatGuiSlider::setValue(double value, bool dispatchEvent) {
    if (std::isnan(value)) return;
    // Clamping after rounding keeps the range ends exact even when they are not multiples of the
    // precision.
    double v = std::clamp(rounded(value), min_, max_);
    if (v == value_) return;
    value_ = v;
    if (dispatchEvent) report(ofxDatGuiSliderEvent{this, value_, getScale()});
}

void ofxDatGuiSlider::setPrecision(int precision) {
    precision_ = std::clamp(precision, 0, 10);
    // No event is sent for this change.
    value_ = std::clamp(rounded(value_), min_, max_);
}

ofRectangle ofxDatGuiSlider::getTrackBounds() const {
    // The input area right of the label column: the track, then a box
    // showing the value, a quarter of the area wide.
    int pad = getTheme().layout.padding;
    int left = labelColumnRight();
    int area = std::max(0, x_ + width_ - pad - left);
    int valueBox = area / 4;
    // With an area of 160 and padding 2, the value box is 40 and the track is 118.
    int trackWidth = std::max(0, area - valueBox - pad);
    return ofRectangle(float(left), float(y_ + pad), float(trackWidth),
                       float(std::max(0, rowHeight() - 2 * pad)));
}

void ofxDatGuiSlider::setFromPointer(int x) {
    ofRectangle track = getTrackBounds();
    if (track.width <= 0) return;
    // A pointer left of the track gives 0 and one right of it gives 1, so a drag past either end
    // pins the value to min or max.
    double share = std::clamp((x - track.x) / track.width, 0.0f, 1.0f);
    setValue(min_ + share * (max_ - min_), true);
}

void ofxDatGuiSlider::onMousePress(int x, int y) {
    if (getTrackBounds().inside(float(x), float(y))) {
        dragging_ = true;
        setFromPointer(x);
    }
}

void ofxDatGuiSlider::onMouseDrag(int x, int /*y*/) {
    if (dragging_) setFromPointer(x);
}

void ofxDatGuiSlider::onMouseRelease(int /*x*/, int /*y*/, bool /*inside*/) {
    dragging_ = false;
}

void ofxDatGuiSlider::draw() const {
    ofxDatGuiComponent::draw();
    const auto& c = getTheme().color;
    ofRectangle track = getTrackBounds();
    ofSetColor(withOpacity(c.inputAreaBackground));
    ofDrawRectangle(track);
    ofSetColor(c.sliderFill);
    ofDrawRectangle(track.x, track.y, float(track.width * getScale()), track.height);

    int pad = getTheme().layout.padding;
    float boxX = track.getRight() + pad;
    float boxW = x_ + width_ - pad - boxX;
    ofSetColor(withOpacity(c.inputAreaBackground));
    ofDrawRectangle(boxX, track.y, boxW, track.height);
    char text[64];
    // snprintf cuts the text to the buffer instead of writing past it.
    std::snprintf(text, sizeof text, "%.*f", precision_, value_);
    drawText(text, boxX + pad * 2, y_, c.sliderText);
}
