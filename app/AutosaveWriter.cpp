#include "AutosaveWriter.h"

#include <system_error>
#include <utility>

AutosaveWriter::AutosaveWriter() : thread_([this] { run(); }) {}

AutosaveWriter::~AutosaveWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queued_.reset();
    }
    wake_.notify_all();
    thread_.join();
}

void AutosaveWriter::write(std::filesystem::path path, ofJson document) {
    std::optional<Job> job = Job{std::move(path), std::move(document)};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The job replaced is destroyed after the lock is let go: a large
        // document takes its time to free.
        std::swap(queued_, job);
    }
    wake_.notify_one();
}

void AutosaveWriter::remove(std::filesystem::path path) {
    std::optional<Job> job = Job{std::move(path), std::nullopt};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(queued_, job);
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
        wake_.wait(lock, [this] { return stopping_ || queued_; });
        if (stopping_) break;
        Job job = std::move(*queued_);
        queued_.reset();
        busy_ = true;
        lock.unlock();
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
    busy_ = false;
    idle_.notify_all();
}
