#pragma once
// An image: pixels in memory and, once drawn, a texture of them. Loads PNG
// and JPEG files (data-folder relative or absolute). A copy copies the pixels
// and makes its own texture when drawn.

#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

class ofImage {
  public:
    ofImage() = default;
    explicit ofImage(const std::string& path) { load(path); }
    ofImage(const ofImage& other) : pixels_(other.pixels_), textureStale_(true) {}
    ofImage& operator=(const ofImage& other);
    ofImage(ofImage&&) = default;
    ofImage& operator=(ofImage&&) = default;

    // The largest image load takes: its header must declare at most this
    // many pixels on a side and in all.
    static constexpr int maxSide = 16384;
    static constexpr long long maxPixels = 64LL * 1024 * 1024;

    // False (logged) when the file is missing or not an image, or declares
    // a size beyond maxSide or maxPixels; the image is then empty.
    bool load(const std::string& path) { return load(path, maxPixels); }
    // The same with a tighter bound on the pixels in all (at most
    // maxPixels): for callers that hold many images or must not wait long.
    bool load(const std::string& path, long long pixelBound);
    void allocate(int width, int height, ofImageType type);
    void clear();
    bool isAllocated() const { return pixels_.isAllocated(); }

    float getWidth() const { return float(pixels_.getWidth()); }
    float getHeight() const { return float(pixels_.getHeight()); }
    ofImageType getImageType() const { return pixels_.getImageType(); }

    ofPixels& getPixels() {
        textureStale_ = true;
        return pixels_;
    }
    const ofPixels& getPixels() const { return pixels_; }
    void setFromPixels(const ofPixels& pixels);
    // After changing the pixels through getPixels.
    void update() { textureStale_ = true; }

    void resize(int width, int height);
    void setImageType(ofImageType type);
    void setColor(const ofColor& color);

    // Draws nothing when empty.
    void draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }
    void draw(float x, float y, float w, float h) const;
    const ofTexture& getTexture() const;

  private:
    ofPixels pixels_;
    mutable ofTexture texture_;
    mutable bool textureStale_ = true;
};
