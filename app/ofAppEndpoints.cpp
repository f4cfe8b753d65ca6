// Endpoint nodes: MIDI and OSC inputs and outputs, their ports, and clearing
// the whole set.

#include <malloc.h>

#include <algorithm>

#include "NodeKey.h"
#include "ofApp.h"
#include "ofLog.h"
#include "ofUtils.h"

std::string ofApp::midiOwnPortName(const char* direction, const std::string& device) {
    // Well within the longest port name JACK takes, client name and all;
    // cut at a character's start.
    std::size_t end = std::min<std::size_t>(device.size(), 200);
    while (end < device.size() && (static_cast<unsigned char>(device[end]) & 0xC0) == 0x80)
        --end;
    return direction + device.substr(0, end);
}

VRKNode ofApp::makeEndpointNode(const std::string& name, bool input, float x, float y) const {
    VRKNode node;
    node.setup(x, y, 30, input ? 0 : 1, input ? 1 : 0, font, endpointColor);
    node.setName(name, false);
    if (input)
        node.setInputEndpoint(true);
    else
        node.setOutputEndpoint(true);
    return node;
}

std::string ofApp::addMidiIn(const std::string& device, float x, float y) {
    std::string name = formatNodeKey(NodeKey::midiIn(device));
    auto& input = midiIns[name];
    // A device listed twice: the held port is closed before the new one
    // opens, so the new one never finds the device taken by the old.
    if (input) {
        input->removeListener(this);
        input.reset();
    }
    input = std::make_unique<ofxMidiIn>(midiClient);
    // A device missing from the port lists keeps its node, greyed, and is
    // opened when it appears (see followMidiDevices). Opening takes JACK a
    // while: it is done off the frame loop, the node greyed until it is.
    auto port = midiInPorts.find(device);
    if (port != midiInPorts.end())
        input->openPortInBackground(port->second, midiOwnPortName("in-", device));
    else
        ofLogNotice("ofApp") << "MIDI input \"" << device << "\" is not there; waiting for it";
    input->addListener(this);
    VRKNode node = makeEndpointNode(name, true, x, y);
    markMidiNode(node, input->getState());
    graph.addInputNode(std::move(node));
    return name;
}

std::string ofApp::addMidiOut(const std::string& device, float x, float y) {
    std::string name = formatNodeKey(NodeKey::midiOut(device));
    auto& output = midiOuts[name];
    output.reset();  // the held port closes before the new one opens
    output = std::make_unique<ofxMidiOut>(midiClient);
    auto port = midiOutPorts.find(device);
    if (port != midiOutPorts.end())
        output->openPortInBackground(port->second, midiOwnPortName("out-", device));
    else
        ofLogNotice("ofApp") << "MIDI output \"" << device << "\" is not there; waiting for it";
    VRKNode node = makeEndpointNode(name, false, x, y);
    markMidiNode(node, output->getState());
    graph.addOutputNode(std::move(node));
    offerMidiOutputs();
    return name;
}

void ofApp::addOscIn(const std::string& port, float x, float y, OscQuerySetting oscQuery) {
    // The server hands on to the receiver: it goes first.
    oscQueryServices.erase(port);
    // An input listed twice: the held receiver lets the port go before the
    // new one binds it; bound the other way round, the bind fails and the
    // working receiver is dropped, leaving no one listening.
    auto& receiver = oscReceivers[port];
    receiver.reset();
    receiver = std::make_unique<ofxOscReceiver>();
    receiver->setup(ofToInt(port));
    graph.addInputNode(makeEndpointNode(formatNodeKey(NodeKey::oscIn(port)), true, x, y));
    setOscQuery(port, oscQuery);
}

void ofApp::setOscQuery(const std::string& port, OscQuerySetting setting) {
    auto receiver = oscReceivers.find(port);
    if (receiver == oscReceivers.end()) return;
    auto held = oscQueryServices.find(port);
    if (held != oscQueryServices.end() && held->second.setting == setting) return;
    // The old server lets its TCP port go before a new one binds it.
    oscQueryServices.erase(port);
    if (!setting.on && setting.httpPort == 0) return;
    OscQueryService& service = oscQueryServices[port];
    service.setting = setting;
    if (!setting.on) return;
    const int oscPort = ofToInt(port);
    const int httpPort = setting.httpPort != 0 ? setting.httpPort : oscPort;
    ofxOscReceiver* input = receiver->second.get();
    service.server = std::make_unique<OscQueryServer>(
        oscQueryTree, OscQueryHost{"Orvane", oscPort}, httpPort,
        [input](const char* data, std::size_t size) { input->post(data, size, "127.0.0.1"); });
    if (service.server->isListening())
        service.zeroconf = std::make_unique<ZeroconfService>("Orvane " + port, "_oscjson._tcp",
                                                             service.server->getPort());
    // A new server reads the whole namespace from the next frame on.
    oscQueryPublisher.reset();
}

