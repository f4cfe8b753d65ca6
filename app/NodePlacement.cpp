/*
 * Finds the top-left corner for a new box. It first tries the preferred corner pulled inside the
 * margins; if that spot is not free, it searches a grid laid out from that spot for the free spot
 * nearest to preferred. A spot is free when the box, grown by gap, overlaps no taken box, and the
 * bare box overlaps no covered area grown by margin. If the window is too small, step is not
 * positive, or no grid spot is free, the result is the preferred corner clamped into the window.
 */
#include "NodePlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The comparisons are strict, so boxes that only touch do not overlap: a right edge at 100 and a
// left edge at 100 pass.
bool overlaps(const ofRectangle& a, const ofRectangle& b) {
    return a.getLeft() < b.getRight() && b.getLeft() < a.getRight() && a.getTop() < b.getBottom() &&
           b.getTop() < a.getBottom();
}

// Uses the left and top edges with the absolute width and height, so the grown rectangle never has
// a negative size.
ofRectangle grown(const ofRectangle& r, float by) {
    return {r.getLeft() - by, r.getTop() - by, std::abs(r.width) + 2 * by,
            std::abs(r.height) + 2 * by};
}

}  // namespace

glm::vec2 placeNode(const NodePlacement& where, glm::vec2 size, glm::vec2 preferred) {
    const float left = where.margin, top = where.margin;
    // The largest corner that keeps the whole box inside the margin: a window 800 wide, margin 8
    // and box 200 wide give 592.
    const float right = where.windowWidth - where.margin - size.x;
    const float bottom = where.windowHeight - where.margin - size.y;
    // The max with 0 keeps the clamp's upper bound from falling below its lower one when the box
    // is wider than the window: a box 900 wide in an 800 window gives x = 0.
    glm::vec2 fallback{std::clamp(preferred.x, 0.0f, std::max(0.0f, where.windowWidth - size.x)),
                       std::clamp(preferred.y, 0.0f, std::max(0.0f, where.windowHeight - size.y))};
    // A step of zero or less would make the grid bounds below divide by zero or never end.
    if (right < left || bottom < top || where.step <= 0) return fallback;

    auto isFree = [&](glm::vec2 at) {
        ofRectangle box = grown({at.x, at.y, size.x, size.y}, where.gap);
        for (const ofRectangle& r : where.taken)
            if (overlaps(box, r)) return false;
        ofRectangle bare{at.x, at.y, size.x, size.y};
        for (const ofRectangle& r : where.covered)
            if (overlaps(bare, grown(r, where.margin))) return false;
        return true;
    };

    glm::vec2 start{std::clamp(preferred.x, left, right), std::clamp(preferred.y, top, bottom)};
    if (isFree(start)) return start;
    // Every grid spot in the window, nearest first: the grid is laid from the
    // preferred spot so that the spots in line with it come before the rest.
    glm::vec2 best = fallback;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Floor and ceil can overshoot the range by up to one step, and the clamp in the loop snaps
    // those spots onto the edges. With left 8, right 592, start 100 and step 6, i runs from -16 (x
    // = 4, clamped to 8) to 82 (x = 592).
    const int fromX = int(std::floor((left - start.x) / where.step));
    const int toX = int(std::ceil((right - start.x) / where.step));
    const int fromY = int(std::floor((top - start.y) / where.step));
    const int toY = int(std::ceil((bottom - start.y) / where.step));
    for (int j = fromY; j <= toY; ++j) {
        for (int i = fromX; i <= toX; ++i) {
            glm::vec2 at{std::clamp(start.x + float(i) * where.step, left, right),
                         std::clamp(start.y + float(j) * where.step, top, bottom)};
            // Distance is measured from preferred, not from the clamped start, and kept squared
            // because only the order matters.
            glm::vec2 d = at - preferred;
            float distance = d.x * d.x + d.y * d.y;
            // Testing distance first skips the overlap test for spots that are no nearer. On a
            // tie, the spot found first is kept.
            if (distance >= bestDistance || !isFree(at)) continue;
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}
