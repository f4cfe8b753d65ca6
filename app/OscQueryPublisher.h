#pragma once
// The frame loop's side of the OSCQuery namespace: once a frame it asks
// every module for its control addresses and values (Page::listControls)
// and hands the tree only what changed: the whole list of leaves when an
// address came or went (a module added, removed or renamed, a point added),
// else the values that moved, else nothing. The lists of one frame are kept
// for the next to compare against, so a frame in which nothing changed
// allocates nothing. Main thread only.
//
// The leaves are the three "/global/" addresses that reach every module
// ("/global/active", "/global/control/x", "/global/control/y"), then each
// module's in graph order under "/", its node name and "/".

#include <string>
#include <vector>

#include "ControlState.h"
#include "Graph.h"
#include "OscQueryTree.h"

class OscQueryPublisher {
  public:
    void publish(const Graph& graph, OscQueryTree& tree);
    // The next publish hands the whole list again (a new tree to fill).
    void reset() { published_ = false; }

  private:
    bool published_ = false;
    std::vector<ControlState> states_, previous_;
    std::vector<std::string> names_;       // the modules' node names
    std::vector<std::size_t> moduleEnds_;  // each module's end in states_
    std::vector<std::size_t> previousEnds_;
    std::vector<OscQueryChange> changes_;
};
