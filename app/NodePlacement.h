#pragma once
// Where a node made from the menu goes: the free spot nearest to the one its
// kind prefers, clear of the other nodes and of what covers the graph view
// (the open menu), with the whole box inside the window. Nodes of a loaded
// set are not placed: they keep their stored positions.

#include <glm/vec2.hpp>
#include <span>

#include "ofRectangle.h"

struct NodePlacement {
    // Window size in pixels.
    float windowWidth = 0;
    float windowHeight = 0;
    // Boxes of the nodes already there and the areas that cover the view,
    // in window pixels.
    std::span<const ofRectangle> taken;
    std::span<const ofRectangle> covered;
    // Clear space kept around each box: room for the output port drawn on
    // its right and for the eye to tell two boxes apart.
    float gap = 12;
    // Kept free along the window's edges.
    float margin = 8;
    // The candidate spots lie on a grid of this pitch.
    float step = 6;
};

// The top-left corner, in window pixels, of a box of the given size placed
// as near as the free space allows to preferred (a top-left corner too).
// With no free spot, preferred moved inside the window.
glm::vec2 placeNode(const NodePlacement& where, glm::vec2 size, glm::vec2 preferred);
