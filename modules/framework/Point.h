#pragma once
// A point of a map: a place in the unit square (x to the right, y down), a
// name, output parameters and analysis features. A plain value; a missing
// parameter or feature reads as -1.

#include <algorithm>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ofJson.h"

// A point's features: named values in name order, as a std::map of them
// holds them (and read, iterated, compared and written as one), in one block
// rather than a node each, since a Concatenate corpus holds 100,000 points
// with a few features each.
class PointFeatures {
  public:
    using value_type = std::pair<std::string, float>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    PointFeatures() = default;
    PointFeatures(const std::map<std::string, float>& values)
        : items_(values.begin(), values.end()) {}
    operator std::map<std::string, float>() const { return {items_.begin(), items_.end()}; }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    const_iterator find(const std::string& name) const {
        auto it = lowerBound(name);
        return it != items_.end() && it->first == name ? it : items_.end();
    }
    iterator find(const std::string& name) {
        auto it = lowerBound(name);
        return it != items_.end() && it->first == name ? it : items_.end();
    }
    std::size_t count(const std::string& name) const { return find(name) != end() ? 1 : 0; }
    // The value of that name, 0 added when it has none.
    float& operator[](const std::string& name) {
        auto it = lowerBound(name);
        if (it == items_.end() || it->first != name) it = items_.emplace(it, name, 0.0f);
        return it->second;
    }
    // Adds the value unless the name has one, as a map's emplace_hint: a
    // name after every other, at the end, costs no search.
    iterator emplace_hint(const_iterator, const std::string& name, float value) {
        if (items_.empty() || items_.back().first < name) {
            items_.emplace_back(name, value);
            return items_.end() - 1;
        }
        auto it = lowerBound(name);
        if (it != items_.end() && it->first == name) return it;
        return items_.emplace(it, name, value);
    }
    std::size_t erase(const std::string& name) {
        auto it = find(name);
        if (it == items_.end()) return 0;
        items_.erase(it);
        return 1;
    }

    friend bool operator==(const PointFeatures&, const PointFeatures&) = default;
    friend bool operator==(const PointFeatures& a, const std::map<std::string, float>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const value_type& x, const auto& y) {
                              return x.first == y.first && x.second == y.second;
                          });
    }

  private:
    std::vector<value_type>::iterator lowerBound(const std::string& name) {
        return std::lower_bound(
            items_.begin(), items_.end(), name,
            [](const value_type& v, const std::string& n) { return v.first < n; });
    }
    std::vector<value_type>::const_iterator lowerBound(const std::string& name) const {
        return std::lower_bound(
            items_.begin(), items_.end(), name,
            [](const value_type& v, const std::string& n) { return v.first < n; });
    }

    std::vector<value_type> items_;
};

// The features as an object of names and numbers, as a map of them writes.
void to_json(ofJson& json, const PointFeatures& features);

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
    PointFeatures features;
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
