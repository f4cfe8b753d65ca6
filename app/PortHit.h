#pragma once
// What a graph hit test found under a point; also the pending output port of
// a connection being made.

#include <glm/vec2.hpp>
#include <string>

struct PortHit {
    int part = 0;                // 0 the node's box, 1 an output port, -1 nothing
    glm::vec2 grabOffset{0, 0};  // the point minus the node's top-left corner, pixels
    int nOutputs = 0;            // 0 means an output endpoint
    int nInputs = 0;             // 0 means an input endpoint
    std::string nodeName;

    // Nothing was hit.
    static PortHit empty() { return PortHit{-1, {-1.0f, -1.0f}, -1, -1, ""}; }
};
