#pragma once
// Rectangles, circles, lines and texts of one picture gathered and drawn
// together, in the order they were added, with the same pixels as the
// immediate calls (ofDrawRectangle, ofDrawCircle, ofDrawLine,
// ofTrueTypeFont::drawString) would give one by one. Each shape takes the
// style of the moment it is added (colour, fill, line width, circle
// resolution, rectangle mode); the whole batch is drawn under the matrices of
// the moment draw is called and the blending of the moment, never through a
// user shader.
// One draw call for each run of texts in one font (shapes join any run). Keep
// one to reuse its storage. Main thread, with a GL context current.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "ofGLRenderer.h"
#include "ofRectangle.h"
#include "ofTrueTypeFont.h"

class ofShapeBatch {
  public:
    void clear();
    bool empty() const { return vertices_.empty(); }

    void addRectangle(float x, float y, float w, float h);
    void addRectangle(const ofRectangle& r) { addRectangle(r.x, r.y, r.width, r.height); }
    void addCircle(float x, float y, float radius);
    void addLine(float x1, float y1, float x2, float y2);
    // y is the baseline, as for drawString.
    void addString(const ofTrueTypeFont& font, const std::string& text, float x, float y);

    void draw() const;

  private:
    void addPolygon(const std::vector<glm::vec2>& corners);
    void addTriangles(const std::vector<glm::vec3>& triangles);

    struct Run {
        ofTrueTypeFont font;  // the run's texts' font; empty while it has none
        std::size_t first = 0;
    };
    std::vector<ofgl::Renderer::BatchVertex> vertices_;
    std::vector<Run> runs_;
    // Scratch of the shapes and texts being added.
    std::vector<glm::vec3> triangles_;
    std::vector<glm::vec2> texCoords_;
};
