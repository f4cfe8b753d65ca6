#include <cmath>

#include "FuzzEntries.h"
#include "TriggerPage.h"
#include "ofJson.h"
#include "ofTime.h"

namespace {

bool finite(const std::map<std::string, float>& values) {
    for (const auto& [name, value] : values)
        if (!std::isfinite(value)) return false;
    return true;
}

// The map's page data written as the set file writes it and read back: it
// must be taken, and hold the same triggers (a listed feature a trigger
// lacks comes back as the -1 it reads as).
void saveAndReload(const TriggerMap& map) {
    const std::string text = triggerPageDataJson(map).dump(4);
    TriggerPageData again;
    if (!readTriggerPageData(ofJson::parse(text, nullptr, false), again)) __builtin_trap();
    if (again.triggers.size() != map.points.size()) __builtin_trap();
    for (std::size_t i = 0; i < map.points.size(); ++i) {
        const Trigger& a = map.points[i];
        const Trigger& b = again.triggers[i];
        if (a.position != b.position || a.getRadius() != b.getRadius() ||
            a.getThreshold() != b.getThreshold() || a.getSwitchMode() != b.getSwitchMode() ||
            a.parameters != b.parameters)
            __builtin_trap();
        for (const std::string& name : map.featureNames)
            if (a.getFeature(name) != b.getFeature(name)) __builtin_trap();
    }
}

}  // namespace

void fuzzTriggerPageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    TriggerPageData out;
    if (!readTriggerPageData(json, out)) return;
    // Data that is taken is whole and bounded: each trigger has a finite
    // place, radius, threshold and parameter values, every listed feature
    // and no other, and starts outside.
    if (out.triggers.size() > std::size_t(TriggerMap::maxTriggers)) __builtin_trap();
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
    // The triggers on a map as the page puts them (no drawing): two output
    // computations with a control in the middle, and generation between
    // them. After every action that makes or moves triggers the map must
    // save and load again.
    TriggerMap map;
    if (out.hasFeatures) map.setFeatureNames(out.features);
    for (const Trigger& t : out.triggers)
        map.addTrigger(t);
    map.setAxes(out.xFeature, out.yFeature);
    map.setControls({{0.5f, 0.5f}});
    for (int pass = 0; pass < 2; ++pass) {
        map.computeOutput();
        if (map.transitions.size() != map.points.size()) __builtin_trap();
        for (const ValueMessage& m : map.output)
            if (!std::isfinite(m.value)) __builtin_trap();
        map.setControls({});
    }
    saveAndReload(map);

    const std::size_t before = map.points.size();
    map.generate(3);
    const std::size_t pairs = before * (before - (before > 0 ? 1 : 0)) / 2;
    const std::size_t room = std::size_t(TriggerMap::maxTriggers) - before;
    if (map.points.size() != before + std::min({std::size_t(3), pairs, room})) __builtin_trap();
    saveAndReload(map);

    // A trigger placed as a double click places it, with the first one's
    // sizes, and generation again.
    if (!map.points.empty()) {
        const Trigger& first = map.points.front();
        map.createTrigger({0.5f, 0.5f}, first.getRadius(), first.getThreshold(), true);
        map.generate(1);
        saveAndReload(map);
    }

    // Frames of a drifting, active map with the clock held, each a
    // different length, and the axes arranged by a parameter.
    map.driftSpeed = 1;
    map.active = true;
    map.setControls({{0.25f, 0.75f}});
    std::uint64_t ms = 5000;
    for (std::uint64_t step : {0, 16, 40, 700, 5000}) {
        ms += step;
        ofSetElapsedTimeMillis(ms);
        map.update();
    }
    ofClearElapsedTimeOverride();
    saveAndReload(map);
    if (!map.points.empty() && !map.points.front().parameters.empty()) {
        map.arrangeByParameter(0, map.points.front().parameters.begin()->first);
        saveAndReload(map);
    }
}
