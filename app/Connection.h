#pragma once
// One edge of the graph, naming its two nodes by their node names; also one
// entry of a set file's "Connections", with its reader and writer.

#include <string>

#include "ofJson.h"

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

// "fromId", "toId", "fromOutput", "toInput", "fromInputNode",
// "toOutputNode", "isDump".
void to_json(ofJson& json, const Connection& connection);
// Reads those seven keys by the set file's rules (SetFileRead.h): false,
// leaving connection as it was, when the element is not an object or a value
// fails to read.
bool readConnection(const ofJson& json, Connection& connection);
