#pragma once
// Set files for the program's tests: modules between an OSC In and an OSC
// Out on loopback ports, as the program saves them.

#include <string>

#include "ofJson.h"

namespace setdoc {

inline ofJson connection(const std::string& from, const std::string& to, bool fromInput,
                         bool toOutput) {
    return {{"fromId", from},
            {"toId", to},
            {"fromOutput", 0},
            {"toInput", 0},
            {"fromInputNode", fromInput},
            {"toOutputNode", toOutput},
            {"isDump", false}};
}

// The first module of its type, one input and one output.
inline ofJson module(const std::string& type, double x, double y, const ofJson& data) {
    return {{"type", type}, {"id", 1},      {"x", x},      {"y", y},
            {"inputs", 1},  {"outputs", 1}, {"data", data}};
}

// OSC In on port in to one module of type holding data, the module to OSC
// Out on 127.0.0.1 port out.
inline ofJson throughOneModule(const std::string& type, const ofJson& data, int in, int out) {
    const std::string inName = "osc:" + std::to_string(in);
    const std::string outName = "osc:127.0.0.1:" + std::to_string(out);
    const std::string name = type + "/1";
    return {{"VRK_Version", 2},
            {"in", {{{"port", inName}, {"x", 0.1}, {"y", 0.5}}}},
            {"out", {{{"port", outName}, {"x", 0.8}, {"y", 0.5}}}},
            {"Modules", ofJson::array({module(type, 0.4, 0.3, data)})},
            {"Connections", ofJson::array({connection(inName, name, true, false),
                                           connection(name, outName, false, true)})}};
}

}  // namespace setdoc
