#pragma once
// A polyline drawn as ofPolyline::draw draws it, mapped into a rectangle
// (vertex (u, v) at (x + w * u, y + h * v)), with the triangles kept on the
// graphics card between frames. A line that only grew since the last draw
// has the triangles of its new segments appended; any other change (another
// stamp, another rectangle or line width, a shorter line) builds them anew.
// The same vertices go through the same shader as a drawing of the mapped
// line, so the pixels are the same.
//
// Main thread only, with the window's GL context current.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "ofPolyline.h"

class ofLineBuffer {
  public:
    // stamp names the line up to appending: the same stamp promises the
    // vertices drawn before are still the line's first ones.
    void draw(const ofPolyline& line, std::uint64_t stamp, float x, float y, float w, float h);
    // As draw, but draws only the triangles this call added: all of them when
    // the buffer was built anew. Whether it drew any.
    bool drawAdded(const ofPolyline& line, std::uint64_t stamp, float x, float y, float w, float h);
    // Whether a draw of the line would keep the triangles held and only add
    // those of new segments (or none), with the current line width.
    bool keeps(const ofPolyline& line, std::uint64_t stamp, float x, float y, float w,
               float h) const;
    // Whether the buffer holds triangles, and whether all of their vertices
    // lie strictly inside the box.
    bool empty() const { return count == 0; }
    bool within(float x0, float y0, float x1, float y1) const;
    // The next draw builds the triangles anew.
    void reset() { valid = false; }
    // The line's vertices whose segments the buffer holds.
    std::size_t verticesTaken() const { return taken; }

  private:
    void reserve(std::size_t vertices);
    // Takes the segments the line added since the last call (all of them
    // when it is built anew); the first triangle vertex they start at.
    std::size_t take(const ofPolyline& line, std::uint64_t stamp, float x, float y, float w,
                     float h);
    void drawRange(std::size_t first, std::size_t vertices) const;

    bool valid = false;
    std::uint64_t stamp = 0;
    float x = 0, y = 0, w = 0, h = 0, width = 0;
    std::size_t taken = 0;
    // Triangle vertices in the buffer, and room for them.
    std::size_t count = 0, capacity = 0;
    std::shared_ptr<unsigned> vao, buffer;
    std::vector<glm::vec3> scratch;
    // The box of the triangle vertices held (empty while there are none).
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
