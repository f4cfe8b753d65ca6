#include "ofxMidiPortListing.h"

#include <chrono>
#include <thread>
#include <utility>

#include "ofLog.h"
#include "ofxMidiApi.h"
#include "ofxMidiBackend.h"
#include "ofxMidiIn.h"
#include "ofxMidiOut.h"

ofxMidiPortListing::ofxMidiPortListing()
    : threads_(std::make_shared<Threads>()),
      noServerLogged_(std::make_shared<std::atomic<bool>>(false)) {}

ofxMidiPortListing::~ofxMidiPortListing() {
    std::unique_lock<std::mutex> lock(threads_->mutex);
    if (!threads_->finished.wait_for(lock, closeWaitLimit,
                                     [this] { return threads_->running == 0; }))
        ofLogWarning("ofxMidiIn") << "a MIDI port listing has not closed its client; leaving it";
}

void ofxMidiPortListing::start(const std::string& inClientName, const std::string& outClientName) {
    std::promise<Lists> promise;
    lists_ = promise.get_future();
    {
        std::lock_guard<std::mutex> lock(threads_->mutex);
        ++threads_->running;
    }
    std::thread([threads = threads_, noServerLogged = noServerLogged_, promise = std::move(promise),
                 inClientName, outClientName]() mutable {
        Lists lists;
        if (ofxMidiGetApi() == MIDI_API_JACK) {
            // One client for both lists, where the two calls below would open
            // four, each open and close waiting for a cycle of the server.
            bool handed = false;
            const bool listed =
                ofxMidiBackend::jackPortNames(inClientName, lists.in, lists.out, [&] {
                    promise.set_value(lists);
                    handed = true;
                });
            if (listed) {
                *noServerLogged = false;
            } else if (!noServerLogged->exchange(true)) {
                ofLogWarning("ofxMidiIn") << "cannot list the MIDI inputs: no JACK server is "
                                             "running, so there are no MIDI ports";
                ofLogWarning("ofxMidiOut") << "cannot list the MIDI outputs: no JACK server is "
                                              "running, so there are no MIDI ports";
            }
            if (!handed) promise.set_value(lists);
        } else {
            lists.in = ofxMidiIn::getInPortList(inClientName);
            lists.out = ofxMidiOut::getOutPortList(outClientName);
            promise.set_value(std::move(lists));
        }
        std::lock_guard<std::mutex> lock(threads->mutex);
        --threads->running;
        threads->finished.notify_all();
    }).detach();
}

bool ofxMidiPortListing::ready() const {
    return lists_.valid() && lists_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ofxMidiPortListing::Lists ofxMidiPortListing::take() {
    if (!lists_.valid()) return {};
    return lists_.get();
}
