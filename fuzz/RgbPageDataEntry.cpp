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

// Data the reader took can be held: a finite radius, and images with finite
// corners and values, sizes whose pixels fit in memory, and no more pixels
// and images in all than a page holds.
void checkTaken(const RgbPageData& out) {
    if (!std::isfinite(out.radius)) __builtin_trap();
    if (out.points.size() > std::size_t(RGBMap::maxImages)) __builtin_trap();
    long long drawn = 0;
    for (const RgbPointData& point : out.points) {
        if (!std::isfinite(point.position.x) || !std::isfinite(point.position.y)) __builtin_trap();
        if (point.width < 0 || point.height < 0 || point.width > ofImage::maxSide ||
            point.height > ofImage::maxSide ||
            (long long)point.width * point.height > ofImage::maxPixels)
            __builtin_trap();
        drawn += (long long)point.width * point.height;
        if (!finite(point.parameters) || !finite(point.features)) __builtin_trap();
        // Only listed feature names are kept.
        for (const auto& [name, value] : point.features)
            if (!out.hasFeatures ||
                std::find(out.features.begin(), out.features.end(), name) == out.features.end())
                __builtin_trap();
    }
    if (drawn > RGBMap::maxPagePixels) __builtin_trap();
}

// A page that took data holds it within its bounds, each image's sampled
// pixels at its drawn size.
void checkPage(const RGBPage& page) {
    const RGBMap& map = page.getMap();
    if (map.points.size() > std::size_t(RGBMap::maxImages)) __builtin_trap();
    if (map.drawnPixels() > RGBMap::maxPagePixels) __builtin_trap();
    // Grey stand-ins are outside the loaded files' bound, and bounded by the
    // number of images.
    if (map.loadedPixels() > RGBMap::maxPagePixels + 100LL * 100 * RGBMap::maxImages)
        __builtin_trap();
    for (const RGBPoint& point : map.points)
        if (int(point.pixels.getWidth()) != point.width ||
            int(point.pixels.getHeight()) != point.height)
            __builtin_trap();
}

}  // namespace

void fuzzRgbPageData(RGBPage& page, const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    RgbPageData out;
    const bool taken = readRgbPageData(json, out);
    if (taken) checkTaken(out);

    // The page's own load: data the reader refuses leaves the page as it was,
    // and so does an analysis that answered "error".
    const ofJson before = page.saveJson();
    const bool ignored = json.is_object() && json.contains("error");
    const bool empty = json.is_object() && json.empty();
    const bool loaded = page.loadJson(json);
    if (loaded != (taken || ignored || empty)) __builtin_trap();
    if ((!loaded || ignored) && page.saveJson() != before) __builtin_trap();
    if (!loaded || ignored) return;
    checkPage(page);

    // What the page holds saves as data it takes again, to the same data.
    const ofJson saved = page.saveJson();
    RgbPageData again;
    if (!readRgbPageData(saved, again)) __builtin_trap();
    if (!page.loadJson(saved)) __builtin_trap();
    checkPage(page);
    if (page.saveJson() != saved) __builtin_trap();
}
