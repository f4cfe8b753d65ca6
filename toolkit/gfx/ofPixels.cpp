/*
 * Keeps pixels in one tightly packed byte array, row after row, each pixel channels_ bytes. A
 * positive width and height mark it allocated. Single-pixel reads and writes go through getColor
 * and setColor, which check the coordinates. setImageType converts by reading every pixel as a
 * colour and writing it into a newly allocated copy.
 */
#include "ofPixels.h"

#include <cstring>

void ofPixels::allocate(int width, int height, int channels) {
    // A bad size or channel count clears the pixels rather than half-allocating; channels_ keeps
    // its old value.
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) {
        clear();
        return;
    }
    width_ = width;
    height_ = height;
    channels_ = channels;
    data_.assign(std::size_t(width) * height * channels, 0);
}

void ofPixels::clear() {
    width_ = height_ = 0;
    data_.clear();
}

ofColor ofPixels::getColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return ofColor(0, 0, 0, 0);
    // Byte offset example: width 10, 3 channels, pixel (2, 1) starts at (1 * 10 + 2) * 3 = 36.
    const unsigned char* p = &data_[(std::size_t(y) * width_ + x) * channels_];
    switch (channels_) {
        case 1:
            return ofColor(p[0], p[0], p[0], 255);
        case 3:
            return ofColor(p[0], p[1], p[2], 255);
        default:
            return ofColor(p[0], p[1], p[2], p[3]);
    }
}

void ofPixels::setColor(int x, int y, const ofColor& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    unsigned char* p = &data_[(std::size_t(y) * width_ + x) * channels_];
    if (channels_ == 1) {
        // Grey is the integer mean, so pure red (255, 0, 0) becomes 85.
        p[0] = (unsigned char)((c.r + c.g + c.b) / 3);
        return;
    }
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (channels_ == 4) p[3] = c.a;
}

void ofPixels::setColor(const ofColor& c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            setColor(x, y, c);
}

void ofPixels::setFromPixels(const unsigned char* data, int width, int height, int channels) {
    allocate(width, height, channels);
    // Copies width * height * channels bytes from data; null data leaves the pixels zeroed.
    if (isAllocated() && data) std::memcpy(data_.data(), data, data_.size());
}

void ofPixels::resize(int width, int height) {
    if (!isAllocated()) return;
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    std::vector<unsigned char> out(std::size_t(width) * height * channels_);
    for (int y = 0; y < height; ++y) {
        // Source row and column are scaled down and truncated: halving a width of 4 to 2 maps x =
        // 0 to 0 and x = 1 to 2, keeping every other pixel.
        int sy = int((long long)y * height_ / height);
        for (int x = 0; x < width; ++x) {
            int sx = int((long long)x * width_ / width);
            std::memcpy(&out[(std::size_t(y) * width + x) * channels_],
                        &data_[(std::size_t(sy) * width_ + sx) * channels_], channels_);
        }
    }
    width_ = width;
    height_ = height;
    data_ = std::move(out);
}

void ofPixels::setImageType(ofImageType type) {
    int channels = int(type);
    // With no pixels only the channel count is recorded. Going from 4 channels to 3 drops alpha;
    // going from 1 to 4 gives alpha 255.
    if (!isAllocated() || channels == channels_) {
        if (!isAllocated()) channels_ = channels;
        return;
    }
    ofPixels out;
    out.allocate(width_, height_, channels);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.setColor(x, y, getColor(x, y));
    *this = std::move(out);
}
