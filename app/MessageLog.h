#pragma once
// What the program tells its user: the log panel's entries (the last
// `capacity`, each with the wall-clock time it came) and the message line at
// the bottom of every view, which shows the newest entry.
//
// Entries come from any thread (the toolkit's log is fed in by a listener:
// MIDI, OSC and worker threads log too); they wait in an inbox until the
// main thread collects them once per frame. Collecting only tries the
// inbox's lock, so a frame never waits for a thread that is logging.
//
// The line:
//   showing a notice or warning  fades out over `fadeMs` once `holdMs` passed
//   showing an error             stays until the next user action
//                                (userActed), then fades like the others
//   a newer entry                takes the line, save that a lower level
//                                does not replace an error still standing

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ofLog.h"

struct MessageEntry {
    std::chrono::system_clock::time_point time;
    ofLogLevel level = OF_LOG_NOTICE;
    std::string source;  // the logging place ("ofApp", "PythonML"), may be empty
    std::string text;

    // "21:04:05 error ofApp: text", in local time.
    std::string timedText() const;
};

class MessageLog {
  public:
    static constexpr std::size_t capacity = 500;
    static constexpr uint64_t holdMs = 4000;
    static constexpr uint64_t fadeMs = 1000;

    // Any thread: queues an entry stamped now; takes the inbox's lock.
    void post(ofLogLevel level, const std::string& source, const std::string& text);

    // Main thread, once per frame: the queued entries into the log, the
    // newest onto the line; nowMs is the program's clock (ofGetElapsedTimeMillis).
    // Leaves them queued for the next frame when a logging thread holds the
    // lock.
    void collect(uint64_t nowMs);
    // Main thread: a key or a click; an error on the line starts fading.
    void userActed(uint64_t nowMs);

    // Main thread: oldest first.
    const std::deque<MessageEntry>& entries() const { return entries_; }

    struct Line {
        MessageEntry entry;
        float opacity = 1;  // 1, falling to 0 while it fades
    };
    // Main thread: what the line shows at nowMs; none once it faded.
    std::optional<Line> line(uint64_t nowMs) const;

  private:
    std::mutex inboxMutex_;
    std::vector<MessageEntry> inbox_;  // guarded by inboxMutex_
    std::vector<MessageEntry> taken_;  // main thread; swapped with inbox_

    std::deque<MessageEntry> entries_;
    std::optional<MessageEntry> line_;
    uint64_t lineSince_ = 0;  // when the line's fading may begin
    bool lineStanding_ = false;
};
