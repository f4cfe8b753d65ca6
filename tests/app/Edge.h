#pragma once
// A connection between two nodes, as the graph or a set file makes it.

#include <initializer_list>
#include <string>

#include "Connection.h"
#include "Graph.h"

inline Connection edge(const std::string& from, const std::string& to, bool fromInput = false,
                       bool toOutput = false, bool dump = false) {
    Connection c;
    c.fromId = from;
    c.toId = to;
    c.fromInputNode = fromInput;
    c.toOutputNode = toOutput;
    c.isDump = dump;
    return c;
}

// The graph's connections replaced by these, in this order.
inline void setConnections(Graph& graph, std::initializer_list<Connection> connections) {
    graph.clearConnections();
    for (const Connection& c : connections)
        graph.connect(c);
}
