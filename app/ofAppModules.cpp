// Creating, numbering, placing and selecting modules.

#include <algorithm>
#include <cctype>
#include <limits>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofLog.h"

namespace {

std::string lowerCase(std::string text) {
    // Each char goes through unsigned char, because std::tolower needs a value that fits in
    // unsigned char, or EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

constexpr int kLastId = std::numeric_limits<int>::max();

// Type keys are compared exactly, so callers lowercase the type first when case should not matter.
int kindIndex(const std::string& key) {
    for (std::size_t i = 0; i < ofApp::moduleKinds.size(); ++i)
        if (key == ofApp::moduleKinds[i].typeKey) return int(i);
    return -1;
}

}  // namespace

// Returns the new module's index in graph.modules(), or -1 for an unknown type or a used-up
// counter. The counter of a kind not seen before starts at 0, so its first module gets id 1.
int ofApp::createModule(const std::string& type, float x, float y) {
    int kind = kindIndex(lowerCase(type));
    if (kind < 0) return -1;
    // A counter at the largest id has no next one: creation is refused rather
    // than the count running over into negative ids.
    const std::string& key = moduleKinds[std::size_t(kind)].typeKey;
    int& counter = moduleIdCounters[key];
    if (counter == kLastId) {
        ofLogWarning("ofApp") << "no id is left for another " << key
                              << " module; the set needs clearing first";
        return -1;
    }
    return appendModule(kind, ++counter, x, y);
}

// The index returned is the last one in graph.modules().
int ofApp::appendModule(int kind, int id, float x, float y) {
    graph.addModule(makeModuleNode(kind, id, x, y));
    return int(graph.modules().size()) - 1;
}

std::unique_ptr<ModuleInterface> ofApp::makeModuleNode(int kind, int id, float x, float y) const {
    const ModuleKind& record = moduleKinds[std::size_t(kind)];
    const std::string& key = record.typeKey;
    std::unique_ptr<ModuleInterface> module = record.make(record.queueBound);
    VRKNode& node = module->node();
    node.setId(id);

    node.setup(x, y, float(nodeHeight), 1, 1, font, moduleColor);
    node.setName(key, true);
    // Placed so that the whole box stays inside the window.
    int w = ofGetWidth(), h = ofGetHeight();
    // x and y are fractions of the free span, not of the window. For example, with a window 1000
    // wide and a node 200 wide, x 0.5 gives 0.4, a left edge at 400 px (centred), and x 1 gives
    // 0.8, with the right edge on the window's edge.
    if (w > 0 && h > 0) {
        int spanX = w - node.getWidth(), spanY = h - node.getHeight();
        node.setPosition(float(spanX) * x / float(w), float(spanY) * y / float(h));
    }
    node.setTypeKey(key);
    return module;
}

// An index out of range is ignored; addModule calls this only for an index of 0 or above.
void ofApp::setupModulePage(int index) {
    if (index < 0 || index >= int(graph.modules().size())) return;
    setupModule(*graph.modules()[std::size_t(index)]);
}

// Every page gets a square map of mapSize, plus the current list of MIDI output devices for its
// output choices.
void ofApp::setupModule(ModuleInterface& module) {
    module.setup(module.node().getName(), mapSize, mapSize, panelWidth, font, palette);
    module.setMidiOutputs(midiOutputDevices());
}

int ofApp::addModule(const std::string& type, float x, float y) {
    int index = createModule(type, x, y);
    if (index >= 0) setupModulePage(index);
    return index;
}

// makeStoredModule has already run setupModule, so there is no second setupModulePage here.
int ofApp::addModuleWithId(const std::string& type, float x, float y, int id) {
    std::unique_ptr<ModuleInterface> module = makeStoredModule(type, x, y, id, moduleIdCounters);
    if (!module) return -1;
    graph.addModule(std::move(module));
    return int(graph.modules().size()) - 1;
}

std::unique_ptr<ModuleInterface> ofApp::makeStoredModule(const std::string& type, float x, float y,
                                                         int id,
                                                         std::map<std::string, int>& counters) {
    int kind = kindIndex(lowerCase(type));
    if (kind < 0) return nullptr;
    // The stored id stands in for the one creation gives, so a module loads
    // even when its kind's counter is full; the counter then stays there.
    int& counter = counters[moduleKinds[std::size_t(kind)].typeKey];
    if (counter < kLastId) ++counter;
    // given only sizes and places the node; the stored id replaces it on the next lines.
    int given = counter;
    std::unique_ptr<ModuleInterface> module = makeModuleNode(kind, given, x, y);
    VRKNode& node = module->node();
    node.setId(id);
    node.setName(type, true);
    // Only the exact type key raises its counter: a stored "Trigger" makes a
    // trigger module without moving the trigger count.
    int exactKind = kindIndex(type);
    // For example, with the trigger counter at 3, a stored "trigger" with id 7 first raises the
    // counter to 4 and then sets it to 7, so the next one created gets 8. A stored id of 2 leaves
    // the counter at 4.
    if (id >= given && exactKind >= 0) counters[moduleKinds[std::size_t(exactKind)].typeKey] = id;
    setupModule(*module);
    return module;
}

// An invalid index leaves the selection as it was; otherwise exactly one module ends up selected.
void ofApp::selectModule(int index) {
    if (index < 0 || index >= int(graph.modules().size())) return;
    for (auto& module : graph.modules())
        module->setSelected(false);
    graph.modules()[std::size_t(index)]->setSelected(true);
}

PortHit ofApp::hitTest(int x, int y) {
    PortHit result = PortHit::empty();
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    // A part of -1 means a miss. On a hit, grabOffset is the pointer's pixel distance from the
    // node's corner, since positions are fractions of the window: with w 1000, position.x 0.4 and
    // x 450, the offset is 50.
    auto tryNode = [&](VRKNode& node) {
        int part = node.hitTest(x, y, true);
        if (part == -1) return false;
        result.part = part;
        result.nodeName = node.getName();
        result.nInputs = node.getNumInputs();
        result.nOutputs = node.getNumOutputs();
        result.grabOffset = {float(x) - w * node.getPosition().x,
                             float(y) - h * node.getPosition().y};
        return true;
    };
    const Graph::ModuleList& modules = graph.modules();
    // Each list is walked from its last node back to its first. The loops do not stop across
    // lists, so a hit among the inputs or outputs replaces one already found among the modules.
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        if (tryNode((*it)->node())) break;
    std::span<VRKNode> inputs = graph.inputNodes(), outputs = graph.outputNodes();
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
        if (tryNode(*it)) break;
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it)
        if (tryNode(*it)) break;
    return result;
}
