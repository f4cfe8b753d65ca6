// The menu panel of the graph view, the colour palette and the MIDI port
// lists.

#include <algorithm>
#include <cmath>
#include <set>

#include "NodeKey.h"
#include "NodePlacement.h"
#include "PageTheme.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofJson.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

// A device index as the last word of a port name: "0", or ALSA's client and
// port numbers, "14:0".
bool isIndexWord(const std::string& word) {
    const std::size_t colon = word.find(':');
    auto digits = [&](std::size_t from, std::size_t to) {
        if (from >= to) return false;
        for (std::size_t i = from; i < to; ++i)
            if (word[i] < '0' || word[i] > '9') return false;
        return true;
    };
    if (colon == std::string::npos) return digits(0, word.size());
    return digits(0, colon) && digits(colon + 1, word.size());
}

}  // namespace

std::string ofApp::midiDisplayName(const std::string& portName) {
    // A name ending in a device index loses it and its spaces, as sets stored
    // before name their devices; any other name, one word among them, is
    // shown whole.
    std::vector<std::string> words = ofSplitString(portName, " ");
    if (words.size() < 2 || !isIndexWord(words.back())) return portName;
    std::string name;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        name += words[i];
    return name;
}

void ofApp::listMidiPorts() {
    midiListing.start(midiListingClient, midiListingClient);
}

void ofApp::nameMidiClients(const std::string& name) {
    const std::string client = name.empty() ? std::string(defaultMidiClient) : name;
    if (client == midiClient) return;
    midiClient = client;
    midiListingClient = client + "-ports";
    // The listing's client takes the new name when it next reads the lists.
    nextMidiRescan = std::chrono::steady_clock::now();
}

void ofApp::takeMidiPorts() {
    if (midiPortsTaken) return;
    if (!midiListing.pending()) listMidiPorts();
    applyMidiPorts(midiListing.take());
    midiPortsTaken = true;
}

void ofApp::applyMidiPorts(const ofxMidiPortListing::Lists& lists) {
    midiInPorts.clear();
    midiOutPorts.clear();
    for (const std::string& port : lists.in)
        midiInPorts[midiDisplayName(port)] = port;
    for (const std::string& port : lists.out)
        midiOutPorts[midiDisplayName(port)] = port;
    nextMidiRescan = std::chrono::steady_clock::now() + midiRescanPeriod;
    followMidiDevices();
    fillMidiFolders();
    offerMidiOutputs();
}

std::vector<std::string> ofApp::midiOutputDevices() const {
    std::set<std::string> devices;
    for (const auto& [display, port] : midiOutPorts)
        devices.insert(display);
    for (const auto& [name, output] : midiOuts)
        if (std::optional<NodeKey> key = parseNodeKey(name)) devices.insert(key->device);
    return {devices.begin(), devices.end()};
}

void ofApp::offerMidiOutputs() {
    const std::vector<std::string> devices = midiOutputDevices();
    for (const auto& module : graph.modules())
        module->setMidiOutputs(devices);
}

void ofApp::followMidiDevices() {
    // A port whose device went stays open on our side, but JACK and ALSA
    // drop its connection; closed now, it opens again, connected, when the
    // device is back. Both off the frame loop, in the order asked for; a
    // port still opening counts as open. A failed opening is tried again at
    // the next reading of the lists.
    auto follow = [this](auto& endpoints, const std::map<std::string, std::string>& ports,
                         const char* kind, const char* direction) {
        for (auto& [name, endpoint] : endpoints) {
            std::optional<NodeKey> key = parseNodeKey(name);
            if (!key) continue;
            auto port = ports.find(key->device);
            const bool listed = port != ports.end();
            if (endpoint->getState() != ofxMidiPortState::closed &&
                (!listed || endpoint->getName() != port->second)) {
                ofLogNotice("ofApp") << "MIDI " << kind << " \"" << key->device << "\" is gone";
                endpoint->closePortInBackground();
            }
            if (endpoint->getState() == ofxMidiPortState::closed && listed)
                endpoint->openPortInBackground(port->second,
                                               midiOwnPortName(direction, key->device));
        }
    };
    follow(midiIns, midiInPorts, "input", "in-");
    follow(midiOuts, midiOutPorts, "output", "out-");
    markOfflineMidiNodes();
}

