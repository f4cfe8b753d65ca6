#include "ofxMidiPortListing.h"

#include <chrono>

#include "ofLog.h"
#include "ofxMidiApi.h"
#include "ofxMidiBackend.h"
#include "ofxMidiIn.h"
#include "ofxMidiOut.h"

ofxMidiPortListing::~ofxMidiPortListing() {
    if (lists_.valid()) lists_.wait();
}

void ofxMidiPortListing::start(const std::string& inClientName, const std::string& outClientName) {
    if (lists_.valid()) lists_.wait();
    lists_ = std::async(std::launch::async, [inClientName, outClientName] {
        Lists lists;
        if (ofxMidiGetApi() == MIDI_API_JACK) {
            // One client for both lists, where the two calls below would open
            // four, each open and close waiting for a cycle of the server.
            if (!ofxMidiBackend::jackPortNames(inClientName, lists.in, lists.out)) {
                ofLogWarning("ofxMidiIn") << "cannot list the MIDI inputs: no JACK server is "
                                             "running, so there are no MIDI ports";
                ofLogWarning("ofxMidiOut") << "cannot list the MIDI outputs: no JACK server is "
                                              "running, so there are no MIDI ports";
            }
            return lists;
        }
        lists.in = ofxMidiIn::getInPortList(inClientName);
        lists.out = ofxMidiOut::getOutPortList(outClientName);
        return lists;
    });
}

bool ofxMidiPortListing::ready() const {
    return lists_.valid() && lists_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ofxMidiPortListing::Lists ofxMidiPortListing::take() {
    if (!lists_.valid()) return {};
    return lists_.get();
}
