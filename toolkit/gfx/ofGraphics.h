#pragma once
// Immediate drawing into the current target (the window, or the frame buffer
// between its begin and end) with a style stack. Coordinates are pixels with
// the origin at the top left. Main thread, with a GL context current.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "ofColor.h"
#include "ofRectangle.h"

class ofPixels;

enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };

struct ofStyle {
    ofColor color = ofColor(255);
    bool fill = true;
    float lineWidth = 1;
    int circleResolution = 20;
    ofRectMode rectMode = OF_RECTMODE_CORNER;
};

void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetColor(int grey);
void ofSetColor(int red, int green, int blue, int alpha = 255);
void ofFill();
void ofNoFill();
void ofSetLineWidth(float width);
void ofSetCircleResolution(int resolution);
void ofSetRectMode(ofRectMode mode);
const ofStyle& ofGetStyle();
void ofPushStyle();
void ofPopStyle();

// Clears colour and depth of the current target.
void ofClear(int red, int green, int blue, int alpha = 255);
void ofClear(const ofColor& color);
void ofBackground(int grey);
void ofBackground(const ofColor& color);
// The window's pixels as drawn so far (its back buffer), RGBA, the top row
// first as in a frame buffer read back; for tests of what the window shows.
void ofReadWindowPixels(ofPixels& out);

void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& r);
void ofDrawCircle(float x, float y, float radius);
void ofDrawEllipse(float x, float y, float width, float height);
void ofDrawLine(float x1, float y1, float x2, float y2);
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

// Text in the built-in monospaced bitmap font, y being the baseline.
void ofDrawBitmapString(const std::string& text, float x, float y);

// Many texts in the bitmap font drawn in one call, as ofDrawBitmapString
// draws each. Keep one to reuse its storage.
class ofBitmapStringBatch {
  public:
    void clear();
    void add(const std::string& text, float x, float y);
    void draw() const;

  private:
    std::vector<glm::vec3> triangles_;
    std::vector<glm::vec2> texCoords_;
};

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofScale(float x, float y, float z = 1);

void ofEnableDepthTest();
void ofDisableDepthTest();
// While off, drawing under the depth test leaves the depth buffer as it is.
void ofSetDepthWrite(bool write);
// Drawing (clears included) reaches only the pixels of the rectangle, in the
// current target's pixel coordinates (origin at the top left), until
// ofDisableScissor.
void ofEnableScissor(int x, int y, int w, int h);
void ofDisableScissor();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
