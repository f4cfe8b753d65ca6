/*
 * Installs a sink in place of the toolkit's that drops lines below the minimum and appends
 * "module: message" under a mutex. The destructor puts back the sink and the level it found.
 * Readers copy or count under the same lock, so a test can check lines while other threads go on
 * logging.
 */
#pragma once
// Collects the toolkit's log lines while alive, like LogCapture, but may be
// read while other threads (the MIDI and OSC threads) are still logging.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ofLog.h"

class ThreadLogCapture {
  public:
    explicit ThreadLogCapture(ofLogLevel minimum = OF_LOG_WARNING) {
        previousLevel_ = ofGetLogLevel();
        // The global level is lowered only when the minimum is below it; a higher minimum leaves
        // the level as it was, and the sink's own check drops the rest.
        if (minimum < previousLevel_) ofSetLogLevel(minimum);
        previous_ = ofSetLogSink(
            [this, minimum](ofLogLevel level, const std::string& module, const std::string& msg) {
                if (level < minimum) return;
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(module + ": " + msg);
            });
    }
    ~ThreadLogCapture() {
        ofSetLogSink(previous_);
        ofSetLogLevel(previousLevel_);
    }
    // Copying is deleted because the sink captures this: a copy would be filled by nothing while
    // the sink still wrote into the original.
    ThreadLogCapture(const ThreadLogCapture&) = delete;
    ThreadLogCapture& operator=(const ThreadLogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::size_t count(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::size_t(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    // Works on the snapshot lines() returns, so the lock is not held while the string is built.
    std::string text() const {
        std::string all;
        for (const auto& l : lines())
            all += l + "\n";
        return all;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    ofLogSink previous_;
    ofLogLevel previousLevel_;
};
