#include "BaseMap.h"

#include "ofUtils.h"

std::vector<ofColor> initialMapPalette() {
    return {{207, 42, 42},  {255, 77, 77},  {231, 61, 61},  {164, 35, 35}, {116, 18, 18},
            {207, 117, 42}, {255, 158, 77}, {231, 138, 61}, {164, 93, 35}, {116, 63, 18},
            {25, 124, 124}, {48, 157, 157}, {37, 139, 139}, {21, 98, 98},  {11, 70, 70},
            {34, 165, 34},  {62, 206, 62},  {49, 185, 49},  {28, 131, 28}, {14, 93, 14}};
}

std::vector<glm::vec2> normalizePositions(const std::vector<glm::vec2>& positions) {
    if (positions.empty()) return positions;
    glm::vec2 lo = positions.front(), hi = positions.front();
    for (auto p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // In double: the span of two large floats of opposite sign does not
    // overflow.
    auto rescale = [](float v, float min, float max) {
        if (max == min) return v;
        return float((double(v) - min) / (double(max) - min));
    };
    std::vector<glm::vec2> result;
    result.reserve(positions.size());
    for (auto p : positions)
        result.push_back({rescale(p.x, lo.x, hi.x), rescale(p.y, lo.y, hi.y)});
    return result;
}

glm::vec2 normalizeInRect(glm::vec2 p, const ofRectangle& r) {
    glm::vec2 unit = p;
    if (r.width != 0) unit.x = (p.x - r.x) / r.width;
    if (r.height != 0) unit.y = (p.y - r.y) / r.height;
    return unit;
}

std::string selectionLabelText(glm::vec2 position) {
    // trunc rather than a cast to int: no undefined result for values
    // outside the int range; adding 0 turns -0 into 0.
    auto cut = [](float v) { return std::trunc(v * 100.0f) / 100.0f + 0.0f; };
    return ofToString(cut(position.x)) + ", " + ofToString(cut(position.y));
}
