#include <cmath>

#include "FuzzEntries.h"
#include "TriggerPage.h"
#include "ofJson.h"

namespace {

bool finite(const std::map<std::string, float>& values) {
    for (const auto& [name, value] : values)
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

void fuzzTriggerPageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    TriggerPageData out;
    if (!readTriggerPageData(json, out)) return;
    // Data that is taken is whole: each trigger has a finite place, radius,
    // threshold and parameter values, every listed feature and no other,
    // and starts outside.
    for (const Trigger& t : out.triggers) {
        if (!std::isfinite(t.position.x) || !std::isfinite(t.position.y)) __builtin_trap();
        if (!std::isfinite(t.getRadius()) || !std::isfinite(t.getThreshold())) __builtin_trap();
        if (!finite(t.parameters) || !finite(t.features) || t.isInside()) __builtin_trap();
        if (out.hasFeatures) {
            for (const std::string& name : out.features)
                if (!t.hasFeature(name)) __builtin_trap();
            if (t.features.size() > out.features.size()) __builtin_trap();
        } else if (!t.features.empty()) {
            __builtin_trap();
        }
    }
    // The triggers on a map (no drawing): two output computations with a
    // control in the middle, and generation between them.
    TriggerMap map;
    for (const Trigger& t : out.triggers)
        map.addTrigger(t);
    map.setControls({{0.5f, 0.5f}});
    for (int pass = 0; pass < 2; ++pass) {
        map.computeOutput();
        if (map.transitions.size() != map.points.size()) __builtin_trap();
        for (const ValueMessage& m : map.output)
            if (!std::isfinite(m.value)) __builtin_trap();
        map.setControls({});
    }
    const std::size_t before = map.points.size();
    map.generate(3);
    const std::size_t pairs = before * (before - (before > 0 ? 1 : 0)) / 2;
    if (map.points.size() != before + std::min<std::size_t>(3, pairs)) __builtin_trap();
}
