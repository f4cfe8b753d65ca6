/*
 * Checked reads of page data values, each answering false for a missing value or one of the wrong
 * kind or range, so that a page's reader can stop at the first false. member is the single key
 * lookup the other reads share. The three readFloat overloads differ only in where the number
 * comes from: a JSON value, an object's key, or a table cell. readAxes and readFeaturesWithAxes
 * build on readStrings.
 */
#include "PageDataRead.h"

#include <cmath>
#include <limits>

namespace pagedata {

const ofJson* member(const ofJson& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool readFloat(const ofJson* value, float& out) {
    if (!value || !value->is_number()) return false;
    const double d = value->get<double>();
    // Written as a negated <= so that a NaN, for which every comparison is false, is refused along
    // with anything past the float maximum (1e39, say).
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
    out = float(d);
    return true;
}

bool readFloat(const ofJsonTable::Cell* value, float& out) {
    if (!value || !value->isNumber()) return false;
    const double d = value->number();
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
    out = float(d);
    return true;
}

bool readFloat(const ofJson& object, const char* key, float& out) {
    return readFloat(member(object, key), out);
}

bool readStrings(const ofJson& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    out.clear();
    for (const ofJson& element : value) {
        if (!element.is_string()) return false;
        out.push_back(element.get<std::string>());
    }
    return true;
}

bool readOptionalBool(const ofJson& object, const char* key, bool& present, bool& out) {
    const ofJson* value = member(object, key);
    // An absent key answers true without touching `present` or `out`.
    if (!value) return true;
    if (!value->is_boolean()) return false;
    present = true;
    out = value->get<bool>();
    return true;
}

bool readAxes(const ofJson& value, std::string& xFeature, std::string& yFeature) {
    std::vector<std::string> axes;
    // Three names such as ["a","b","c"], or one, are refused just as a non-string element is.
    if (!readStrings(value, axes) || axes.size() != 2) return false;
    xFeature = axes[0];
    yFeature = axes[1];
    return true;
}

bool readFeaturesWithAxes(const ofJson& object, bool& present, std::vector<std::string>& features,
                          std::string& xFeature, std::string& yFeature) {
    const ofJson* list = member(object, "features");
    if (!list) return true;
    if (!readStrings(*list, features)) return false;
    present = true;
    const ofJson* selected = member(object, "selected");
    // Once "features" is there, "selected" is required: its absence answers false, even though
    // `present` has already been set.
    return selected && readAxes(*selected, xFeature, yFeature);
}

}  // namespace pagedata
