#pragma once
// Rectangles, circles, lines and texts of one picture gathered and drawn
// together, in the order they were added, with the same pixels as the
// immediate calls (ofDrawRectangle, ofDrawCircle, ofDrawLine,
// ofTrueTypeFont::drawString) would give one by one. Each shape takes the
// style of the moment it is added (colour, fill, line width, circle
// resolution, rectangle mode); the whole batch is drawn under the matrices of
// the moment draw is called and the blending of the moment, never through a
// user shader.
// draw takes the shapes apart from the texts into layers, each drawn in one
// call by a program of its own kind (plain colour, or one font's glyphs);
// only shapes whose boxes lie apart change places, so every pixel is blended
// in the order of adding. Keep one to reuse its storage. Main thread, with a
// GL context current.

#include <glm/vec2.hpp>
#include <string>
#include <utility>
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
    // Draws everything in the order of adding, one draw call for each run of
    // texts in one font (shapes join any run), as draw did before it made
    // layers: the same pixels, kept to compare them and the speed against.
    void drawInOrder() const;

  private:
    void addPolygon(const std::vector<glm::vec2>& corners);
    void addTriangles(const std::vector<glm::vec3>& triangles);
    // Opens the item of the shape or text about to be added.
    void beginItem(int run);
    void endItem();

    struct Run {
        ofTrueTypeFont font;  // the run's texts' font; empty while it has none
        std::size_t first = 0;
    };
    std::vector<ofgl::Renderer::BatchVertex> vertices_;
    std::vector<Run> runs_;
    // One shape or text: its vertices, its run (-1 for a shape) and the box
    // it covers.
    struct Item {
        std::size_t first = 0, count = 0;
        int run = -1;
        glm::vec2 low{0}, high{0};
    };
    std::vector<Item> items_;
    // Scratch of draw: the layers' items, the cells of the overlap grid, the
    // vertices in layer order and their ranges.
    struct Layer {
        bool glyphs = false;
        unsigned texture = 0;
        std::vector<std::size_t> items;
    };
    mutable std::vector<Layer> layers_;
    mutable std::vector<std::pair<glm::vec2, glm::vec2>> boxes_;  // in window pixels
    mutable std::vector<int> cells_;
    mutable std::vector<ofgl::Renderer::BatchVertex> ordered_;
    mutable std::vector<ofgl::Renderer::BatchRange> ranges_;
    // Scratch of the shapes and texts being added.
    std::vector<glm::vec3> triangles_;
    std::vector<glm::vec2> texCoords_;
};
