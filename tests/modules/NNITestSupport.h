#pragma once
// Maps for the Interpolate tests, and the weights they give, read through
// one-hot parameters: point i alone has "w<i>" = 1, so the interpolated
// value of "w<i>" is point i's weight.

#include <algorithm>
#include <string>
#include <vector>

#include "NNI.h"

inline std::string weightName(std::size_t i) {
    std::string digits = std::to_string(i);
    return "w" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

inline void addPoints(NNI& map, const std::vector<glm::vec2>& positions) {
    for (auto p : positions)
        map.addPoint(Point(p));
}

// A set-up map of the given size holding the points.
inline NNI makeMap(const std::vector<glm::vec2>& positions, int size = 400) {
    NNI map;
    map.setup(size, size);
    addPoints(map, positions);
    return map;
}

inline void giveOneHotParameters(NNI& map) {
    for (std::size_t i = 0; i < map.points.size(); ++i)
        map.addParameter(weightName(i), 0);
    for (std::size_t i = 0; i < map.points.size(); ++i)
        map.points[i].setParameter(weightName(i), 1);
}

inline std::vector<float> weightsAt(NNI& map, glm::vec2 p) {
    auto values = map.interpolate(p, false);
    std::vector<float> weights;
    for (std::size_t i = 0; i < map.points.size(); ++i)
        weights.push_back(values[weightName(i)]);
    return weights;
}

// The number of pixels in the query point's cell of the last interpolation.
inline int queryCellPixels(const NNI& map) {
    int count = 0;
    const unsigned char* px = map.insertPixels.getData();
    for (std::size_t k = 0; k + 3 < map.insertPixels.size(); k += 4)
        if (px[k] > 200 && px[k + 1] < 10) ++count;
    return count;
}
