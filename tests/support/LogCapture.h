/*
 * Puts its own log sink in place of the previous one while alive, keeping the message text of each
 * line at warning level or above, and puts the old sink back when destroyed; nested captures need
 * reverse destruction.
 */
#pragma once
// Collects the toolkit's log lines while alive.

#include <string>
#include <vector>

#include "ofLog.h"

class LogCapture {
  public:
    LogCapture() {
        previous_ =
            ofSetLogSink([this](ofLogLevel level, const std::string&, const std::string& msg) {
                if (level >= OF_LOG_WARNING) lines_.push_back(msg);
            });
    }
    ~LogCapture() { ofSetLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const {
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

  private:
    std::vector<std::string> lines_;
    ofLogSink previous_;
};
