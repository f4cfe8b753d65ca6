/*
 * Keeps a node's box as a normalised position with a pixel size, draws it either directly or into
 * a shape batch with the same geometry, and hit-tests window points against it. Both draw
 * functions also move the output port rectangles beside the box, so hitTest and getOutputRect see
 * the ports where the latest drawing placed them. setName sizes the box's width from the text as
 * measured by the node's font.
 */
#include "VRKNode.h"

#include "ofAppRunner.h"
#include "ofGraphics.h"

namespace {

// The comparisons are strict: with a left edge at 100, x = 100 misses.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    return x > r.getLeft() && x < r.getRight() && y > r.getTop() && y < r.getBottom();
}

}  // namespace

VRKNode::VRKNode() {
    setName("VRKNode", false);
}

void VRKNode::setup(float x, float y, float height, int inputs, int outputs,
                    const ofTrueTypeFont& nodeFont, const ofColor& fill) {
    setName("VRKNode", false);
    box.height = height;
    box.width = 50;
    portSize = 10;
    color = ofColor(80, 80, 80, 255);
    isInputEndpoint = isOutputEndpoint = false;
    selectedOutput = -1;
    box.setPosition(x, y);
    nInputs = inputs;
    nOutputs = outputs;
    // A negative count gives no ports. Each port starts portSize wide and as tall as the box; draw
    // gives it its real place.
    outputRects.assign(std::size_t(std::max(outputs, 0)),
                       ofRectangle(0, 0, float(portSize), height));
    color = fill;
    font = nodeFont;
}

void VRKNode::setName(const std::string& newName, bool withId) {
    name = newName;
    if (withId) name += "/" + std::to_string(id);
    // The label's "/" prefix of modules is not measured.
    ofRectangle measured = font.getStringBoundingBox(name, 0, 0);
    // The width is measured with the font the node holds at the time of the call. For example, a
    // measured width of 40 px gives 40 × 1.2 + 5 = 53; the height is left as it is.
    box.width = float(double(measured.width) * 1.2 + 5.0);
}

void VRKNode::setInputEndpoint(bool flag) {
    isInputEndpoint = flag;
    nInputs = 0;
    nOutputs = 1;
    // An input endpoint has no inputs and one output port, as tall as the box.
    outputRects.assign(1, ofRectangle(0, 0, float(portSize), box.height));
}

void VRKNode::setOutputEndpoint(bool flag) {
    isOutputEndpoint = flag;
    nInputs = 1;
    nOutputs = 0;
    outputRects.clear();
}

ofRectangle VRKNode::pixelBox() const {
    // x and y are fractions of the window, while the width and height are already in pixels: x =
    // 0.5 in a 900-wide window gives 450.
    return ofRectangle(box.x * float(ofGetWidth()), box.y * float(ofGetHeight()), box.width,
                       box.height);
}

ofRectangle VRKNode::getInputArea() const {
    ofRectangle r = pixelBox();
    r.width = 30;
    return r;
}

ofColor VRKNode::fillColor() const {
    if (!offline) return color;
    // Offline and opening keeps the node's colour at alpha 160; offline alone is a fixed grey at
    // alpha 120.
    if (opening) return ofColor(color, 160);
    return ofColor(128, 128, 128, 120);
}

void VRKNode::draw() {
    ofRectangle r = pixelBox();
    ofPushStyle();
    ofFill();
    ofSetColor(fillColor());
    ofDrawRectangle(r);
    // Module labels gain a "/" that setName's measured width does not include.
    std::string label = (isInputEndpoint || isOutputEndpoint) ? name : "/" + name;
    ofSetColor(offline ? 215 : 255);
    // The text starts 8% into the box, with its baseline at the centre plus 0.375 line heights.
    font.drawString(label, r.x + 0.08f * r.width,
                    r.y + (r.height + 0.75f * font.getLineHeight()) * 0.5f);
    for (int i = 0; i < nOutputs && i < int(outputRects.size()); ++i) {
        ofRectangle& port = outputRects[std::size_t(i)];
        // Every port is placed at the same spot, the box's right edge at its full height, so
        // several ports overlap.
        port.setPosition(r.x + r.width, r.y);
        port.setSize(float(portSize), r.height);
        ofSetColor(i == selectedOutput ? 180 : 150);
        ofDrawRectangle(port);
    }
    if (nInputs > 0) {
        ofSetColor(150);
        ofDrawCircle(r.x, r.y + 0.5f * r.height, 0.1f * r.height);
    }
    ofPopStyle();
}

void VRKNode::draw(ofShapeBatch& batch) {
    ofRectangle r = pixelBox();
    ofPushStyle();
    ofFill();
    ofSetColor(fillColor());
    batch.addRectangle(r);
    std::string label = (isInputEndpoint || isOutputEndpoint) ? name : "/" + name;
    ofSetColor(offline ? 215 : 255);
    batch.addString(font, label, r.x + 0.08f * r.width,
                    r.y + (r.height + 0.75f * font.getLineHeight()) * 0.5f);
    for (int i = 0; i < nOutputs && i < int(outputRects.size()); ++i) {
        ofRectangle& port = outputRects[std::size_t(i)];
        port.setPosition(r.x + r.width, r.y);
        port.setSize(float(portSize), r.height);
        ofSetColor(i == selectedOutput ? 180 : 150);
        batch.addRectangle(port);
    }
    if (nInputs > 0) {
        ofSetColor(150);
        batch.addCircle(r.x, r.y + 0.5f * r.height, 0.1f * r.height);
    }
    ofPopStyle();
}

int VRKNode::hitTest(int x, int y, bool select) {
    // Each call clears the selection: a miss, or a hit on the box, deselects the port; only a port
    // hit with select set stores one.
    selectedOutput = -1;
    ofRectangle r = pixelBox();
    // The margin widens the box leftwards only, taking in the input circle: with a height of 30
    // the margin is 3, and a box spanning 100–150 becomes 97–150.
    float margin = 0.1f * r.height;
    r.x -= margin;
    r.width += margin;
    if (strictlyInside(r, float(x), float(y))) return 0;
    // The ports sit where the latest draw put them; before any draw they are at (0,0).
    for (std::size_t i = 0; i < outputRects.size(); ++i) {
        if (strictlyInside(outputRects[i], float(x), float(y))) {
            if (select) selectedOutput = int(i);
            return 1;
        }
    }
    return -1;
}
