// Endpoint nodes: MIDI and OSC inputs and outputs.

#include <algorithm>

#include "ofApp.h"

bool ofApp::removeEndpointNode(std::vector<VRKNode>& list, const std::string& name, bool bySource) {
    auto node = std::find_if(list.begin(), list.end(),
                             [&](const VRKNode& n) { return n.getName() == name; });
    if (node == list.end()) return false;
    list.erase(node);
    std::erase_if(connections,
                  [&](const Connection& c) { return (bySource ? c.fromId : c.toId) == name; });
    return true;
}

void ofApp::removeMidiIn(const std::string& device) {
    removeEndpointNode(inputNodes, "in:" + device, true);
}

void ofApp::removeMidiOut(const std::string& device) {
    removeEndpointNode(outputNodes, "out:" + device, false);
}

void ofApp::removeOscIn(const std::string& port) {
    removeEndpointNode(inputNodes, "osc:" + port, true);
}

void ofApp::removeOscOut(const std::string& host, const std::string& port) {
    removeEndpointNode(outputNodes, "osc:" + host + ":" + port, false);
}

void ofApp::removeEndpoint(const std::vector<std::string>& parts, bool input, bool output) {
    if (parts.size() < 2) return;
    bool osc = parts[0] == "osc";
    if (input) {
        if (osc)
            removeOscIn(parts[1]);
        else
            removeMidiIn(parts[1]);
    } else if (output) {
        if (osc)
            removeOscOut(parts[1], parts.size() > 2 ? parts[2] : "");
        else
            removeMidiOut(parts[1]);
    }
}
