/*
 * Looks up, sets and writes a point's parameters and features, and reads a point back from page
 * data. A lookup of a missing name gives -1. readPoint builds its result in a copy, so the point
 * changes only when every value reads.
 */
#include "Point.h"

#include "PageDataRead.h"

namespace {

using pagedata::member;
using pagedata::readFloat;

// Each listed name must have a number in the object.
template <class Values>
bool readValues(const ofJson* object, const std::vector<std::string>& names, Values& out) {
    // Asking for no names needs nothing of the object, so a point without parameters reads even
    // when the key is missing.
    if (names.empty()) return true;
    if (!object || !object->is_object()) return false;
    for (const std::string& name : names) {
        float v = 0;
        if (!readFloat(member(*object, name.c_str()), v)) return false;
        // A value already held under that name is replaced; names not listed keep what out had.
        out[name] = v;
    }
    return true;
}

template <class Values>
float valueOr(const Values& values, const std::string& name, float missing) {
    auto it = values.find(name);
    return it == values.end() ? missing : it->second;
}

}  // namespace

float Point::getParameter(const std::string& name) const {
    return valueOr(parameters, name, -1);
}

bool Point::hasParameter(const std::string& name) const {
    return parameters.count(name) > 0;
}

void Point::setParameter(const std::string& name, float value) {
    parameters[name] = value;
}

void Point::removeParameter(const std::string& name) {
    parameters.erase(name);
}

float Point::getFeature(const std::string& name) const {
    return valueOr(features, name, -1);
}

bool Point::hasFeature(const std::string& name) const {
    return features.count(name) > 0;
}

void Point::setFeature(const std::string& name, float value) {
    features[name] = value;
}

void to_json(ofJson& json, const PointFeatures& features) {
    json = ofJson::object();
    ofJson::object_t& object = json.get_ref<ofJson::object_t&>();
    // Features iterate in name order, so each name goes in at the end, where the hint points.
    for (const auto& [name, value] : features)
        object.emplace_hint(object.end(), name, value);
}

void to_json(ofJson& json, const Point& point) {
    json = {{"pos", {{"x", point.position.x}, {"y", point.position.y}}}};
    if (!point.parameters.empty()) json["parameters"] = point.parameters;
    if (!point.features.empty()) json["features"] = point.features;
}

bool readPoint(const ofJson& json, const std::vector<std::string>& parameters,
               const std::vector<std::string>* features, Point& point) {
    if (!json.is_object()) return false;
    const ofJson* pos = member(json, "pos");
    if (!pos || !pos->is_object()) return false;
    // The copy keeps the point's name, its excluded flag, and the parameters and features not
    // asked for.
    Point read = point;
    glm::vec2 p;
    if (!readFloat(member(*pos, "x"), p.x) || !readFloat(member(*pos, "y"), p.y)) return false;
    read.setPosition(p);
    if (!readValues(member(json, "parameters"), parameters, read.parameters)) return false;
    if (features && !readValues(member(json, "features"), *features, read.features)) return false;
    point = std::move(read);
    return true;
}
