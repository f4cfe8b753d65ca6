/*
 * Builds the whole document of a set file in memory from the module and point indices alone, so
 * every call returns the same values.
 */
#pragma once
// Large sets for the set-file and autosave benchmarks.

#include "ofJson.h"

namespace benchsets {

constexpr int kModules = 30;
constexpr int kPoints = 100;

// 30 Interpolate modules of 100 points, each with four parameters and two
// features, placed on a jittered grid.
inline ofJson bigSet() {
    ofJson modules = ofJson::array();
    for (int m = 0; m < kModules; ++m) {
        ofJson points = ofJson::array();
        for (int i = 0; i < kPoints; ++i) {
            // A point sits at the centre of its cell in a 10 by 10 grid, its x pushed right by 0
            // to 0.02: i = 23, m = 1 gives (3 + 0.5) / 10 + (162 % 5) * 0.005 = 0.36.
            float x = (float(i % 10) + 0.5f) / 10.0f + float((i * 7 + m) % 5) * 0.005f;
            // The row is i / 10: for i = 23, y = 2.5 / 10 = 0.25.
            float y = (float(i / 10) + 0.5f) / 10.0f;
            points.push_back(
                {{"id", i},
                 {"pos", {{"x", x}, {"y", y}}},
                 {"parameters", {{"1/1", x}, {"1/2", y}, {"1/3", x * y}, {"1/4", 1.0f - x}}},
                 {"features", {{"loudness", y}, {"brightness", x}}}});
        }
        ofJson data = {{"active", false},
                       {"parameters", {"1/1", "1/2", "1/3", "1/4"}},
                       {"features", {"loudness", "brightness"}},
                       {"selected", {"brightness", "loudness"}},
                       {"points", points}};
        // Six modules to a row: the 30 modules fill rows 0 to 4, so x runs from 0 to 5/6 and y
        // from 0 to 0.8.
        modules.push_back({{"type", "interpolate"},
                           {"id", m + 1},
                           {"x", float(m % 6) / 6.0f},
                           {"y", float(m / 6) / 5.0f},
                           {"inputs", 1},
                           {"outputs", 1},
                           {"data", data}});
    }
    return {{"VRK_Version", 2},
            {"in", nullptr},
            {"out", nullptr},
            {"Modules", modules},
            {"Connections", nullptr}};
}

}  // namespace benchsets
