#include "FrameLog.h"

#include <cerrno>
#include <cstring>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofTime.h"

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}

void FrameLog::FileCloser::operator()(std::FILE* f) const {
    std::fclose(f);
}

uint64_t FrameLog::now() {
    return ofGetElapsedTimeMicros();
}

bool FrameLog::open(const std::string& path) {
    close();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        ofLogError("orvane") << "cannot write the frame log \"" << path
                             << "\": " << std::strerror(errno);
        return false;
    }
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(f, buffer_.get(), _IOFBF, kBufferBytes);
    file_.reset(f);
    lastFlush_ = now();
    return true;
}

void FrameLog::close() {
    if (file_ && started_) writeFrame(now());
    // The file before its buffer: closing flushes from it.
    file_.reset();
    buffer_.reset();
    started_ = false;
}

void FrameLog::beginFrame() {
    const uint64_t t = now();
    if (started_) writeFrame(t);
    started_ = true;
    frameStart_ = t;
    slowest_ = 0;
    slowestName_.clear();
    starts_[startCount_ % kRateFrames] = t;
    ++startCount_;
}

void FrameLog::moduleUpdated(const std::string& nodeName, uint64_t start) {
    const uint64_t t = now();
    const uint64_t took = t > start ? t - start : 0;
    // The first module counts even at zero, so that a frame with modules
    // always names one.
    if (took > slowest_ || slowestName_.empty()) {
        slowest_ = took;
        slowestName_ = nodeName;
    }
}

void FrameLog::writeFrame(uint64_t end) {
    lastFrame_ = end > frameStart_ ? end - frameStart_ : 0;
    lastSlowest_ = slowest_;
    lastSlowestName_ = slowestName_;
    if (!file_) return;
    std::fprintf(file_.get(), "%.3f %.3f %.3f %s\n", double(frameStart_) / 1000.0,
                 double(lastFrame_) / 1000.0, double(slowest_) / 1000.0,
                 slowestName_.empty() ? "-" : slowestName_.c_str());
    // Once a second the buffer goes to the file, so that the log can be
    // followed while the program runs and a killed program loses at most
    // that second.
    if (end - lastFlush_ >= 1000000) {
        std::fflush(file_.get());
        lastFlush_ = end;
    }
}

void FrameLog::drawReadout(float windowWidth) {
    if (!readoutShown_) return;
    // The rate over the frames of the last second that the ring still holds.
    const int held = startCount_ < kRateFrames ? startCount_ : kRateFrames;
    const uint64_t newest = starts_[(startCount_ - 1 + kRateFrames) % kRateFrames];
    int frames = 0;
    uint64_t oldest = newest;
    for (int i = 1; i < held; ++i) {
        const uint64_t s = starts_[(startCount_ - 1 - i + kRateFrames) % kRateFrames];
        if (newest - s > 1000000) break;
        oldest = s;
        ++frames;
    }
    const double fps = frames > 0 && newest > oldest ? frames * 1e6 / double(newest - oldest) : 0;
    char line[160];
    std::snprintf(line, sizeof line, "frame %.1f ms  %.1f fps  slowest %.1f ms %s",
                  double(lastFrame_) / 1000.0, fps, double(lastSlowest_) / 1000.0,
                  lastSlowestName_.empty() ? "-" : lastSlowestName_.c_str());
    readoutText_ = line;
    // 8 pixels a character in the bitmap font, 14 a line.
    const float w = float(readoutText_.size() * 8 + 12);
    const float x = windowWidth - w - 6;
    ofPushStyle();
    ofSetColor(0, 0, 0, 200);
    ofDrawRectangle(x, 6, w, 22);
    ofSetColor(255);
    ofDrawBitmapString(readoutText_, x + 6, 22);
    ofPopStyle();
}
