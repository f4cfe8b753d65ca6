#include <cmath>

#include "FuzzEntries.h"
#include "NoiseGenerator.h"
#include "ofJson.h"

namespace {

bool sameRecord(const NoisePageData& a, const NoisePageData& b) {
    return a.active == b.active && a.centerX == b.centerX && a.centerY == b.centerY &&
           a.radiusX == b.radiusX && a.radiusY == b.radiusY && a.xSpeed == b.xSpeed &&
           a.ySpeed == b.ySpeed;
}

bool finite(const NoisePageData& d) {
    return std::isfinite(d.centerX) && std::isfinite(d.centerY) && std::isfinite(d.radiusX) &&
           std::isfinite(d.radiusY) && std::isfinite(d.xSpeed) && std::isfinite(d.ySpeed);
}

}  // namespace

void fuzzNoisePageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    NoisePageData out;
    if (!readNoisePageData(json, out)) return;
    // Taken data holds finite numbers only, and what the page writes of it
    // reads back to the same record, byte for byte on the second writing.
    if (!finite(out)) __builtin_trap();
    ofJson written = noisePageDataJson(out);
    if (json.contains("midi")) written["midi"] = json["midi"];
    NoisePageData again;
    if (!readNoisePageData(written, again) || !sameRecord(out, again)) __builtin_trap();
    if (noisePageDataJson(again).dump() != noisePageDataJson(out).dump()) __builtin_trap();
}
