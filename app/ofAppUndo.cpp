// Undo and redo. A step holds the state of one unit before and after an
// edit, as JSON text:
//
//   the graph   graphStructure(): endpoints, modules' types, ids and places,
//               connections. A module the step added carries its page data
//               in the state after, one it removed in the state before, so
//               that either way the module can be made again; "New" and
//               "Load" keep every module's data on both sides, the side
//               after taken when the step is first undone.
//   a page      the module's saveJson(), under its node name.
//
// The state as of the last step is kept per unit (graphState, pageStates),
// so that a new step takes one snapshot: the state after. What may have
// changed is known cheaply, never by comparing every page each frame: the
// graph's revision moved or a gesture in the graph view ended; a gesture on
// a page view ended (the pages it reached), or a page counted an edit of its
// own (Page::editCount). Only those units are saved again and compared; a
// page whose data revision (Page::dataRevision) has not moved since its state
// was taken is known to be as it was, and is not saved at all.
//
// A page's state is taken before the gesture reaches it (GestureStart), the
// first time, and again whenever values came in from MIDI, OSC or a
// connection since: the step then undoes the gesture alone, not the values
// that came before it.

#include <set>

#include "Connection.h"
#include "EndpointEntry.h"
#include "NodeKey.h"
#include "ofApp.h"
#include "ofJsonText.h"
#include "ofLog.h"

namespace {

std::string moduleName(const ofJson& entry) {
    return entry.at("type").get<std::string>() + "/" + std::to_string(entry.at("id").get<int>());
}

std::set<std::string> moduleNames(const ofJson& state) {
    std::set<std::string> names;
    const ofJson& mods = state["Modules"];
    if (mods.is_array())
        for (const ofJson& entry : mods)
            names.insert(moduleName(entry));
    return names;
}

const ofJson& listOf(const ofJson& state, const char* key) {
    static const ofJson empty = ofJson::array();
    auto it = state.find(key);
    return it != state.end() && it->is_array() ? *it : empty;
}

}  // namespace

std::string ofApp::wholeSetState() {
    // Each page's text as the page writes it, in place of its data: a page
    // of much data writes it faster than it builds it as JSON values.
    ofJson mods = ofJson::array();
    std::vector<std::string> pages;
    for (auto& module : graph.modules()) {
        ofJson entry = moduleEntry(module->node());
        entry["data"] = ofJsonPieceMarker(pages.size());
        mods.push_back(std::move(entry));
        pages.push_back(module->saveText());
    }
    if (std::optional<std::string> text = ofJsonDumpWithPieces(setDocument(std::move(mods)), pages))
        return std::move(*text);
    return setDocument().dump();
}

void ofApp::recordUndoSteps() {
    for (auto& module : graph.modules()) {
        const std::string& name = module->node().getName();
        const uint64_t count = module->editCount();
        auto seen = pageEditCounts.find(name);
        if (seen == pageEditCounts.end()) {
            pageEditCounts.emplace(name, count);
        } else if (seen->second != count) {
            seen->second = count;
            pagesTouched.push_back(name);
        }
    }
    if (!pagesTouched.empty()) {
        std::vector<std::string> touched = std::exchange(pagesTouched, {});
        std::set<std::string> done;
        for (const std::string& name : touched)
            if (done.insert(name).second)
                if (ModuleInterface* module = graph.moduleNamed(name)) recordPageStep(*module);
    }
    if (graphTouched || graph.revision() != graphStateRevision) recordGraphStep();
}

void ofApp::recordGraphStep() {
    graphTouched = false;
    graphStateRevision = graph.revision();
    ofJson after = graphStructure();
    std::string text = after.dump();
    if (text == graphState) return;
    ofJson before = ofJson::parse(graphState);
    const std::set<std::string> namesBefore = moduleNames(before);
    const std::set<std::string> namesAfter = moduleNames(after);
    // What a removed module held, as taken just before it went.
    if (before["Modules"].is_array())
        for (ofJson& entry : before["Modules"]) {
            const std::string name = moduleName(entry);
            if (namesAfter.count(name)) continue;
            auto state = pageStates.find(name);
            entry["data"] =
                state != pageStates.end() ? ofJson::parse(state->second.text) : ofJson();
            if (state != pageStates.end()) pageStates.erase(state);
            pageEditCounts.erase(name);
        }
    if (after["Modules"].is_array())
        for (ofJson& entry : after["Modules"]) {
            const std::string name = moduleName(entry);
            if (namesBefore.count(name)) continue;
            ModuleInterface* module = graph.moduleNamed(name);
            if (!module) continue;
            ++pageSnapshots;
            entry["data"] = module->saveJson();
            pageStates[name] = {entry["data"].dump(), module->dataRevision()};
        }
    history.push({"", before.dump(), after.dump()});
    graphState = std::move(text);
}

