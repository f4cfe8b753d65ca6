#include <cmath>

#include "FuzzEntries.h"
#include "NNIPage.h"
#include "ofJson.h"

namespace {

bool finite(const std::map<std::string, float>& values) {
    for (const auto& [name, value] : values)
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

void fuzzNniPageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    NniPageData out;
    if (!readNniPageData(json, out)) return;
    // Data that is taken is whole: each point has a finite position and a
    // finite value for every listed parameter and feature, and nothing else.
    for (const Point& point : out.points) {
        if (!std::isfinite(point.position.x) || !std::isfinite(point.position.y)) __builtin_trap();
        if (point.parameters.size() != out.parameters.size() || !finite(point.parameters))
            __builtin_trap();
        for (const std::string& name : out.parameters)
            if (!point.hasParameter(name)) __builtin_trap();
        if (out.hasFeatures) {
            // Features are not merged when listed twice; the point holds each once.
            for (const std::string& name : out.features)
                if (!point.hasFeature(name)) __builtin_trap();
            if (point.features.size() > out.features.size() || !finite(point.features))
                __builtin_trap();
        }
    }
}
