#include "ofxMidiPortListing.h"

#include <thread>
#include <utility>

#include "ofLog.h"
#include "ofxMidiApi.h"
#include "ofxMidiBackend.h"
#include "ofxMidiIn.h"
#include "ofxMidiOut.h"

ofxMidiPortListing::ofxMidiPortListing() : shared_(std::make_shared<Shared>()) {}

ofxMidiPortListing::~ofxMidiPortListing() {
    if (!started_) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->ending = true;
    shared_->wake.notify_all();
    if (!shared_->finished.wait_for(lock, closeWaitLimit, [this] { return shared_->ended; }))
        ofLogWarning("ofxMidiIn") << "a MIDI port listing has not closed its client; leaving it";
}

void ofxMidiPortListing::start(const std::string& inClientName, const std::string& outClientName) {
    std::promise<Lists> promise;
    lists_ = promise.get_future();
    {
        // A request not served yet gives way to this one: its lists are
        // dropped with its promise.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->promise = std::move(promise);
        shared_->inClientName = inClientName;
        shared_->outClientName = outClientName;
        shared_->requested = true;
        shared_->wake.notify_all();
    }
    if (!started_) {
        std::thread(serve, shared_).detach();
        started_ = true;
    }
}

void ofxMidiPortListing::serve(std::shared_ptr<Shared> shared) {
    ofxMidiBackend::JackPortLister jack;
    // Whether the last JACK listing found no server: read again and again
    // while none runs, the lists log that once, not each time.
    bool noServerLogged = false;
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->requested || shared->ending; });
        if (shared->ending) break;
        shared->requested = false;
        std::promise<Lists> promise = std::move(shared->promise);
        const std::string inClientName = shared->inClientName;
        const std::string outClientName = shared->outClientName;
        lock.unlock();

        Lists lists;
        if (ofxMidiGetApi() == MIDI_API_JACK) {
            const bool listed = jack.list(inClientName, lists.in, lists.out);
            promise.set_value(lists);
            if (listed) {
                noServerLogged = false;
            } else if (!noServerLogged) {
                noServerLogged = true;
                ofLogWarning("ofxMidiIn") << "cannot list the MIDI inputs: no JACK server is "
                                             "running, so there are no MIDI ports";
                ofLogWarning("ofxMidiOut") << "cannot list the MIDI outputs: no JACK server is "
                                              "running, so there are no MIDI ports";
            }
        } else {
            lists.in = ofxMidiIn::getInPortList(inClientName);
            lists.out = ofxMidiOut::getOutPortList(outClientName);
            promise.set_value(std::move(lists));
        }
        lock.lock();
    }
    lock.unlock();
    // Waits for the server.
    jack.close();
    std::lock_guard<std::mutex> ended(shared->mutex);
    shared->ended = true;
    shared->finished.notify_all();
}

bool ofxMidiPortListing::ready() const {
    return lists_.valid() && lists_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

ofxMidiPortListing::Lists ofxMidiPortListing::take() {
    if (!lists_.valid()) return {};
    if (lists_.wait_for(takeWaitLimit) != std::future_status::ready) {
        // A MIDI system that never answers (a JACK call stuck in libjack)
        // must not hold the program up for good: no ports, for now.
        lists_ = {};
        ofLogWarning("ofxMidiIn") << "the MIDI system did not list its ports in time; "
                                     "there are no MIDI ports until the next listing";
        return {};
    }
    return lists_.get();
}
