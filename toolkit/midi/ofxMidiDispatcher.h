#pragma once
// The listeners of one MIDI input and the hand-over of each message to them,
// used by ofxMidiIn; the benchmarks time it directly. deliver() runs on the
// MIDI library's thread; the rest on any thread. Once removeListener() or
// close() has returned, no call of that listener (or of any, after close)
// is running or will start. A listener may add or remove listeners from its
// callback.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "ofxMidiListener.h"

class ofxMidiDispatcher {
  public:
    void addListener(ofxMidiListener* listener);
    void removeListener(ofxMidiListener* listener);
    std::size_t getNumListeners() const;

    // Messages are handed over only between open() and close(), stamped with
    // the port name given to open().
    void open(const std::string& portName);
    void close();

    void deliver(const unsigned char* bytes, std::size_t size, double deltatime);

  private:
    mutable std::recursive_mutex mutex_;
    std::vector<ofxMidiListener*> listeners_;  // null: removed during a delivery
    std::string portName_;
    bool open_ = false;
    int delivering_ = 0;
    bool removedWhileDelivering_ = false;
};
