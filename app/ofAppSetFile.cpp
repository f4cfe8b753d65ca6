// Set files: the whole graph as one JSON document (".vrk").
//
// Reading is strict where a value is needed: a string only from a JSON
// string, a boolean only from a JSON boolean, a number from a number or a
// boolean. A value that fails to read fails the whole load. A load reads and
// checks the whole file first, the new modules' pages loaded off the graph,
// and only a file read whole replaces the open set; a failed one leaves the
// open set, its title and its view as they were, with the reason logged.

#include <array>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>

#include "EndpointEntry.h"
#include "NodeKey.h"
#include "PythonML.h"
#include "SetFileRead.h"
#include "UserFolders.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

namespace {

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool read, const std::string& what) {
    if (!read) throw ReadError(what);
}

// The elements of a list key: none for null or missing, an object's member
// values in key order.
std::vector<ofJson*> elements(ofJson& document, const char* key) {
    std::vector<ofJson*> out;
    auto list = document.find(key);
    if (list == document.end() || list->is_null()) return out;
    if (!list->is_array() && !list->is_object())
        throw ReadError(std::string("\"") + key + "\" is not a list");
    for (ofJson& e : *list)
        out.push_back(&e);
    return out;
}

bool isKey(const ofJsonPlace& place, const char* key) {
    return place.key && *place.key == key;
}

// The lists of a set file read into tables: a Concatenate page's units
// ("/Modules/<i>/data/points") and a Gesture page's samples
// ("/Modules/<i>/data/gestures/<j>/data"). An Interpolate page's points sit
// at the first place too; they hold objects, so they go into the document.
bool tabledInSetFile(std::span<const ofJsonPlace> path) {
    if (path.size() != 4 && path.size() != 6) return false;
    if (!isKey(path[0], "Modules") || path[1].key || !isKey(path[2], "data")) return false;
    if (path.size() == 4) return isKey(path[3], "points");
    return isKey(path[3], "gestures") && !path[4].key && isKey(path[5], "data");
}

// The tables under a module's data, their pointers made relative to it
// ("/points"), taken out of tables.
ofJsonTables tablesOfModule(ofJsonTables& tables, std::size_t index) {
    ofJsonTables out;
    const std::string prefix = "/Modules/" + std::to_string(index) + "/data/";
    auto it = tables.lower_bound(prefix);
    while (it != tables.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        auto next = std::next(it);
        auto node = tables.extract(it);
        node.key().erase(0, prefix.size() - 1);
        out.insert(std::move(node));
        it = next;
    }
    return out;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The set files' chooser: "Set files (*.vrk)" first, "All files" besides,
// opening in the open set's folder when it has one, else where a set was
// last chosen.
ofFileDialogRequest setFileRequest(ofFileDialogRequest::Kind kind, const std::string& folder) {
    ofFileDialogRequest request;
    request.kind = kind;
    request.title = kind == ofFileDialogRequest::Save ? "Save VRK set" : "Load VRK set";
    request.defaultName = "untitled.vrk";
    request.startFolder = folder;
    request.filters = {{"Set files (*.vrk)", {"*.vrk", "*.VRK"}}, {"All files", {"*"}}};
    request.purpose = "sets";
    return request;
}

// Returned as it came, not through a conditional expression, whose result
// would be a copy of the list (of every module's page data).
ofJson listOrNull(ofJson array) {
    if (array.empty()) return nullptr;
    return array;
}

ofJson endpointJson(const VRKNode& node, OscAddressForm addressForm,
                    const OscOutputOptions& oscOptions = {}) {
    return EndpointEntry{node.getName(), node.getPosition(), addressForm, {}, oscOptions};
}

}  // namespace

ofJson ofApp::setDocument() {
    ofJson mods = ofJson::array();
    for (auto& module : graph.modules())
        mods.push_back(moduleDocument(*module));
    return setDocument(std::move(mods));
}

