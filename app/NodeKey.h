#pragma once
// The typed name of a graph node. Connections, set files and the menu hold
// node names as text; this is that text taken apart once, and the one place
// that knows the forms:
//
//   MIDI input    "in:" and the device's display name
//   MIDI output   "out:" and the device's display name
//   OSC input     "osc:" and the port
//   OSC output    "osc:", the host, ":" and the port
//   module        the type key, "/" and the id
//
// A display name is all that follows the prefix and may itself hold ":"
// (MIDI systems name ports "client:port"). A port is the text as typed or
// stored, digits only, of a value up to 65535: "09000" and "9000" are two
// endpoints on one UDP port. A host is any text without ":" (the menu lets
// it be empty). A module's id is a decimal int as the graph writes it.

#include <optional>
#include <string>
#include <string_view>

struct NodeKey {
    enum class Kind { midiIn, midiOut, oscIn, oscOut, module };

    Kind kind = Kind::module;
    std::string device;  // MIDI: the display name
    std::string host;    // OSC output
    std::string port;    // OSC input and output
    std::string type;    // module: the type key as stored
    int id = 0;          // module

    static NodeKey midiIn(std::string device);
    static NodeKey midiOut(std::string device);
    static NodeKey oscIn(std::string port);
    static NodeKey oscOut(std::string host, std::string port);
    static NodeKey module(std::string type, int id);

    bool isMidi() const { return kind == Kind::midiIn || kind == Kind::midiOut; }
    bool isOsc() const { return kind == Kind::oscIn || kind == Kind::oscOut; }
    // The key of ofApp's OSC sender map: host, ":" and port.
    std::string hostAndPort() const { return host + ":" + port; }

    bool operator==(const NodeKey&) const = default;
};

// The key a node name stands for; nothing for text of no form above.
std::optional<NodeKey> parseNodeKey(std::string_view name);
// The node name of a key; parseNodeKey gives the key back.
std::string formatNodeKey(const NodeKey& key);
// A port as the OSC forms hold it: digits only, not empty, at most 65535.
bool isPortText(std::string_view text);
