#include "ofLog.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace {

const char* levelName(ofLogLevel level) {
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

void printToStderr(ofLogLevel level, const std::string& module, const std::string& message) {
    std::cerr << "[" << levelName(level) << "] ";
    if (!module.empty()) std::cerr << module << ": ";
    std::cerr << message << "\n";
}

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

ofLogSink ofSetLogSink(ofLogSink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    ofLogSink previous = sink();
    sink() = newSink ? std::move(newSink) : ofLogSink(printToStderr);
    return previous;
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
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink()(level_, module_, stream_.str());
}
