/*
 * Keeps a list of listener pointers and passes each incoming MIDI message to them, all under one
 * recursive mutex that open(), close() and the listener calls share. A removal during a delivery
 * only nulls the listener's slot, and the outermost delivery erases the nulls afterwards.
 */
#include "ofxMidiDispatcher.h"

#include <algorithm>
#include <exception>

#include "ofLog.h"

void ofxMidiDispatcher::addListener(ofxMidiListener* listener) {
    if (!listener) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Adding a listener that is already there does nothing, so a single removeListener always
    // drops it.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ofxMidiDispatcher::removeListener(ofxMidiListener* listener) {
    if (!listener) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // Erasing now would shift the indexes that a running delivery loop is walking. delivering_ is
    // above zero only when this thread is inside deliver(), since the recursive mutex lets a
    // listener's callback re-enter.
    if (delivering_ > 0) {
        *it = nullptr;  // the delivery in progress skips it and tidies up
        removedWhileDelivering_ = true;
    } else {
        listeners_.erase(it);
    }
}

std::size_t ofxMidiDispatcher::getNumListeners() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Null slots are listeners removed mid-delivery and not yet erased, so they are left out of
    // the count.
    return std::size_t(std::count_if(listeners_.begin(), listeners_.end(),
                                     [](ofxMidiListener* l) { return l != nullptr; }));
}

void ofxMidiDispatcher::open(const std::string& portName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    portName_ = portName;
    open_ = true;
}

void ofxMidiDispatcher::close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    open_ = false;
}

void ofxMidiDispatcher::deliver(const unsigned char* bytes, std::size_t size, double deltatime) {
    // The lock is held across the listener calls, so removeListener or close on another thread
    // waits until any running call ends.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!open_ || listeners_.empty()) return;
    try {
        ofxMidiMessage message = ofxMidiMessage::fromBytes(bytes, size);
        message.deltatime = deltatime;
        message.portName = portName_;
        ++delivering_;
        // By index: a listener may add listeners while we go.
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            ofxMidiListener* listener = listeners_[i];
            if (!listener) continue;
            try {
                listener->newMidiMessage(message);
            } catch (const std::exception& e) {
                ofLogError("ofxMidiIn")
                    << "a MIDI listener failed on " << message.toString() << ": " << e.what();
            } catch (...) {
                ofLogError("ofxMidiIn") << "a MIDI listener failed on " << message.toString();
            }
        }
        --delivering_;
    } catch (const std::exception& e) {
        ofLogError("ofxMidiIn") << "dropped a MIDI message on " << portName_ << ": " << e.what();
    }
    // Only the outermost delivery compacts the list. For example, with delivering_ at 2, the inner
    // call leaves the nulls, because the outer loop still walks those indexes.
    if (delivering_ == 0 && removedWhileDelivering_) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr),
                         listeners_.end());
        removedWhileDelivering_ = false;
    }
}
