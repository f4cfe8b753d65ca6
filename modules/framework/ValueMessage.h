#pragma once
// One value sent by a module: an output name or address and its value. The
// element of the map outputs and of the page output queues.

#include <string>

struct ValueMessage {
    std::string name;
    float value = 0;

    bool operator==(const ValueMessage&) const = default;
};
