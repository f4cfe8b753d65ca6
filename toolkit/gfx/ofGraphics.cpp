/*
 * Implements the immediate drawing calls on the one shared Renderer. The style and matrix setters
 * only change that renderer's fields, which later draws read. Each shape becomes a list of corner
 * points, drawn either as a filled triangle fan or as an outline of thick-line triangles handed to
 * drawTriangles. Text goes through one bitmap font loaded on first use. The state toggles touch
 * the renderer before calling GL so that its GL setup has run, and the window read-back turns GL's
 * bottom-up rows into top-down ones.
 */
#include "ofGraphics.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofGLRenderer.h"
#include "ofPixels.h"
#include "ofTrueTypeFont.h"

using ofgl::Renderer;

namespace {

// Every call goes through this, so whichever call comes first builds the renderer and its GL
// objects.
Renderer& r() {
    return Renderer::get();
}

// The outline of a closed polygon, as thick lines.
void drawOutline(const std::vector<glm::vec2>& corners) {
    std::vector<glm::vec3> tris;
    // Each corner joins the next, and the modulo closes the loop: with 4 corners, i = 3 pairs
    // corner 3 with corner 0.
    for (std::size_t i = 0; i < corners.size(); ++i)
        r().appendLine(tris, corners[i], corners[(i + 1) % corners.size()], r().style.lineWidth);
    r().drawTriangles(tris, GL_TRIANGLES);
}

void drawPolygon(const std::vector<glm::vec2>& corners) {
    if (r().style.fill) {
        std::vector<glm::vec3> fan;
        fan.reserve(corners.size());
        for (auto& c : corners)
            fan.emplace_back(c, 0);
        // A fan from corner 0 fills a convex polygon, and each shape this file passes in
        // (rectangle, triangle, ellipse) is convex.
        r().drawTriangles(fan, GL_TRIANGLE_FAN);
    } else {
        drawOutline(corners);
    }
}

std::vector<glm::vec2> ellipsePoints(float cx, float cy, float rx, float ry) {
    return r().ellipsePoints(cx, cy, rx, ry);
}

ofTrueTypeFont& bitmapFont() {
    // A function-local static, so it is built once on the first call; the font next to the
    // executable is preferred over the system path.
    static std::unique_ptr<ofTrueTypeFont> font = [] {
        auto f = std::make_unique<ofTrueTypeFont>();
        std::filesystem::path path = ofGetExecutableFolder() / "data/fonts/DejaVuSansMono.ttf";
        if (!std::filesystem::exists(path))
            path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        f->load(path.string(), 8, false, true);
        return f;
    }();
    return *font;
}

}  // namespace

void ofSetColor(const ofColor& color) {
    r().style.color = color;
}
void ofSetColor(const ofColor& color, int alpha) {
    r().style.color = ofColor(color, alpha);
}
void ofSetColor(int grey) {
    r().style.color = ofColor(grey);
}
void ofSetColor(int red, int green, int blue, int alpha) {
    r().style.color = ofColor(red, green, blue, alpha);
}
void ofFill() {
    r().style.fill = true;
}
void ofNoFill() {
    r().style.fill = false;
}
void ofSetLineWidth(float width) {
    r().style.lineWidth = width;
}
void ofSetCircleResolution(int resolution) {
    r().style.circleResolution = resolution;
}
void ofSetRectMode(ofRectMode mode) {
    r().style.rectMode = mode;
}
const ofStyle& ofGetStyle() {
    return r().style;
}
void ofPushStyle() {
    r().styleStack.push_back(r().style);
}
void ofPopStyle() {
    // Popping an empty stack does nothing and keeps the current style, so an extra pop leaves
    // drawing unchanged.
    if (r().styleStack.empty()) return;
    r().style = r().styleStack.back();
    r().styleStack.pop_back();
}