void ofApp::markMidiNode(VRKNode& node, ofxMidiPortState state) {
    node.setOffline(state != ofxMidiPortState::open);
    node.setOpening(state == ofxMidiPortState::opening);
}

void ofApp::markOfflineMidiNodes() {
    auto mark = [](VRKNode& node, const auto& endpoints, const char* kind) {
        auto endpoint = endpoints.find(node.getName());
        if (endpoint == endpoints.end()) return;
        const bool wasOffline = node.isOffline();
        markMidiNode(node, endpoint->second->getState());
        if (wasOffline && !node.isOffline())
            if (std::optional<NodeKey> key = parseNodeKey(node.getName()))
                ofLogNotice("ofApp") << "MIDI " << kind << " \"" << key->device << "\" is open";
    };
    for (VRKNode& node : graph.inputNodes())
        mark(node, midiIns, "input");
    for (VRKNode& node : graph.outputNodes())
        mark(node, midiOuts, "output");
}

void ofApp::fillMidiFolders() {
    if (!menu) return;
    auto fill = [](ofxDatGuiFolder* folder, const std::map<std::string, std::string>& ports,
                   const auto& open) {
        for (const auto& [display, port] : ports)
            if (!folder->getToggle(display)) folder->addToggle(display, open.count(display) > 0);
        for (const auto& [display, endpoint] : open)
            if (!folder->getToggle(display)) folder->addToggle(display, true);
    };
    // By device, as the toggles are labelled.
    auto devices = [](const auto& endpoints) {
        std::map<std::string, bool> out;
        for (const auto& [name, endpoint] : endpoints)
            if (std::optional<NodeKey> key = parseNodeKey(name)) out[key->device] = true;
        return out;
    };
    fill(menu->getFolder("Midi In"), midiInPorts, devices(midiIns));
    fill(menu->getFolder("Midi Out"), midiOutPorts, devices(midiOuts));
}

OscAddressForm ofApp::menuAddressForm() const {
    const ofxDatGuiFolder* osc = menu ? menu->getFolder("OSC") : nullptr;
    const ofxDatGuiToggle* full = osc ? osc->getToggle("full addresses") : nullptr;
    return !full || full->getChecked() ? OscAddressForm::full : OscAddressForm::compatible;
}

int ofApp::httpPortOfText(const std::string& text) {
    const int port = isPortText(text) ? ofToInt(text) : 0;
    return port > 0 ? port : 0;
}

OscQuerySetting ofApp::menuOscQuery() const {
    const ofxDatGuiFolder* osc = menu ? menu->getFolder("OSC") : nullptr;
    const ofxDatGuiToggle* on = osc ? osc->getToggle("OSCQuery") : nullptr;
    const ofxDatGuiTextInput* port = osc ? osc->getTextInput("oscQueryPort") : nullptr;
    return {on && on->getChecked(), port ? httpPortOfText(port->getText()) : 0};
}

OscOutputOptions ofApp::menuOscOptions() const {
    OscOutputOptions options;
    const ofxDatGuiFolder* osc = menu ? menu->getFolder("OSC") : nullptr;
    if (!osc) return options;
    if (const ofxDatGuiSlider* rate = osc->getSlider("rate limit (Hz)"))
        options.rateLimit = std::clamp(std::round(rate->getValue()), 0.0, 100.0);
    if (const ofxDatGuiToggle* changes = osc->getToggle("only changes"))
        options.onlyChanges = changes->getChecked();
    return options;
}

