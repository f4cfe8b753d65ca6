#pragma once
// A buffer on the graphics card. Copies share the buffer.

#include <cstddef>
#include <memory>

#include "ofGLConstants.h"

class ofBufferObject {
  public:
    // Allocates bytes (filled from data when given) with a usage such as
    // GL_STATIC_DRAW or GL_STREAM_DRAW.
    void allocate(std::size_t bytes, const void* data, int usage);
    // Replaces bytes from the start; larger data reallocates.
    void updateData(std::size_t bytes, const void* data);
    void bind(int target) const;
    void unbind(int target) const;
    bool isAllocated() const { return name_ != nullptr; }
    std::size_t size() const { return size_; }
    unsigned getId() const { return name_ ? *name_ : 0; }

  private:
    std::shared_ptr<unsigned> name_;
    std::size_t size_ = 0;
    int usage_ = GL_STATIC_DRAW;
};