void ofClear(int red, int green, int blue, int alpha) {
    r();  // the renderer sets the GL state up on first use
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
void ofClear(const ofColor& c) {
    ofClear(c.r, c.g, c.b, c.a);
}
void ofReadWindowPixels(ofPixels& out) {
    const int w = ofGetWidth(), h = ofGetHeight();
    out.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    GLint read = 0, buffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // The read binding and read buffer are saved so that a caller's frame buffer reads still work
    // after this call.
    glGetIntegerv(GL_READ_BUFFER, &buffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Alignment 1 packs rows at exactly w * 4 bytes, the stride the flip below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.getData());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    // The read buffer belongs to the bound frame buffer, so GL_BACK changed only the window's; it
    // is put back only when the window was the one bound.
    if (read == 0) glReadBuffer(GLenum(buffer));
    // GL's row 0 is the window's bottom row.
    const std::size_t row = std::size_t(w) * 4;
    unsigned char* data = out.getData();
    // Swaps rows in pairs from the ends inward: for h = 5 it swaps 0 with 4 and 1 with 3, and row
    // 2 stays.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + row * std::size_t(top), data + row * std::size_t(top + 1),
                         data + row * std::size_t(bottom));
}

void ofBackground(int grey) {
    ofClear(grey, grey, grey, 255);
}
void ofBackground(const ofColor& c) {
    ofClear(c.r, c.g, c.b, 255);
}

void ofDrawRectangle(float x, float y, float w, float h) {
    // In centre mode x and y name the middle: a 10 x 6 rectangle at (20, 20) starts at (15, 17).
    if (r().style.rectMode == OF_RECTMODE_CENTER) {
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    drawPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}
void ofDrawRectangle(const ofRectangle& rect) {
    ofDrawRectangle(rect.x, rect.y, rect.width, rect.height);
}

void ofDrawCircle(float x, float y, float radius) {
    drawPolygon(ellipsePoints(x, y, radius, radius));
}

void ofDrawEllipse(float x, float y, float width, float height) {
    // Width and height are diameters, so they are halved into radii.
    drawPolygon(ellipsePoints(x, y, width * 0.5f, height * 0.5f));
}

void ofDrawLine(float x1, float y1, float x2, float y2) {
    std::vector<glm::vec3> tris;
    r().appendLine(tris, {x1, y1}, {x2, y2}, r().style.lineWidth);
    r().drawTriangles(tris, GL_TRIANGLES);
}

void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    drawPolygon({{x1, y1}, {x2, y2}, {x3, y3}});
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    bitmapFont().drawString(text, x, y);
}

void ofBitmapStringBatch::clear() {
    triangles_.clear();
    texCoords_.clear();
}
void ofBitmapStringBatch::add(const std::string& text, float x, float y) {
    // Only appends geometry; nothing is drawn until draw, which sends everything added since clear
    // in one call.
    bitmapFont().appendString(text, x, y, triangles_, texCoords_);
}
void ofBitmapStringBatch::draw() const {
    bitmapFont().drawAppended(triangles_, texCoords_);
}

void ofPushMatrix() {
    r().modelViewStack.push_back(r().modelView);
}
void ofPopMatrix() {
    if (r().modelViewStack.empty()) return;
    r().modelView = r().modelViewStack.back();
    r().modelViewStack.pop_back();
}
void ofTranslate(float x, float y, float z) {
    // glm::translate multiplies on the right, so later calls act inside earlier ones:
    // ofTranslate(10, 0) then ofScale(2, 2) draws x = 5 at x = 20.
    r().modelView = glm::translate(r().modelView, glm::vec3(x, y, z));
}
void ofScale(float x, float y, float z) {
    r().modelView = glm::scale(r().modelView, glm::vec3(x, y, z));
}

void ofEnableDepthTest() {
    r().depthTest = true;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}
void ofDisableDepthTest() {
    r().depthTest = false;
    glDisable(GL_DEPTH_TEST);
}
void ofSetDepthWrite(bool write) {
    r();
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}
void ofEnableScissor(int x, int y, int w, int h) {
    ofgl::Target t = r().currentTarget();
    // Frame buffers keep row 0 at the top; the window counts rows from the
    // bottom (and is taken at a content scale of 1).
    glScissor(x, t.flipY ? y : t.height - y - h, w, h);
    glEnable(GL_SCISSOR_TEST);
}
void ofDisableScissor() {
    r();
    glDisable(GL_SCISSOR_TEST);
}
void ofEnableAlphaBlending() {
    r();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
void ofDisableAlphaBlending() {
    r();
    glDisable(GL_BLEND);
}
