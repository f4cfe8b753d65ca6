#pragma once
// Pixels in memory: 8-bit channels (1 grey, 3 RGB or 4 RGBA), rows from the
// top down.

#include <cstdint>
#include <vector>

#include "ofColor.h"

enum ofImageType { OF_IMAGE_GRAYSCALE = 1, OF_IMAGE_COLOR = 3, OF_IMAGE_COLOR_ALPHA = 4 };

class ofPixels {
  public:
    void allocate(int width, int height, int channels);
    void allocate(int width, int height, ofImageType type) { allocate(width, height, int(type)); }
    void clear();
    bool isAllocated() const { return width_ > 0 && height_ > 0; }

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getNumChannels() const { return channels_; }
    ofImageType getImageType() const { return ofImageType(channels_); }
    unsigned char* getData() { return data_.data(); }
    const unsigned char* getData() const { return data_.data(); }
    std::size_t size() const { return data_.size(); }

    // Outside the pixels: transparent black on read, nothing on write.
    ofColor getColor(int x, int y) const;
    void setColor(int x, int y, const ofColor& color);
    void setColor(const ofColor& color);  // every pixel

    void setFromPixels(const unsigned char* data, int width, int height, int channels);
    // Nearest-neighbour resampling to the new size.
    void resize(int width, int height);
    // Converts to the given channel count (grey is the mean of R, G and B).
    void setImageType(ofImageType type);

    bool operator==(const ofPixels&) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    int channels_ = 4;
    std::vector<unsigned char> data_;
};
