/*
 * Manages one GL texture name, shared between copies: an RGBA8 2-D image with linear filtering and
 * clamped edges, or a buffer texture over a buffer object. allocate and loadData make or refill
 * the image; allocateAsBufferTexture and adopt replace whatever was held. draw goes through the
 * renderer as two textured triangles; bind and unbind work on a texture unit directly.
 */
#include "ofTexture.h"

#include <GL/glew.h>

#include "ofBufferObject.h"
#include "ofGLObjects.h"
#include "ofGLRenderer.h"

namespace {

// Acts on whichever texture is bound to GL_TEXTURE_2D at the time, so callers bind first.
void setSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

void ofTexture::allocate(int width, int height) {
    clear();
    // clear comes first, so a zero or negative size leaves the texture empty.
    if (width <= 0 || height <= 0) return;
    ofgl::Renderer::get();
    name_ = ofgl::makeTexture();
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, *name_);
    // No data: only storage is made, and its contents stay undefined until loadData.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setSampling();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ofTexture::loadData(const ofPixels& pixels) {
    if (!pixels.isAllocated()) {
        clear();
        return;
    }
    // A copy is converted to four channels, leaving the caller's pixels as they were.
    ofPixels rgba = pixels;
    rgba.setImageType(OF_IMAGE_COLOR_ALPHA);
    // A texture of the same size is reused and only uploaded into; an empty one, a buffer texture
    // or another size is made anew.
    if (!name_ || bufferTexture_ || width_ != rgba.getWidth() || height_ != rgba.getHeight())
        allocate(rgba.getWidth(), rgba.getHeight());
    glBindTexture(GL_TEXTURE_2D, *name_);
    // Rows are read tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.getData());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ofTexture::allocateAsBufferTexture(const ofBufferObject& buffer, int internalFormat) {
    clear();
    if (!buffer.isAllocated()) return;
    ofgl::Renderer::get();
    name_ = ofgl::makeTexture();
    bufferTexture_ = true;
    width_ = int(buffer.size());
    height_ = 1;
    glBindTexture(GL_TEXTURE_BUFFER, *name_);
    glTexBuffer(GL_TEXTURE_BUFFER, GLenum(internalFormat), buffer.getId());
    glBindTexture(GL_TEXTURE_BUFFER, 0);
}

void ofTexture::clear() {
    name_.reset();
    width_ = height_ = 0;
    bufferTexture_ = false;
}

// Shares ownership of the given name; the previous one is released when no other copy holds it.
void ofTexture::adopt(std::shared_ptr<unsigned> name, int width, int height) {
    name_ = std::move(name);
    width_ = width;
    height_ = height;
    bufferTexture_ = false;
}

void ofTexture::draw(float x, float y, float w, float h) const {
    if (!name_ || bufferTexture_) return;
    // Two triangles, (0, 1, 2) and (0, 2, 3) of the rectangle's corners.
    std::vector<glm::vec3> quad = {{x, y, 0}, {x + w, y, 0},     {x + w, y + h, 0},
                                   {x, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}};
    // Row 0 of every texture is the top of its picture.
    std::vector<glm::vec2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    ofgl::Renderer::get().drawTriangles(quad, GL_TRIANGLES, &uv, ofgl::TexMode::Rgba, *name_);
}

void ofTexture::bind(int unit) const {
    if (!name_) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(bufferTexture_ ? GL_TEXTURE_BUFFER : GL_TEXTURE_2D, *name_);
}

// Unbinds even when empty, and leaves unit 0 active afterwards.
void ofTexture::unbind(int unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(bufferTexture_ ? GL_TEXTURE_BUFFER : GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}
