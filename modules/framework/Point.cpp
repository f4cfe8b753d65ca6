#include "Point.h"

namespace {

float valueOr(const std::map<std::string, float>& values, const std::string& name, float missing) {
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
