#pragma once
// The program's own frame times, for anyone measuring a set: a log file of
// one line per frame, and a small readout drawn over the views on a key
// (Ctrl+F). Main thread only.
//
// A frame runs from the start of one update to the start of the next, so
// that its time holds the update, the routing, the draw, the buffer swap and
// the wait for the frame rate. Its line is therefore written when the next
// frame starts (the last one when the log closes):
//
//   <time since start, ms> <frame, ms> <slowest module's update, ms> <its node name>
//
// for example "10450.125 16.702 3.118 trigger/2", with "0.000 -" when no
// module updated. Lines go through a 64 KiB buffer, so that a frame costs a
// formatted write into memory, and reach the file once a second (or when the
// buffer fills first).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class FrameLog {
  public:
    // Starts logging to the file at path (made anew); false, with the
    // reason logged, when it cannot be opened: the frames are still
    // measured for the readout.
    bool open(const std::string& path);
    // Writes the last frame's line up to now and closes the file.
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // At the start of each frame's update.
    void beginFrame();
    // After a module's update that began at start (a now() reading).
    void moduleUpdated(const std::string& nodeName, uint64_t start);
    static uint64_t now();

    void toggleReadout() { readoutShown_ = !readoutShown_; }
    bool readoutShown() const { return readoutShown_; }
    // The readout in the window's top right corner: the last frame's time,
    // the frame rate over the last second and the slowest module.
    void drawReadout(float windowWidth);

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const;
    };
    void writeFrame(uint64_t end);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::unique_ptr<char[]> buffer_;
    bool started_ = false;
    uint64_t lastFlush_ = 0;
    uint64_t frameStart_ = 0;
    // The frame in progress: its slowest module so far.
    uint64_t slowest_ = 0;
    std::string slowestName_;
    // The last whole frame, shown by the readout.
    uint64_t lastFrame_ = 0;
    uint64_t lastSlowest_ = 0;
    std::string lastSlowestName_;
    // Frame starts over the last second, for the rate: a ring of the last
    // kRateFrames starts.
    static constexpr int kRateFrames = 64;
    uint64_t starts_[kRateFrames] = {};
    int startCount_ = 0;
    bool readoutShown_ = false;
    std::string readoutText_;
};