ofJson ofApp::graphStructure() {
    ofJson mods = ofJson::array();
    for (auto& module : graph.modules())
        mods.push_back(moduleEntry(module->node()));
    return setDocument(std::move(mods));
}

ofJson ofApp::moduleEntry(const VRKNode& node) {
    const std::string& name = node.getName();
    return {{"type", name.substr(0, name.find('/'))},
            {"id", node.getId()},
            {"x", node.getPosition().x},
            {"y", node.getPosition().y},
            {"inputs", node.getNumInputs()},
            {"outputs", node.getNumOutputs()}};
}

ofJson ofApp::moduleDocument(ModuleInterface& module) {
    ofJson entry = moduleEntry(module.node());
    entry["data"] = module.saveJson();
    return entry;
}

ofJson ofApp::setDocument(ofJson mods) {
    ofJson in = ofJson::array(), out = ofJson::array(), conns = ofJson::array();
    for (const VRKNode& node : graph.inputNodes()) {
        EndpointEntry entry{node.getName(), node.getPosition(), OscAddressForm::compatible, {}};
        std::optional<NodeKey> key = parseNodeKey(node.getName());
        if (key && key->kind == NodeKey::Kind::oscIn) entry.oscQuery = getOscQuery(key->port);
        in.push_back(entry);
    }
    for (const VRKNode& node : graph.outputNodes()) {
        std::optional<NodeKey> key = parseNodeKey(node.getName());
        auto osc = key && key->kind == NodeKey::Kind::oscOut ? oscSenders.find(key->hostAndPort())
                                                             : oscSenders.end();
        if (osc != oscSenders.end())
            out.push_back(endpointJson(node, osc->second.addressForm, osc->second.gate.options()));
        else
            out.push_back(endpointJson(node, OscAddressForm::compatible));
    }
    for (const Connection& c : graph.connections())
        conns.push_back(c);
    // Moved, not copied: an autosave builds this in a frame.
    return {{"VRK_Version", 2},
            {"in", listOrNull(std::move(in))},
            {"out", listOrNull(std::move(out))},
            {"Modules", listOrNull(std::move(mods))},
            {"Connections", listOrNull(std::move(conns))}};
}

void ofApp::saveSet() {
    if (saveToSession()) return;
    ofFileDialogResult chosen =
        ofSystemFileDialog(setFileRequest(ofFileDialogRequest::Save, lastFolder));
    if (!chosen.bSuccess) return;
    storeChooserFolders();
    std::string path = chosen.getPath();
    std::vector<std::string> parts = ofSplitString(path, ".");
    if (parts.back() != "vrk") path += ".vrk";
    // A failed write is logged by the writer, which leaves an earlier file
    // of that name and its backups whole; the title keeps naming the set as
    // last saved, and keeps its modified mark.
    if (!writeSetFile(path, setDocument())) return;
    fileName = chosen.getName();
    lastFolder = path.substr(0, path.find(fileName));
    followSetFolder();
    markSaved();
    setTitle(fileName);
}

