/*
 * The main thread's write and remove hand jobs to queue, which keeps at most one in queued_ and
 * moves the one it displaces into replaced_. run, on the thread the constructor starts, takes that
 * job and does the file work with mutex_ let go, then counts it in done_ and wakes finish. busy_
 * covers the time outside the lock, so finish also waits for a job under way.
 */
#include "AutosaveWriter.h"

#include <system_error>
#include <utility>

AutosaveWriter::AutosaveWriter() : thread_([this] { run(); }) {}

AutosaveWriter::~AutosaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AutosaveWriter::write(std::filesystem::path path, ofJson document) {
    queue(Job{std::move(path), std::move(document)});
}

void AutosaveWriter::remove(std::filesystem::path path) {
    queue(Job{std::move(path), std::nullopt});
}

void AutosaveWriter::queue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A job replaced goes to the thread to be freed: a large document
        // takes milliseconds to free, which are not the frame's.
        if (queued_) replaced_.push_back(std::move(*queued_));
        queued_ = std::move(job);
    }
    wake_.notify_one();
}

void AutosaveWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !queued_ && !busy_; });
}

uint64_t AutosaveWriter::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void AutosaveWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Replaced jobs alone also wake the thread, so their documents are freed here even when
        // nothing is queued.
        wake_.wait(lock, [this] { return stopping_ || queued_ || !replaced_.empty(); });
        // Checked first: at destruction a queued job is dropped, while one under way is already
        // outside the lock and ends before join.
        if (stopping_) break;
        std::vector<Job> replaced = std::move(replaced_);
        replaced_.clear();
        if (!queued_) {
            lock.unlock();
            replaced.clear();
            lock.lock();
            continue;
        }
        Job job = std::move(*queued_);
        queued_.reset();
        busy_ = true;
        lock.unlock();
        replaced.clear();
        if (job.document) {
            ofSavePrettyJson(job.path, *job.document, 0);
        } else {
            std::error_code ec;
            std::filesystem::remove(job.path, ec);
        }
        job = {};
        lock.lock();
        busy_ = false;
        ++done_;
        idle_.notify_all();
    }
    replaced_.clear();
    busy_ = false;
    idle_.notify_all();
}
