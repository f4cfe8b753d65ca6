#pragma once
// One edge of the graph, naming its two nodes by their node names; also one
// entry of a set file's "Connections".

#include <string>

struct Connection {
    std::string fromId;
    std::string toId;
    bool toOutputNode = false;   // the target is a MIDI or OSC output
    bool fromInputNode = false;  // the source is a MIDI or OSC input
    bool isDump = false;         // routes the source's edit queue instead of its values
    int fromOutput = 0;
    int toInput = 0;

    bool operator==(const Connection&) const = default;
};