OscQuerySetting ofApp::getOscQuery(const std::string& port) const {
    auto service = oscQueryServices.find(port);
    return service != oscQueryServices.end() ? service->second.setting : OscQuerySetting{};
}

void ofApp::publishControls() {
    for (const auto& [port, service] : oscQueryServices)
        if (service.server) {
            oscQueryPublisher.publish(graph, *oscQueryTree);
            return;
        }
}

void ofApp::addOscOut(const std::string& host, const std::string& port, float x, float y,
                      OscAddressForm addressForm, const OscOutputOptions& options) {
    NodeKey key = NodeKey::oscOut(host, port);
    OscOutput& output = oscSenders[key.hostAndPort()];
    output.sender.reset();  // the held socket closes before the new one opens
    output.sender = std::make_unique<ofxOscSender>();
    output.sender->setup(host, ofToInt(port));
    output.addressForm = addressForm;
    output.gate.setOptions(options);
    graph.addOutputNode(makeEndpointNode(formatNodeKey(key), false, x, y));
}

void ofApp::setMidiToggle(const std::string& folder, const std::string& device, bool checked) {
    if (!menu) return;
    ofxDatGuiFolder* f = menu->getFolder(folder);
    if (!f) return;
    for (ofxDatGuiComponent* item : f->getItems())
        if (item->getType() == ofxDatGuiType::TOGGLE && item->getLabel() == device)
            static_cast<ofxDatGuiToggle*>(item)->setChecked(checked, false);
}

void ofApp::removeMidiIn(const std::string& device) {
    std::string name = formatNodeKey(NodeKey::midiIn(device));
    auto input = midiIns.find(name);
    if (input != midiIns.end()) {
        // The listener goes first, so no callback runs into a closing port.
        input->second->removeListener(this);
        input->second->closePortInBackground();
        midiIns.erase(input);
    }
    graph.removeInputNode(name);
    setMidiToggle("Midi In", device, false);
}

void ofApp::removeMidiOut(const std::string& device) {
    std::string name = formatNodeKey(NodeKey::midiOut(device));
    auto output = midiOuts.find(name);
    if (output != midiOuts.end()) {
        output->second->closePortInBackground();
        midiOuts.erase(output);
    }
    graph.removeOutputNode(name);
    setMidiToggle("Midi Out", device, false);
    offerMidiOutputs();
}

void ofApp::removeOscIn(const std::string& port) {
    oscQueryServices.erase(port);
    oscReceivers.erase(port);
    graph.removeInputNode(formatNodeKey(NodeKey::oscIn(port)));
}

void ofApp::removeOscOut(const std::string& host, const std::string& port) {
    NodeKey key = NodeKey::oscOut(host, port);
    oscSenders.erase(key.hostAndPort());
    graph.removeOutputNode(formatNodeKey(key));
}

void ofApp::removeEndpoint(const std::string& name, bool input, bool output) {
    std::optional<NodeKey> key = parseNodeKey(name);
    if (!key) return;
    // The list the node lives in decides; a MIDI node removes its device
    // whichever prefix its name carries.
    if (input) {
        if (key->kind == NodeKey::Kind::oscIn)
            removeOscIn(key->port);
        else if (key->isMidi())
            removeMidiIn(key->device);
    } else if (output) {
        if (key->kind == NodeKey::Kind::oscOut)
            removeOscOut(key->host, key->port);
        else if (key->isMidi())
            removeMidiOut(key->device);
    }
}

void ofApp::closeMidiPorts() {
    // Closed off the frame loop, in turn after any opening still going.
    for (auto& [name, input] : midiIns) {
        input->removeListener(this);
        input->closePortInBackground();
        if (std::optional<NodeKey> key = parseNodeKey(name))
            setMidiToggle("Midi In", key->device, false);
    }
    for (auto& [name, output] : midiOuts) {
        output->closePortInBackground();
        if (std::optional<NodeKey> key = parseNodeKey(name))
            setMidiToggle("Midi Out", key->device, false);
    }
    midiIns.clear();
    midiOuts.clear();
}

void ofApp::clearSet() {
    auto used = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::size_t usedBefore = used();
    graph.clear();
    moduleIdCounters.clear();
    closeMidiPorts();
    oscQueryServices.clear();
    oscReceivers.clear();
    oscSenders.clear();
    fileName.clear();
    markSaved();
    setTitle("untitled");
    router.reset();
    // The memory of the pages and images just freed goes back to the system;
    // the allocator would otherwise keep it for the next set, sized as the
    // largest set loaded so far. Only when much was freed or is held free: a
    // trim hands back every free page of the heap, each time, and taking a
    // page back faults it in again, which made a trim several times the cost
    // of loading a set of a few megabytes.
    const std::size_t usedAfter = used();
    const std::size_t freed = usedBefore > usedAfter ? usedBefore - usedAfter : 0;
    if (freed >= kTrimFreeBytes || mallinfo2().fordblks >= kTrimFreeBytes) malloc_trim(0);
}
