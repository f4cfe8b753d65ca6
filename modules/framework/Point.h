#pragma once
// A point of a map: a place in the unit square (x to the right, y down), a
// name, output parameters and analysis features. A plain value; a missing
// parameter or feature reads as -1.

#include <glm/vec2.hpp>
#include <map>
#include <string>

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
};
