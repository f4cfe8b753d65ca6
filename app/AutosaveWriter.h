#pragma once
// Writes autosaves on a thread of its own, so that a frame never waits on
// the disk: the main thread hands over a document built in its frame, and
// the thread turns it into text and replaces the file durably
// (ofSavePrettyJson, no backup). One write is queued at most: a newer
// document, or a removal, takes the place of one not yet begun. A write
// that fails is logged and the next one tried as ever.
//
// Destroyed, it drops what is queued and lets the write under way finish
// (a replacement stopped half-way would leave the earlier file whole
// anyway, but a partial file beside it), then joins the thread.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ofJson.h"

class AutosaveWriter {
  public:
    AutosaveWriter();
    ~AutosaveWriter();
    AutosaveWriter(const AutosaveWriter&) = delete;
    AutosaveWriter& operator=(const AutosaveWriter&) = delete;

    // Main thread; takes mutex_ for a moment, never for a write.
    void write(std::filesystem::path path, ofJson document);
    void remove(std::filesystem::path path);
    // Waits until nothing is queued or under way (for tests and a clean end).
    void finish();
    // The writes and removals done so far; any thread.
    uint64_t done() const;

  private:
    struct Job {
        std::filesystem::path path;
        std::optional<ofJson> document;  // none: remove the file
    };
    void run();  // the writer's thread
    void queue(Job job);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> queued_;  // guarded by mutex_
    std::vector<Job> replaced_;  // guarded by mutex_; freed by the thread
    bool busy_ = false;          // guarded by mutex_
    bool stopping_ = false;      // guarded by mutex_
    uint64_t done_ = 0;          // guarded by mutex_
    std::thread thread_;
};
