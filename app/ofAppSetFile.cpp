// Set files: the whole graph as one JSON document (".vrk").
//
// Reading is strict where a value is needed: a string only from a JSON
// string, a boolean only from a JSON boolean, a number from a number or a
// boolean. A value that fails to read fails the whole load, which then ends
// with an empty graph, never with half a set.

#include <cmath>
#include <limits>
#include <stdexcept>

#include "NodeKey.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

namespace {

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const ofJson& member(const ofJson& object, const char* key) {
    static const ofJson missing;
    if (!object.is_object()) throw ReadError("an element is not an object");
    auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

std::string readString(const ofJson& object, const char* key) {
    const ofJson& v = member(object, key);
    if (!v.is_string()) throw ReadError(std::string("\"") + key + "\" is not a string");
    return v.get<std::string>();
}

bool readBool(const ofJson& object, const char* key) {
    const ofJson& v = member(object, key);
    if (!v.is_boolean()) throw ReadError(std::string("\"") + key + "\" is not a boolean");
    return v.get<bool>();
}

double readNumber(const ofJson& object, const char* key) {
    const ofJson& v = member(object, key);
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (!v.is_number()) throw ReadError(std::string("\"") + key + "\" is not a number");
    return v.get<double>();
}

// A node's position: a number that a float holds. One beyond the float range
// would become infinite, which no set file can hold again.
float readPosition(const ofJson& object, const char* key) {
    double d = readNumber(object, key);
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max())))
        throw ReadError(std::string("\"") + key + "\" does not fit a position");
    return float(d);
}

int readInt(const ofJson& object, const char* key) {
    double d = readNumber(object, key);
    // Fractions are cut off; values beyond the int range are refused.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        throw ReadError(std::string("\"") + key + "\" is out of range");
    return int(d);
}

// The elements of a list key: none for null or missing, an object's member
// values in key order.
std::vector<const ofJson*> elements(const ofJson& document, const char* key) {
    std::vector<const ofJson*> out;
    const ofJson& list = member(document, key);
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
    return {{"port", node.getName()}, {"x", node.getPosition().x}, {"y", node.getPosition().y}};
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
        conns.push_back({{"fromId", c.fromId},
                         {"toId", c.toId},
                         {"fromOutput", c.fromOutput},
                         {"toInput", c.toInput},
                         {"fromInputNode", c.fromInputNode},
                         {"toOutputNode", c.toOutputNode},
                         {"isDump", c.isDump}});
    return {{"VRK_Version", 2},
            {"in", listOrNull(in)},
            {"out", listOrNull(out)},
            {"Modules", listOrNull(mods)},
            {"Connections", listOrNull(conns)}};
}

void ofApp::saveSet() {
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
    viewMode = 0;
    clearSet();
    ofJson document = ofLoadJson(chosen.getPath());
    if (!endsWith(chosen.getPath(), "vrk")) return;
    if (!document.is_object() || !document.contains("VRK_Version")) return;
    try {
        readSet(document);
    } catch (const std::exception&) {
        // Page data that fails to read throws too; either way nothing of the
        // set is kept.
        clearSet();
        return;
    }
    fileName = chosen.getName();
    lastFolder = chosen.getPath().substr(0, chosen.getPath().find(fileName));
    setTitle(fileName);
}

void ofApp::readSet(const ofJson& document) {
    // An endpoint of the wrong list, of no known form or of a MIDI device
    // not connected now is skipped. The position is read only for an element
    // that is added: a skipped one may lack it.
    for (const ofJson* e : elements(document, "in")) {
        std::optional<NodeKey> key = parseNodeKey(readString(*e, "port"));
        if (!key) continue;
        if (key->kind == NodeKey::Kind::oscIn) {
            addOscIn(key->port, readPosition(*e, "x"), readPosition(*e, "y"));
        } else if (key->kind == NodeKey::Kind::midiIn && midiInPorts.count(key->device)) {
            addMidiIn(key->device, readPosition(*e, "x"), readPosition(*e, "y"));
            setMidiToggle("Midi In", key->device, true);
        }
    }
    for (const ofJson* e : elements(document, "out")) {
        std::optional<NodeKey> key = parseNodeKey(readString(*e, "port"));
        if (!key) continue;
        if (key->kind == NodeKey::Kind::oscOut) {
            addOscOut(key->host, key->port, readPosition(*e, "x"), readPosition(*e, "y"));
        } else if (key->kind == NodeKey::Kind::midiOut && midiOutPorts.count(key->device)) {
            addMidiOut(key->device, readPosition(*e, "x"), readPosition(*e, "y"));
            setMidiToggle("Midi Out", key->device, true);
        }
    }
    for (const ofJson* e : elements(document, "Modules")) {
        std::string type = readString(*e, "type");
        int id = readInt(*e, "id");
        float y = readPosition(*e, "y"), x = readPosition(*e, "x");
        int index = addModuleWithId(type, x, y, id);
        if (index < 0) continue;
        ModuleInterface& module = *graph.modules()[std::size_t(index)];
        module.node().setPosition(x, y);
        if (!module.loadJson(member(*e, "data")))
            throw ReadError("a module's page data was refused");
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
        c.fromId = readString(*e, "fromId");
        c.toId = readString(*e, "toId");
        c.fromOutput = readInt(*e, "fromOutput");
        c.toInput = readInt(*e, "toInput");
        c.fromInputNode = readBool(*e, "fromInputNode");
        c.toOutputNode = readBool(*e, "toOutputNode");
        c.isDump = readBool(*e, "isDump");
        if (validSource(c) && validTarget(c)) graph.connect(c);
    }
}