void ofApp::loadPalette() {
    ofJson colours = ofLoadJson("color_pallete.json");
    if (!colours.is_array()) return;
    for (const ofJson& element : colours) {
        // Anything but a string of three comma-separated numbers is skipped:
        // a colour made of guesses would colour the maps wrongly.
        if (!element.is_string()) continue;
        std::vector<std::string> parts = ofSplitString(element.get<std::string>(), ",");
        if (parts.size() < 3) continue;
        palette.emplace_back(ofToInt(parts[0]), ofToInt(parts[1]), ofToInt(parts[2]), 255);
    }
}

void ofApp::setupMenu() {
    moduleColor = ofColor(30, 30, 70, 190);
    endpointColor = ofColor(30, 125, 30, 190);
    menu = std::make_unique<ofxDatGui>();
    menu->addHeader("VRK", true);
    ofxDatGuiFolder* modulesFolder = menu->addFolder("Modules");
    for (const ModuleKind& kind : moduleKinds)
        modulesFolder->addButton(kind.menuLabel);
    ofxDatGuiFolder* midiInFolder = menu->addFolder("Midi In");
    ofxDatGuiFolder* midiOutFolder = menu->addFolder("Midi Out");
    ofxDatGuiFolder* oscFolder = menu->addFolder("OSC");
    oscFolder->addTextInput("in")->setName("oscIn");
    oscFolder->addTextInput("out")->setName("oscOut");
    // Ticked, an output opened here sends single values under "/" and their
    // keys; unticked, in the form of sets stored before (see OscAddress.h).
    oscFolder->addToggle("full addresses", true);
    // Ticked, an input opened here serves OSCQuery (see ofApp::setOscQuery)
    // on the TCP port typed below it, or with none on the port of its own
    // number.
    oscFolder->addToggle("OSCQuery", false);
    oscFolder->addTextInput("http port")->setName("oscQueryPort");
    // What an output opened here lets through (see OscSendGate.h): at most
    // so many messages a second per address, 0 for every one; and, ticked,
    // no byte-identical repeat of an address's last message.
    oscFolder->addSlider("rate limit (Hz)", 0, 100, 0)->setPrecision(0);
    oscFolder->addToggle("only changes", false);
    menu->addBreak();
    menu->addButton("New");
    menu->addButton("Load");
    menu->addButton("Save");
    menu->addButton("Log");
    menu->addFooter();

    menu->setAutoDraw(false);
    menu->setTheme(std::make_shared<PageTheme>());
    // Stripes after the theme, which would set its own.
    modulesFolder->setStripeColor(moduleColor);
    for (ofxDatGuiFolder* f : {midiInFolder, midiOutFolder, oscFolder})
        f->setStripeColor(endpointColor);
    menu->setWidth(panelWidth, 0.3f);
    menu->setPosition(ofGetWidth() - panelWidth, 20);
    menu->setOpacity(0.8f);
    menu->collapse();
    // The MIDI toggles, when the port lists came before the menu.
    fillMidiFolders();

    modulesFolder->onButtonEvent(this, &ofApp::onModuleButton);
    menu->onButtonEvent(this, &ofApp::onMenuButton);
    midiInFolder->onToggleEvent(this, &ofApp::onMidiInToggle);
    midiOutFolder->onToggleEvent(this, &ofApp::onMidiOutToggle);
    oscFolder->onTextInputEvent(this, &ofApp::onOscTextInput);
}

void ofApp::onModuleButton(ofxDatGuiButtonEvent e) {
    for (const ModuleKind& kind : moduleKinds) {
        if (kind.menuLabel != e.target->getLabel()) continue;
        int index = addModule(kind.typeKey, 0.5f, 0.5f);
        if (index < 0) continue;
        VRKNode& node = graph.modules()[std::size_t(index)]->node();
        float w = float(ofGetWidth()), h = float(ofGetHeight());
        placeFromMenu(node,
                      {(w - float(node.getWidth())) * 0.5f, (h - float(node.getHeight())) * 0.5f});
    }
}

