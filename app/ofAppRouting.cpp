// The routing pass: values from MIDI and OSC inputs and from module queues
// along every connection, in connection order, to OSC senders, MIDI outputs
// and modules.

#include <map>

#include "Digits.h"
#include "ofApp.h"
#include "ofUtils.h"

namespace {

// What one connection gathers from its source.
struct Buckets {
    std::map<std::string, float> singleValues;              // last write wins
    std::map<std::string, std::vector<float>> multiValues;  // every value, in order
    std::vector<std::pair<std::string, std::vector<std::string>>> stringMessages;
};

std::string midiKey(const ofxMidiMessage& m) {
    std::string port;
    for (char c : m.portName)
        if (c != ' ' && c != '/') port += c;
    return port + "/" + std::to_string(m.channel) + "/" + std::to_string(m.control);
}

bool isNumber(const std::string& text) {
    return !text.empty() && digitsOnly(text);
}

}  // namespace

void ofApp::newMidiMessage(const ofxMidiMessage& message) {
    std::lock_guard<std::mutex> lock(midiMutex);
    midiQueue.push_back(message);
    // 19, not 20: the oldest goes once the queue reaches the bound.
    while (!midiQueue.empty() && midiQueue.size() >= midiQueueLimit)
        midiQueue.erase(midiQueue.begin());
}

void ofApp::routeValues() {
    std::vector<ofxMidiMessage> midiBatch;
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        midiBatch.swap(midiQueue);
    }
    std::map<std::string, std::vector<ofxOscMessage>> oscInbox;
    for (auto& [port, receiver] : oscReceivers) {
        auto& inbox = oscInbox[port];
        ofxOscMessage message;
        while (receiver->getNextMessage(message))
            inbox.push_back(message);
    }

    for (const Connection& c : graph.connections()) {
        Buckets b;
        if (c.fromInputNode) {
            std::vector<std::string> parts = ofSplitString(c.fromId, ":");
            if (!parts.empty() && parts[0] == "osc") {
                auto inbox = parts.size() > 1 ? oscInbox.find(parts[1]) : oscInbox.end();
                if (inbox != oscInbox.end())
                    for (const ofxOscMessage& m : inbox->second)
                        b.multiValues[m.getAddress()].push_back(m.getArgAsFloat(0));
            } else if (parts.size() > 1) {
                // The device is all that follows "in:": MIDI port names of
                // this machine's MIDI systems hold ":" themselves.
                auto port = midiInPorts.find(c.fromId.substr(c.fromId.find(':') + 1));
                if (port != midiInPorts.end())
                    for (const ofxMidiMessage& m : midiBatch)
                        if (m.portName == port->second)
                            b.singleValues[midiKey(m)] = float(double(m.value) / 127.0);
            }
        } else {
            auto source =
                std::find_if(graph.modules().begin(), graph.modules().end(),
                             [&](const auto& m) { return m->node().getName() == c.fromId; });
            if (source != graph.modules().end()) {
                ModuleInterface& m = **source;
                const std::string& name = m.node().getName();
                if (!c.isDump) {
                    if (m.sendsValues())
                        for (const ValueMessage& v : m.getValueQueue())
                            b.singleValues[name + "/" + v.name] = v.value;
                    if (m.sendsMultiValues())
                        for (const ValueMessage& v : m.getMultiValueQueue())
                            b.multiValues[v.name].push_back(v.value);
                    if (m.sendsStrings()) {
                        std::vector<std::string> strings = m.getStringOutputs();
                        if (!strings.empty())
                            b.stringMessages.emplace_back(m.getAddress(), std::move(strings));
                    }
                } else if (m.sendsValues()) {
                    for (const ValueMessage& v : m.getEditQueue())
                        b.singleValues[name + "/" + v.name] = v.value;
                }
            }
        }

        if (c.toOutputNode) {
            std::vector<std::string> parts = ofSplitString(c.toId, ":");
            if (parts.size() == 3 && parts[0] == "osc") {
                auto sender = oscSenders.find(parts[1] + ":" + parts[2]);
                if (sender == oscSenders.end()) continue;
                for (const auto& [address, values] : b.multiValues) {
                    ofxOscMessage m(address);
                    for (float v : values)
                        m.addFloatArg(v);
                    sender->second->sendMessage(m, true);
                }
                for (const auto& [key, value] : b.singleValues) {
                    std::vector<std::string> k = ofSplitString(key, "/");
                    ofxOscMessage m("channel" + k[1] + "/control" +
                                    (k.size() > 2 ? k[2] : std::string()));
                    m.addFloatArg(value);
                    sender->second->sendMessage(m, true);
                }
                for (const auto& [address, strings] : b.stringMessages) {
                    ofxOscMessage m(address);
                    for (const std::string& s : strings)
                        m.addStringArg(s);
                    sender->second->sendMessage(m, true);
                }
            } else {
                auto output = midiOuts.find(c.toId);
                if (output == midiOuts.end() || !output->second->isOpen()) continue;
                for (const auto& [key, value] : b.singleValues) {
                    std::vector<std::string> k = ofSplitString(key, "/");
                    int channel, control;
                    if (c.fromInputNode && k.size() == 3) {
                        // A value from a MIDI input (port, channel, control)
                        // keeps its own channel and controller, so an input
                        // can feed an output directly.
                        channel = ofToInt(k[1]);
                        control = ofToInt(k[2]);
                    } else if (!c.fromInputNode && k.size() == 4 && isNumber(k[2]) &&
                               isNumber(k[3])) {
                        // A module's value leaves as MIDI only when it is a
                        // parameter learned from MIDI, named by its channel
                        // and controller ("interpolate/1/3/7"). Its own value
                        // names never do, digits or not ("trigger/2/5").
                        channel = ofToInt(k[2]);
                        control = ofToInt(k[3]);
                    } else {
                        continue;
                    }
                    output->second->sendControlChange(channel, control, int(value * 127.0f));
                }
            }
            continue;
        }

        for (auto& target : graph.modules()) {
            if (target->node().getName() != c.toId) continue;
            for (const auto& [key, value] : b.singleValues) {
                std::vector<std::string> k = ofSplitString(key, "/");
                target->midiInput(k[0], k.size() > 1 ? ofToInt(k[1]) : 0,
                                  k.size() > 2 ? ofToInt(k[2]) : 0, value);
            }
            const std::string& nodeName = target->node().getName();
            for (const auto& [address, values] : b.multiValues) {
                std::string h = address.empty() ? std::string() : address.substr(1);
                std::vector<std::string> parts = ofSplitString(h, "/");
                bool deliver = false;
                if (parts[0] == "global") {
                    deliver = true;
                    if (h.size() >= 7) h = h.substr(7);
                }
                if (parts.size() >= 2 && parts[0] + "/" + parts[1] == nodeName) {
                    deliver = true;
                    if (h.size() > nodeName.size()) h = h.substr(nodeName.size() + 1);
                }
                if (deliver) target->controlInput(h, values.front());
            }
        }
    }

    for (auto& module : graph.modules())
        module->clearQueues();
}
