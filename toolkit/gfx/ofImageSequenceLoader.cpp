/*
 * Loads a list of files into a caller-owned vector of images on one background thread, in order,
 * and publishes progress in loaded_ under the mutex. wait(i) blocks until image i is done, loading
 * ends or a stop is asked for. stop and the destructor join the thread, so the vector must outlive
 * the loading.
 */
#include "ofImageSequenceLoader.h"

#include <utility>

ofImageSequenceLoader::~ofImageSequenceLoader() {
    stop();
}

void ofImageSequenceLoader::start(std::vector<ofImage>& images, std::vector<std::string> paths) {
    stop();
    images.assign(paths.size(), ofImage());
    images_ = &images;
    paths_ = std::move(paths);
    loaded_ = 0;
    stopping_ = false;
    if (!paths_.empty()) thread_ = std::thread([this] { run(); });
}

void ofImageSequenceLoader::run() {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stopping is checked only between images, so stop waits for the image being loaded.
            if (stopping_) return;
        }
        // Image i is this thread's until loaded_ passes it.
        (*images_)[i].load(paths_[i]);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            loaded_ = i + 1;
        }
        changed_.notify_all();
    }
}

void ofImageSequenceLoader::wait(std::size_t i) {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return loaded_ > i || loaded_ >= paths_.size() || stopping_; });
}

void ofImageSequenceLoader::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    images_ = nullptr;
}
