#include <algorithm>
#include <cmath>

#include "FuzzEntries.h"
#include "RGBPage.h"
#include "ofJson.h"

namespace {

bool finite(const std::map<std::string, float>& values) {
    for (const auto& [name, value] : values)
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

void fuzzRgbPageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    RgbPageData out;
    if (!readRgbPageData(json, out)) return;
    // Data that is taken can be held: a finite radius, and images with
    // finite corners and values and sizes whose pixels fit in memory.
    if (!std::isfinite(out.radius)) __builtin_trap();
    for (const RgbPointData& point : out.points) {
        if (!std::isfinite(point.position.x) || !std::isfinite(point.position.y)) __builtin_trap();
        if (point.width < 0 || point.height < 0 || point.width > ofImage::maxSide ||
            point.height > ofImage::maxSide ||
            (long long)point.width * point.height > ofImage::maxPixels)
            __builtin_trap();
        if (!finite(point.parameters) || !finite(point.features)) __builtin_trap();
        // Only listed feature names are kept.
        for (const auto& [name, value] : point.features)
            if (!out.hasFeatures ||
                std::find(out.features.begin(), out.features.end(), name) == out.features.end())
                __builtin_trap();
    }
}
