#pragma once
// A trigger zone of the Trigger map: a point with a radius (the exit circle,
// a fraction of the map width), a threshold (the entry circle is radius x
// threshold), whether a control was inside at the last test, the switch mode
// (leaving sends no zeros) and the tint it was given from the palette. A
// plain value: the map stores its triggers by value, pages work on copies.

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <vector>

#include "Point.h"
#include "ofColor.h"

class Trigger : public Point {
  public:
    Trigger() = default;
    explicit Trigger(const Point& point) : Point(point) {}

    float getRadius() const { return radius; }
    void setRadius(float value) { radius = value; }
    float getThreshold() const { return threshold; }
    void setThreshold(float value) { threshold = value; }
    bool getSwitchMode() const { return switchMode; }
    void setSwitchMode(bool value) { switchMode = value; }
    const ofColor& getColor() const { return color; }
    void setColor(const ofColor& value) { color = value; }
    bool isInside() const { return inside; }

    // The occupancy test with hysteresis: outside, a control must come
    // strictly closer than radius x threshold to enter; inside, the trigger
    // stays entered while some control is strictly closer than radius. With
    // no controls nothing is inside. Stores and returns the new state.
    bool check(const std::vector<glm::vec2>& controls) {
        const float r = inside ? radius : radius * threshold;
        bool now = false;
        for (const glm::vec2& c : controls)
            if (glm::distance(c, position) < r) {
                now = true;
                break;
            }
        inside = now;
        return inside;
    }

  private:
    float radius = 0;
    float threshold = 0;
    bool inside = false;
    bool switchMode = false;
    ofColor color{255, 255, 255, 255};
};
