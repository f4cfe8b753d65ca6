/*
 * An axis-aligned rectangle held as a corner and a signed size. The edge getters normalise, so a
 * negative width or height still gives left <= right and top <= bottom.
 */
#pragma once
// An axis-aligned rectangle: top-left corner and size, in pixels.

#include <algorithm>
#include <glm/vec2.hpp>

struct ofRectangle {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr ofRectangle() = default;
    constexpr ofRectangle(float px, float py, float w, float h)
        : x(px), y(py), width(w), height(h) {}

    void set(float px, float py, float w, float h) { *this = ofRectangle(px, py, w, h); }
    void setPosition(float px, float py) {
        x = px;
        y = py;
    }
    void setSize(float w, float h) {
        width = w;
        height = h;
    }

    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    // With x = 10 and width = -4, the left edge is 6 and the right edge is 10.
    float getLeft() const { return std::min(x, x + width); }
    float getRight() const { return std::max(x, x + width); }
    float getTop() const { return std::min(y, y + height); }
    float getBottom() const { return std::max(y, y + height); }
    glm::vec2 getPosition() const { return {x, y}; }
    // The centre uses the signed size, so it is right for negative sizes too.
    glm::vec2 getCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Edges included.
    bool inside(float px, float py) const {
        // Goes by the normalised edges, so a rectangle with a negative size still contains its
        // area.
        return px >= getLeft() && px <= getRight() && py >= getTop() && py <= getBottom();
    }
    bool inside(const glm::vec2& p) const { return inside(p.x, p.y); }

    // Compares the four fields exactly, so (10, 0, -4, 5) and (6, 0, 4, 5) differ though they
    // cover the same area.
    constexpr bool operator==(const ofRectangle&) const = default;
};
