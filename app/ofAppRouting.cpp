// The MIDI queue between the MIDI thread and the routing pass, and the pass
// itself (Router).

#include "ofApp.h"

void ofApp::newMidiMessage(const ofxMidiMessage& message) {
    std::lock_guard<std::mutex> lock(midiMutex);
    midiQueue.push_back(message);
    // 19, not 20: the oldest goes once the queue reaches the bound.
    while (!midiQueue.empty() && midiQueue.size() >= midiQueueLimit)
        midiQueue.erase(midiQueue.begin());
}

void ofApp::routeValues() {
    midiBatch.clear();
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        midiBatch.swap(midiQueue);
    }
    router.route(graph, midiBatch, {midiInPorts, midiOuts, oscReceivers, oscSenders});
}
