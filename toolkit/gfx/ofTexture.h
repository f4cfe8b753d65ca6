#pragma once
// A texture on the graphics card: a 2-D image (row 0 at the top when drawn)
// or a buffer texture over a buffer object. Copies share the texture.

#include <memory>

#include "ofPixels.h"
#include "ofRectangle.h"

class ofBufferObject;

class ofTexture {
  public:
    // An RGBA 8-bit image texture of the given size.
    void allocate(int width, int height);
    // Uploads the pixels (grey and RGB expand to RGBA), sizing the texture.
    void loadData(const ofPixels& pixels);
    // A buffer texture over the buffer, with the given internal format
    // (GL_RGBA32F for four floats a texel).
    void allocateAsBufferTexture(const ofBufferObject& buffer, int internalFormat);
    void clear();
    bool isAllocated() const { return name_ != nullptr; }
    bool isBufferTexture() const { return bufferTexture_; }

    float getWidth() const { return float(width_); }
    float getHeight() const { return float(height_); }
    unsigned getTextureId() const { return name_ ? *name_ : 0; }

    // Stretched into the rectangle, tinted by the current colour.
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const { draw(x, y, float(width_), float(height_)); }

    // Binds to a texture unit (as its own target: 2-D or buffer).
    void bind(int unit = 0) const;
    void unbind(int unit = 0) const;

    // Internal: wraps a texture made elsewhere in the layer (frame buffers).
    void adopt(std::shared_ptr<unsigned> name, int width, int height);

  private:
    std::shared_ptr<unsigned> name_;
    int width_ = 0;
    int height_ = 0;
    bool bufferTexture_ = false;
};