ofApp::PageState ofApp::pageSnapshot(ModuleInterface& module) {
    ++pageSnapshots;
    // The revision before the saving: a change made meanwhile moves it on.
    std::optional<uint64_t> revision = module.dataRevision();
    return {module.saveText(), revision};
}

const std::string& ofApp::keepPageState(ModuleInterface& module) {
    const std::string& name = module.node().getName();
    auto state = pageStates.find(name);
    const std::optional<uint64_t> revision = module.dataRevision();
    if (state != pageStates.end() && revision && state->second.revision == revision)
        return state->second.text;
    PageState& kept = pageStates[name];
    kept = pageSnapshot(module);
    return kept.text;
}

void ofApp::recordPageStep(ModuleInterface& module) {
    const std::string& name = module.node().getName();
    auto state = pageStates.find(name);
    if (state == pageStates.end()) {
        pageStates.emplace(name, pageSnapshot(module));
        return;
    }
    const std::optional<uint64_t> revision = module.dataRevision();
    if (revision && state->second.revision == revision) return;
    PageState now = pageSnapshot(module);
    if (state->second.text == now.text) {
        state->second.revision = now.revision;
        return;
    }
    history.push({name, state->second.text, now.text});
    state->second = std::move(now);
}

void ofApp::recordWholeSetStep(std::string before) {
    // The set after is what stands when the step is first undone, taken
    // then: the load or "New" itself does not pay for it.
    history.push({"", std::move(before), std::string(), true});
    graphState = graphStructure().dump();
    graphStateRevision = graph.revision();
    graphTouched = false;
    pageStates.clear();
    pagesTouched.clear();
    pageEditCounts.clear();
    for (auto& module : graph.modules()) {
        module->takeValuesArrived();
        pageEditCounts[module->node().getName()] = module->editCount();
    }
}

void ofApp::takePageState(ModuleInterface& module) {
    const bool arrived = module.takeValuesArrived();
    const std::string& name = module.node().getName();
    if (arrived || !pageStates.count(name)) keepPageState(module);
}

void ofApp::takePageStates() {
    if (viewMode != ViewMode::page || introPlaying) return;
    for (auto& module : graph.modules())
        if (module->isSelected() || module->receivesMouse()) takePageState(*module);
}

void ofApp::touchPages() {
    for (auto& module : graph.modules())
        if (module->isSelected() || module->receivesMouse())
            pagesTouched.push_back(module->node().getName());
}

bool ofApp::undo() {
    recordUndoSteps();  // an edit not yet seen by a frame is the one to undo
    if (history.undoWantsAfter()) history.takeAfter(wholeSetState());
    const UndoHistory::Step* step = history.undo();
    if (!step) {
        // The key changed nothing: the mark it set goes again where the set
        // is as saved.
        undoLanded = true;
        return false;
    }
    if (step->unit.empty())
        restoreGraph(step->before);
    else
        restorePage(step->unit, step->before);
    afterUndo();
    return true;
}

bool ofApp::redo() {
    recordUndoSteps();
    // An edit just recorded dropped what could be redone.
    const UndoHistory::Step* step = history.redo();
    if (!step) {
        // The key changed nothing: the mark it set goes again where the set
        // is as saved.
        undoLanded = true;
        return false;
    }
    if (step->unit.empty())
        restoreGraph(step->after);
    else
        restorePage(step->unit, step->after);
    afterUndo();
    return true;
}

void ofApp::afterUndo() {
    undoLanded = true;
    // Where the history stands now the set is as it was then: no gesture
    // pending from before may make a step of the restoring.
    pagesTouched.clear();
    graphTouched = false;
    if (!history.atSaved()) return;
    markSaved();
}

void ofApp::restorePage(const std::string& unit, const std::string& state) {
    ModuleInterface* module = graph.moduleNamed(unit);
    if (!module) {
        ofLogWarning("ofApp") << "undo: no module \"" << unit << "\" to put back";
        return;
    }
    if (!module->restoreJson(ofJson::parse(state)))
        ofLogWarning("ofApp") << "undo: the page of \"" << unit << "\" refused its data";
    module->takeValuesArrived();
    pageStates[unit] = pageSnapshot(*module);
    pageEditCounts[unit] = module->editCount();
}

