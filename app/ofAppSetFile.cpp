// Set files: the whole graph as one JSON document (".vrk").
//
// Reading is strict where a value is needed: a string only from a JSON
// string, a boolean only from a JSON boolean, a number from a number or a
// boolean. A value that fails to read fails the whole load, which then ends
// with an empty graph, never with half a set.

#include <filesystem>
#include <stdexcept>

#include "EndpointEntry.h"
#include "NodeKey.h"
#include "SetFileRead.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

namespace {

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool read, const char* what) {
    if (!read) throw ReadError(what);
}

// The elements of a list key: none for null or missing, an object's member
// values in key order.
std::vector<const ofJson*> elements(const ofJson& document, const char* key) {
    std::vector<const ofJson*> out;
    const ofJson& list = setfile::member(document, key);
    if (list.is_null()) return out;
    if (!list.is_array() && !list.is_object())
        throw ReadError(std::string("\"") + key + "\" is not a list");
    for (const ofJson& e : list)
        out.push_back(&e);
    return out;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

ofJson listOrNull(ofJson array) {
    return array.empty() ? ofJson(nullptr) : array;
}

ofJson endpointJson(const VRKNode& node) {
    return EndpointEntry{node.getName(), node.getPosition()};
}

}  // namespace

ofJson ofApp::setDocument() {
    ofJson in = ofJson::array(), out = ofJson::array(), mods = ofJson::array(),
           conns = ofJson::array();
    for (const VRKNode& node : graph.inputNodes())
        in.push_back(endpointJson(node));
    for (const VRKNode& node : graph.outputNodes())
        out.push_back(endpointJson(node));
    for (auto& module : graph.modules()) {
        VRKNode& node = module->node();
        const std::string& name = node.getName();
        mods.push_back({{"type", name.substr(0, name.find('/'))},
                        {"id", node.getId()},
                        {"x", node.getPosition().x},
                        {"y", node.getPosition().y},
                        {"inputs", node.getNumInputs()},
                        {"outputs", node.getNumOutputs()},
                        {"data", module->saveJson()}});
    }
    for (const Connection& c : graph.connections())
        conns.push_back(c);
    return {{"VRK_Version", 2},
            {"in", listOrNull(in)},
            {"out", listOrNull(out)},
            {"Modules", listOrNull(mods)},
            {"Connections", listOrNull(conns)}};
}

void ofApp::saveSet() {
    if (saveToSession()) return;
    ofFileDialogResult chosen = ofSystemSaveDialog("untitled.vrk", "Save VRK set");
    if (!chosen.bSuccess) return;
    std::string path = chosen.getPath();
    std::vector<std::string> parts = ofSplitString(path, ".");
    if (parts.back() != "vrk") path += ".vrk";
    // A failed write is logged by the writer, which leaves an earlier file
    // of that name whole.
    ofSavePrettyJson(path, setDocument());
    fileName = chosen.getName();
    lastFolder = path.substr(0, path.find(fileName));
    setTitle(fileName);
}

void ofApp::loadSet() {
    ofFileDialogResult chosen = ofSystemLoadDialog("Load VRK set", false, lastFolder);
    if (!chosen.bSuccess) return;
    openSet(chosen.getPath());
}

bool ofApp::openSet(const std::string& path) {
    viewMode = 0;
    clearSet();
    ofJson document = ofLoadJson(path);
    if (!endsWith(path, "vrk")) return false;
    if (!document.is_object() || !document.contains("VRK_Version")) return false;
    try {
        readSet(document);
    } catch (const std::exception&) {
        // Page data that fails to read throws too; either way nothing of the
        // set is kept.
        clearSet();
        return false;
    }
    fileName = std::filesystem::path(path).filename().string();
    lastFolder = path.substr(0, path.find(fileName));
    setTitle(fileName);
    return true;
}

namespace {

// The device a MIDI endpoint entry names: all after its first ":". The list
// an entry is in says whether it is an input or an output, so the text
// before the ":" is not looked at, save that "osc" there makes it no MIDI
// entry at all. Empty for an entry without a ":".
std::string midiEntryDevice(const std::string& port) {
    const std::size_t colon = port.find(':');
    if (colon == std::string::npos || port.compare(0, colon, "osc") == 0) return {};
    return port.substr(colon + 1);
}

}  // namespace

void ofApp::readSet(const ofJson& document) {
    // An OSC endpoint of the wrong list or of no known form, and a MIDI
    // device not connected now, are skipped; one that is added needs its
    // position.
    for (const ofJson* e : elements(document, "in")) {
        EndpointEntry entry;
        require(readEndpointEntry(*e, entry), "an endpoint does not read");
        std::optional<NodeKey> key = parseNodeKey(entry.port);
        const std::string device = midiEntryDevice(entry.port);
        bool midi = !device.empty() && midiInPorts.count(device);
        bool osc = key && key->kind == NodeKey::Kind::oscIn;
        if (!osc && !midi) continue;
        require(entry.position.has_value(), "an endpoint has no position");
        if (midi) {
            addMidiIn(device, entry.position->x, entry.position->y);
            setMidiToggle("Midi In", device, true);
        } else {
            addOscIn(key->port, entry.position->x, entry.position->y);
        }
    }
    for (const ofJson* e : elements(document, "out")) {
        EndpointEntry entry;
        require(readEndpointEntry(*e, entry), "an endpoint does not read");
        std::optional<NodeKey> key = parseNodeKey(entry.port);
        const std::string device = midiEntryDevice(entry.port);
        bool midi = !device.empty() && midiOutPorts.count(device);
        bool osc = key && key->kind == NodeKey::Kind::oscOut;
        if (!osc && !midi) continue;
        require(entry.position.has_value(), "an endpoint has no position");
        if (midi) {
            addMidiOut(device, entry.position->x, entry.position->y);
            setMidiToggle("Midi Out", device, true);
        } else {
            addOscOut(key->host, key->port, entry.position->x, entry.position->y);
        }
    }
    for (const ofJson* e : elements(document, "Modules")) {
        std::string type;
        int id = 0;
        float x = 0, y = 0;
        require(e->is_object() && setfile::readString(*e, "type", type) &&
                    setfile::readInt(*e, "id", id) && setfile::readPosition(*e, "y", y) &&
                    setfile::readPosition(*e, "x", x),
                "a module does not read");
        int index = addModuleWithId(type, x, y, id);
        if (index < 0) continue;
        ModuleInterface& module = graph.module(std::size_t(index));
        module.node().setPosition(x, y);
        require(module.loadJson(setfile::member(*e, "data")), "a module's page data was refused");
        module.node().draw();
    }
    // An endpoint of a connection is an OSC one or a MIDI device connected
    // now; between modules anything goes (a missing one carries nothing).
    auto validEndpoint = [](const std::string& name, NodeKey::Kind midi,
                            const std::map<std::string, std::string>& devices) {
        std::optional<NodeKey> key = parseNodeKey(name);
        return key && (key->isOsc() || (key->kind == midi && devices.count(key->device)));
    };
    auto validSource = [&](const Connection& c) {
        return !c.fromInputNode || validEndpoint(c.fromId, NodeKey::Kind::midiIn, midiInPorts);
    };
    auto validTarget = [&](const Connection& c) {
        return !c.toOutputNode || validEndpoint(c.toId, NodeKey::Kind::midiOut, midiOutPorts);
    };
    for (const ofJson* e : elements(document, "Connections")) {
        Connection c;
        require(readConnection(*e, c), "a connection does not read");
        if (validSource(c) && validTarget(c)) graph.connect(c);
    }
}
