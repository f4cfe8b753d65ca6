#pragma once
// A connection between two nodes, as the graph or a set file makes it.

#include <string>

#include "Connection.h"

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