void ofApp::placeFromMenu(VRKNode& node, glm::vec2 preferred) {
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    if (w <= 0 || h <= 0) return;
    std::vector<ofRectangle> taken;
    graph.forEachNode([&](VRKNode& other) {
        if (&other != &node) taken.push_back(other.pixelBox());
    });
    // The menu's whole column down to the window's bottom: a folder opened
    // later lengthens the menu over whatever lies below it now.
    std::vector<ofRectangle> covered;
    if (menu && menu->getVisible())
        covered.emplace_back(float(menu->getX()), float(menu->getY()), float(menu->getWidth()),
                             std::max(float(menu->getHeight()), h - float(menu->getY())));
    NodePlacement where;
    where.windowWidth = w;
    where.windowHeight = h;
    where.taken = taken;
    where.covered = covered;
    glm::vec2 at = placeNode(where, {float(node.getWidth()), float(node.getHeight())}, preferred);
    node.setPosition(at.x / w, at.y / h);
}

void ofApp::onMenuButton(ofxDatGuiButtonEvent e) {
    const std::string& label = e.target->getLabel();
    if (label == "New") {
        std::string before = wholeSetState();
        clearSet();
        recordWholeSetStep(std::move(before));
        markSaved();
    } else if (label == "Load")
        loadSet();
    else if (label == "Save")
        saveSet();
    else if (label == "Log")
        toggleLogPanel();
}

void ofApp::onMidiInToggle(ofxDatGuiToggleEvent e) {
    std::string label = e.target->getLabel();
    std::string key = formatNodeKey(NodeKey::midiIn(label));
    bool open = midiIns.count(key) > 0;
    if (e.checked && !open) {
        addMidiIn(label, 0.15f, 0.5f);
        VRKNode& node = graph.inputNodes().back();
        float w = float(ofGetWidth()), h = float(ofGetHeight());
        placeFromMenu(node, {0.15f * w, (h - float(node.getHeight())) * 0.5f});
    } else if (!e.checked && open) {
        removeMidiIn(label);
    }
}

void ofApp::onMidiOutToggle(ofxDatGuiToggleEvent e) {
    std::string label = e.target->getLabel();
    std::string key = formatNodeKey(NodeKey::midiOut(label));
    bool open = midiOuts.count(key) > 0;
    if (e.checked && !open) {
        addMidiOut(label, 0.85f, 0.5f);
        VRKNode& node = graph.outputNodes().back();
        float w = float(ofGetWidth()), h = float(ofGetHeight());
        placeFromMenu(node,
                      {0.85f * w - float(node.getWidth()), (h - float(node.getHeight())) * 0.5f});
    } else if (!e.checked && open) {
        removeMidiOut(label);
    }
}

void ofApp::onOscTextInput(ofxDatGuiTextInputEvent e) {
    const std::string& text = e.text;
    if (e.target->getName() == "oscQueryPort") {
        // Kept for the inputs opened after it; what is no port is cleared,
        // leaving each input's own number.
        const int port = httpPortOfText(text);
        e.target->setText(port > 0 ? std::to_string(port) : std::string());
        return;
    }
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    if (e.target->getName() == "oscIn") {
        if (isPortText(text) && oscReceivers.count(text) == 0) {
            addOscIn(text, 0.15f, 0.5f, menuOscQuery());
            VRKNode& node = graph.inputNodes().back();
            placeFromMenu(node, {0.15f * w, (h - float(node.getHeight())) * 0.5f});
        }
    } else if (e.target->getName() == "oscOut") {
        std::vector<std::string> parts = ofSplitString(text, ":");
        std::string host, port;
        if (parts.size() == 2 && isPortText(parts[1])) {
            host = parts[0];
            port = parts[1];
        } else if (parts.size() == 1 && isPortText(parts[0])) {
            host = "127.0.0.1";
            port = parts[0];
        }
        if (!port.empty()) {
            addOscOut(host, port, 0.85f, 0.5f, menuAddressForm(), menuOscOptions());
            VRKNode& node = graph.outputNodes().back();
            placeFromMenu(
                node, {0.85f * w - float(node.getWidth()), (h - float(node.getHeight())) * 0.5f});
        }
    }
    e.target->setText("");
}
