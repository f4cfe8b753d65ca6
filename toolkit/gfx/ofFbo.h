#pragma once
// A frame buffer: an RGBA colour texture with a depth buffer, drawn into
// between begin() and end() in its own pixel coordinates (origin at the top
// left, y down), then drawn stretched or read back. A copy is a new frame
// buffer of the same size holding the same picture.

#include <memory>

#include "ofGLConstants.h"
#include "ofPixels.h"
#include "ofTexture.h"

class ofFbo {
  public:
    ofFbo() = default;
    ofFbo(const ofFbo& other);
    ofFbo& operator=(const ofFbo& other);
    ofFbo(ofFbo&&) = default;
    ofFbo& operator=(ofFbo&&) = default;

    // Only GL_RGBA without multisampling is offered; other requests are
    // logged and made as such.
    void allocate(int width, int height, int internalFormat = GL_RGBA, int numSamples = 0);
    void clear();
    bool isAllocated() const { return framebuffer_ != nullptr; }

    float getWidth() const { return float(width_); }
    float getHeight() const { return float(height_); }

    // Drawing goes to the frame buffer until end(); pairs nest.
    void begin() const;
    void end() const;

    void draw(float x, float y) const { draw(x, y, float(width_), float(height_)); }
    void draw(float x, float y, float w, float h) const;
    // Row 0 of the pixels is the top.
    void readToPixels(ofPixels& pixels) const;
    const ofTexture& getTexture() const { return texture_; }
    // Copies the rectangle (pixel coordinates, origin at the top left) of a
    // frame buffer of the same size into the same place here: the colours,
    // and the depths when asked.
    void copyRegion(const ofFbo& source, int x, int y, int w, int h, bool withDepth);

  private:
    std::shared_ptr<unsigned> framebuffer_;
    std::shared_ptr<unsigned> depth_;
    ofTexture texture_;
    int width_ = 0;
    int height_ = 0;
};