void ofApp::restoreGraph(const std::string& text) {
    const ofJson state = ofJson::parse(text);
    const std::string selectedName =
        selectedModule >= 0 && selectedModule < int(graph.modules().size())
            ? graph.modules()[std::size_t(selectedModule)]->node().getName()
            : std::string();

    // Endpoints: those the state lacks go (ports closed), those it has are
    // placed, opened anew when missing.
    std::vector<std::string> inputOrder, outputOrder;
    auto restoreEndpoints = [&](const char* list, bool input, std::vector<std::string>& order) {
        std::map<std::string, EndpointEntry> wanted;
        for (const ofJson& element : listOf(state, list)) {
            EndpointEntry entry;
            if (!readEndpointEntry(element, entry)) continue;
            order.push_back(entry.port);
            wanted.emplace(entry.port, entry);
        }
        std::vector<std::string> gone;
        for (const VRKNode& node : input ? graph.inputNodes() : graph.outputNodes())
            if (!wanted.count(node.getName())) gone.push_back(node.getName());
        for (const std::string& name : gone)
            removeEndpoint(name, input, !input);
        for (const std::string& name : order) {
            const EndpointEntry& entry = wanted.at(name);
            const glm::vec2 at = entry.position.value_or(glm::vec2(0.5f, 0.5f));
            bool placed = false;
            for (VRKNode& node : input ? graph.inputNodes() : graph.outputNodes())
                if (node.getName() == name) {
                    node.setPosition(at.x, at.y);
                    placed = true;
                }
            if (placed) continue;
            std::optional<NodeKey> key = parseNodeKey(name);
            if (!key) continue;
            if (input && key->kind == NodeKey::Kind::oscIn) {
                addOscIn(key->port, at.x, at.y);
            } else if (!input && key->kind == NodeKey::Kind::oscOut) {
                addOscOut(key->host, key->port, at.x, at.y, entry.addressForm);
            } else if (input && key->isMidi()) {
                addMidiIn(key->device, at.x, at.y);
                setMidiToggle("Midi In", key->device, true);
            } else if (!input && key->isMidi()) {
                addMidiOut(key->device, at.x, at.y);
                setMidiToggle("Midi Out", key->device, true);
            }
        }
    };
    restoreEndpoints("in", true, inputOrder);
    restoreEndpoints("out", false, outputOrder);
    fillMidiFolders();

    // Modules: one that the state lacks goes; one whose data the state holds
    // is made again from it (a module brought back, or every module of a set
    // replaced whole); the rest are placed.
    std::vector<std::string> moduleOrder;
    std::map<std::string, const ofJson*> wanted;
    for (const ofJson& entry : listOf(state, "Modules")) {
        moduleOrder.push_back(moduleName(entry));
        wanted.emplace(moduleOrder.back(), &entry);
    }
    for (std::size_t i = graph.modules().size(); i-- > 0;) {
        const std::string name = graph.modules()[i]->node().getName();
        auto entry = wanted.find(name);
        if (entry == wanted.end() || entry->second->contains("data")) {
            graph.removeModule(i);
            pageStates.erase(name);
            pageEditCounts.erase(name);
        }
    }
    for (const std::string& name : moduleOrder) {
        const ofJson& entry = *wanted.at(name);
        const float x = entry.at("x").get<float>(), y = entry.at("y").get<float>();
        if (ModuleInterface* live = graph.moduleNamed(name)) {
            live->node().setPosition(x, y);
            continue;
        }
        std::unique_ptr<ModuleInterface> module = makeStoredModule(
            entry.at("type").get<std::string>(), x, y, entry.at("id").get<int>(), moduleIdCounters);
        if (!module) continue;
        module->node().setPosition(x, y);
        module->setOnScreen(false);
        const ofJson& data = entry.contains("data") ? entry.at("data") : ofJson();
        if (!module->loadJson(data))
            ofLogWarning("ofApp") << "undo: the page of \"" << name << "\" refused its data";
        module->node().draw();
        pageStates[name] = pageSnapshot(*module);
        pageEditCounts[name] = module->editCount();
        graph.addModule(std::move(module));
    }
    graph.reorder(moduleOrder, inputOrder, outputOrder);

    graph.clearConnections();
    for (const ofJson& element : listOf(state, "Connections")) {
        Connection c;
        if (readConnection(element, c)) graph.connect(std::move(c));
    }

    // The view and the interaction follow what is there now.
    connecting = false;
    pendingPort = PortHit::empty();
    pressedNode.clear();
    const int selected = selectedName.empty() ? -1 : graph.findModule(selectedName);
    if (viewMode == ViewMode::page) {
        if (selected >= 0) {
            openPage(selected);
        } else {
            viewMode = ViewMode::graph;
            deselectAll();
            selectedModule = -1;
        }
    } else {
        selectedModule = selected;
    }
    if (viewMode == ViewMode::grid && graph.modules().empty()) viewMode = ViewMode::graph;

    graphState = graphStructure().dump();
    graphStateRevision = graph.revision();
}
