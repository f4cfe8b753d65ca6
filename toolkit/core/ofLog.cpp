/*
 * Each ofLog object collects its text in a stream. When it is destroyed at the end of its
 * statement, it passes the whole message, under one mutex, to the current sink and then to each
 * listener in the order they were added. The sink, listeners, threshold and mutex are
 * function-local statics, made on first use; the threshold is atomic and is changed without the
 * lock.
 */
#include "ofLog.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace {

void printToStderr(ofLogLevel level, const std::string& module, const std::string& message) {
    std::cerr << "[" << ofLogLevelName(level) << "] ";
    if (!module.empty()) std::cerr << module << ": ";
    std::cerr << message << "\n";
}

struct Listener {
    int id;
    ofLogSink listener;
};
std::vector<Listener>& listeners() {
    static std::vector<Listener> all;
    return all;
}
// Each add takes the next number, so ids are not reused, and removing an unknown or already
// removed id erases nothing.
int nextListenerId = 1;  // guarded by sinkMutex

ofLogSink& sink() {
    static ofLogSink current = printToStderr;
    return current;
}

std::atomic<ofLogLevel>& threshold() {
    static std::atomic<ofLogLevel> level{OF_LOG_NOTICE};
    return level;
}

// The MIDI and OSC threads log too: one line at a time, and the sink is
// swapped only between lines.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

const char* ofLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE:
            return "verbose";
        case OF_LOG_NOTICE:
            return "notice";
        case OF_LOG_WARNING:
            return "warning";
        case OF_LOG_ERROR:
            return "error";
        case OF_LOG_FATAL_ERROR:
            return "fatal";
        default:
            return "";
    }
}

ofLogSink ofSetLogSink(ofLogSink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    ofLogSink previous = sink();
    // An empty function would throw when ~ofLog calls it, so null puts printToStderr back.
    sink() = newSink ? std::move(newSink) : ofLogSink(printToStderr);
    return previous;
}

int ofAddLogListener(ofLogSink listener) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    const int id = nextListenerId++;
    listeners().push_back({id, std::move(listener)});
    return id;
}

void ofRemoveLogListener(int id) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    auto& all = listeners();
    std::erase_if(all, [id](const Listener& l) { return l.id == id; });
}

void ofLogToStderr(ofLogLevel level, const std::string& module, const std::string& message) {
    printToStderr(level, module, message);
}

void ofSetLogLevel(ofLogLevel level) {
    threshold() = level;
}
ofLogLevel ofGetLogLevel() {
    return threshold();
}

ofLog::ofLog(ofLogLevel level, const std::string& module)
    : level_(level), module_(module), enabled_(level >= threshold() && level != OF_LOG_SILENT) {}

ofLog::~ofLog() {
    if (!enabled_) return;
    // Held through the sink and every listener, so lines from different threads never interleave;
    // this is also why a listener must not log.
    std::lock_guard<std::mutex> lock(sinkMutex());
    const std::string message = stream_.str();
    sink()(level_, module_, message);
    for (const Listener& l : listeners())
        l.listener(level_, module_, message);
}
