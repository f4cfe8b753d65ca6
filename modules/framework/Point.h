#pragma once
// A point of a map: a place in the unit square (x to the right, y down), a
// name, output parameters and analysis features. A plain value; a missing
// parameter or feature reads as -1.

#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <vector>

#include "ofJson.h"

struct Point {
    Point() = default;
    explicit Point(glm::vec2 position) : position(position) {}

    float getParameter(const std::string& name) const;
    bool hasParameter(const std::string& name) const;
    void setParameter(const std::string& name, float value);
    void removeParameter(const std::string& name);
    std::map<std::string, float> getParameters() const { return parameters; }
    void setParameters(const std::map<std::string, float>& values) { parameters = values; }

    float getFeature(const std::string& name) const;
    bool hasFeature(const std::string& name) const;
    void setFeature(const std::string& name, float value);
    std::map<std::string, float> getFeatures() const { return features; }

    glm::vec2 getPosition() const { return position; }
    void setPosition(float x, float y) { position = {x, y}; }
    void setPosition(glm::vec2 p) { position = p; }

    const std::string& getName() const { return name; }
    void setName(const std::string& text) { name = text; }

    std::map<std::string, float> parameters;
    std::map<std::string, float> features;
    // (-1, -1): not placed.
    glm::vec2 position{-1, -1};
    std::string name;
    // Left out of a map's interpolation while kept on it (Interpolate: no
    // cell, drawn hollow); the pages that use it save it themselves.
    bool excluded = false;
};

// The point as page data holds it: "pos" with "x" and "y", and "parameters"
// and "features" when it has any. The page adds the point's number ("id").
void to_json(ofJson& json, const Point& point);
// Reads page data's point: "pos" with numbers "x" and "y", and a number for
// every name of parameters in its "parameters" (and of features in its
// "features", when features is given). False, leaving point as it was, when
// any of them fails to read; other keys are not read.
bool readPoint(const ofJson& json, const std::vector<std::string>& parameters,
               const std::vector<std::string>* features, Point& point);
