#pragma once
// Reads a list of image files into images on a thread of its own, in order,
// so that the first can be shown while the rest are still being read (the
// frames of an animation). Only pixels are read there; each image makes its
// texture on the main thread when first drawn.
//
// Main thread: start, wait, stop. The images are the caller's; image i is
// written by the loading thread until wait(i) has returned, and the caller
// must not touch those past it before stop.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofImage.h"

class ofImageSequenceLoader {
  public:
    ofImageSequenceLoader() = default;
    // Stops the loading thread.
    ~ofImageSequenceLoader();
    ofImageSequenceLoader(const ofImageSequenceLoader&) = delete;
    ofImageSequenceLoader& operator=(const ofImageSequenceLoader&) = delete;

    // Sizes the images to the paths, empty, and starts loading them in
    // order; a load still running is stopped first. Files that cannot be
    // read leave their image empty (logged, as ofImage::load logs).
    void start(std::vector<ofImage>& images, std::vector<std::string> paths);
    // Waits until image i was read (or given up with the rest by stop);
    // returns at once for an index past the list.
    void wait(std::size_t i);
    // Asks the thread to end after the image it is reading and joins it;
    // every image is then the caller's alone.
    void stop();

  private:
    void run();

    std::vector<ofImage>* images_ = nullptr;
    std::vector<std::string> paths_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t loaded_ = 0;  // images read so far; under mutex_
    bool stopping_ = false;   // under mutex_
};