bool ofApp::writeSetFile(const std::filesystem::path& path, const ofJson& document) {
    return ofSavePrettyJson(path, document, setFileBackups);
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

// An element of a list, for the log of a refused load: "Modules[2]" is
// the third module.
std::string elementName(const char* list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

}  // namespace

// What a set file adds to the cleared graph, in the file's orders: read
// whole before the open set is touched.
struct LoadedSet {
    // An OSC endpoint by its key, or a MIDI device connected now.
    struct Endpoint {
        std::optional<NodeKey> osc;
        std::string device;
        glm::vec2 position;
        OscAddressForm addressForm = OscAddressForm::compatible;
        OscQuerySetting oscQuery;
        OscOutputOptions oscOptions = {};
    };
    std::vector<Endpoint> inputs, outputs;
    // Their pages set up and loaded; counted as if in the cleared graph.
    Graph::ModuleList modules;
    std::map<std::string, int> idCounters;
    std::vector<Connection> connections;
};

void ofApp::loadSet() {
    ofFileDialogResult chosen =
        ofSystemFileDialog(setFileRequest(ofFileDialogRequest::Load, lastFolder));
    if (!chosen.bSuccess) return;
    storeChooserFolders();
    openSet(chosen.getPath());
}

bool ofApp::openSet(const std::string& path) {
    std::string refused;
    ofJsonReadResult read;
    ofJsonTables tables;
    if (!endsWith(path, "vrk"))
        refused = "its name does not end in \"vrk\"";
    else if (read = setReading == SetReading::tabled
                        ? ofReadJsonWithTables(path, setfile::kFileBounds, tabledInSetFile, tables)
                        : ofReadJson(path, setfile::kFileBounds);
             !read.ok())
        refused = read.error;
    if (!refused.empty()) {
        ofLogError("ofApp") << "Error loading set from " << path << ": " << refused
                            << "; the open set is kept";
        return false;
    }
    if (!openSetDocument(read.document, path, &tables)) return false;
    fileName = std::filesystem::path(path).filename().string();
    lastFolder = path.substr(0, path.find(fileName));
    followSetFolder();
    markSaved();
    setTitle(fileName);
    return true;
}

bool ofApp::openSetDocument(ofJson& document, const std::string& source, ofJsonTables* tables) {
    takeMidiPorts();  // the set's MIDI devices are looked up in the lists
    ofJsonTables none;
    LoadedSet set;
    std::string refused;
    if (!document.is_object()) {
        refused = "it holds no JSON object";
    } else if (!document.contains("VRK_Version")) {
        refused = "it has no \"VRK_Version\"";
    } else {
        try {
            readSet(document, tables ? *tables : none, set);
        } catch (const std::exception& e) {
            // Page data that fails to read throws too; the modules made so far
            // go with set, never having been in the graph.
            refused = e.what();
        }
    }
    if (!refused.empty()) {
        ofLogError("ofApp") << "Error loading set from " << source << ": " << refused
                            << "; the open set is kept";
        return false;
    }
    viewMode = ViewMode::graph;
    // Undoable back to the set before, which the step holds whole.
    std::string before = wholeSetState();
    clearSet();
    applySet(set);
    recordWholeSetStep(std::move(before));
    return true;
}

void ofApp::readSet(ofJson& document, ofJsonTables& tables, LoadedSet& set) {
    // An OSC endpoint of the wrong list or of no known form is skipped; one
    // that is added needs its position. A MIDI device not connected now is
    // added all the same, its node greyed until the device appears; but
    // without a position it is skipped, as such entries were before.
    auto readEndpoints = [&](const char* list, bool input, std::vector<LoadedSet::Endpoint>& out) {
        const std::map<std::string, std::string>& devices = input ? midiInPorts : midiOutPorts;
        const NodeKey::Kind osc = input ? NodeKey::Kind::oscIn : NodeKey::Kind::oscOut;
        std::size_t index = 0;
        for (const ofJson* e : elements(document, list)) {
            const std::string where = elementName(list, index++);
            EndpointEntry entry;
            require(readEndpointEntry(*e, entry), where + " does not read as an endpoint");
            std::optional<NodeKey> key = parseNodeKey(entry.port);
            std::string device = midiEntryDevice(entry.port);
            const bool midi =
                !device.empty() && (entry.position.has_value() || devices.count(device));
            if (!midi && !(key && key->kind == osc)) continue;
            require(entry.position.has_value(), where + " (" + entry.port + ") has no position");
            if (midi)
                out.push_back({std::nullopt,
                               std::move(device),
                               *entry.position,
                               OscAddressForm::compatible,
                               {}});
            else
                out.push_back({std::move(*key),
                               {},
                               *entry.position,
                               entry.addressForm,
                               entry.oscQuery,
                               entry.oscOptions});
        }
    };
    readEndpoints("in", true, set.inputs);
    readEndpoints("out", false, set.outputs);

    // Made and loaded off the graph, counted from no modules, as they will
    // be in the cleared graph.
    std::size_t index = 0;
    const bool modulesListed = document.contains("Modules") && document["Modules"].is_array();
    for (ofJson* e : elements(document, "Modules")) {
        // Tables are read only from a list of modules, by index.
        ofJsonTables pageTables;
        if (modulesListed && !tables.empty()) pageTables = tablesOfModule(tables, index);
        const std::string where = elementName("Modules", index++);
        std::string type;
        int id = 0;
        float x = 0, y = 0;
        require(e->is_object() && setfile::readString(*e, "type", type) &&
                    setfile::readInt(*e, "id", id) && setfile::readPosition(*e, "y", y) &&
                    setfile::readPosition(*e, "x", x),
                where + " does not read as a module");
        std::unique_ptr<ModuleInterface> module = makeStoredModule(type, x, y, id, set.idCounters);
        if (!module) continue;
        module->node().setPosition(x, y);
        // Shown first in the graph view, where no page is: a page draws what
        // it loaded when it is first on screen, not while the set is read.
        module->setOnScreen(false);
        const bool loaded = pageTables.empty()
                                ? module->loadJson(setfile::member(*e, "data"))
                                : module->loadJsonWithTables((*e)["data"], pageTables);
        require(loaded,
                where + " (" + module->node().getName() + ") has page data that does not read");
        module->node().draw();
        set.modules.push_back(std::move(module));
    }

    // An endpoint of a connection is an OSC one or a MIDI device of its
    // direction, connected now or added by the set; between modules anything
    // goes (a missing one carries nothing).
    auto validEndpoint = [](const std::string& name, NodeKey::Kind midi,
                            const std::map<std::string, std::string>& devices,
                            const std::vector<LoadedSet::Endpoint>& added) {
        std::optional<NodeKey> key = parseNodeKey(name);
        if (!key) return false;
        if (key->isOsc()) return true;
        if (key->kind != midi) return false;
        if (devices.count(key->device)) return true;
        for (const LoadedSet::Endpoint& e : added)
            if (!e.osc && e.device == key->device) return true;
        return false;
    };
    auto validSource = [&](const Connection& c) {
        return !c.fromInputNode ||
               validEndpoint(c.fromId, NodeKey::Kind::midiIn, midiInPorts, set.inputs);
    };
    auto validTarget = [&](const Connection& c) {
        return !c.toOutputNode ||
               validEndpoint(c.toId, NodeKey::Kind::midiOut, midiOutPorts, set.outputs);
    };
    index = 0;
    for (const ofJson* e : elements(document, "Connections")) {
        Connection c;
        require(readConnection(*e, c),
                elementName("Connections", index++) + " does not read as a connection");
        if (validSource(c) && validTarget(c)) set.connections.push_back(std::move(c));
    }
}

void ofApp::applySet(LoadedSet& set) {
    for (LoadedSet::Endpoint& e : set.inputs) {
        if (e.osc) {
            addOscIn(e.osc->port, e.position.x, e.position.y, e.oscQuery);
        } else {
            addMidiIn(e.device, e.position.x, e.position.y);
            setMidiToggle("Midi In", e.device, true);
        }
    }
    for (LoadedSet::Endpoint& e : set.outputs) {
        if (e.osc) {
            addOscOut(e.osc->host, e.osc->port, e.position.x, e.position.y, e.addressForm,
                      e.oscOptions);
        } else {
            addMidiOut(e.device, e.position.x, e.position.y);
            setMidiToggle("Midi Out", e.device, true);
        }
    }
    // Toggles for the set's devices that are not listed now.
    fillMidiFolders();
    for (std::unique_ptr<ModuleInterface>& module : set.modules)
        graph.addModule(std::move(module));
    set.modules.clear();
    moduleIdCounters = set.idCounters;
    for (Connection& c : set.connections)
        graph.connect(std::move(c));
}

void ofApp::followSetFolder() {
    PythonML::setExportFolder(
        defaultExportFolder(processEnvironment, lastFolder, installed).string());
}
