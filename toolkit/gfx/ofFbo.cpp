/*
 * Manages a GL framebuffer that has an RGBA8 colour texture and a 24-bit depth renderbuffer, held
 * through shared GL names. allocate builds and checks the attachments; only a complete framebuffer
 * records its size and passes its colour to texture_. clear drops all of it. begin and end push
 * and pop a target on the renderer singleton, and draw goes through the texture. Functions that
 * bind framebuffers directly first read what was bound and rebind it afterwards.
 */
#include "ofFbo.h"

#include <GL/glew.h>

#include "ofGLObjects.h"
#include "ofGLRenderer.h"
#include "ofLog.h"

ofFbo::ofFbo(const ofFbo& other) {
    *this = other;
}

// Self-assignment is skipped because clear would release the picture being copied. The copy is a
// new allocation of the same size, and the source's colours are blitted into it pixel for pixel;
// depth is not copied. An unallocated source leaves this buffer cleared.
ofFbo& ofFbo::operator=(const ofFbo& other) {
    if (this == &other) return *this;
    clear();
    if (!other.isAllocated()) return *this;
    allocate(other.width_, other.height_);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, *other.framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, *framebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return *this;
}

void ofFbo::allocate(int width, int height, int internalFormat, int numSamples) {
    // Releasing first means a failed allocate leaves the object empty: isAllocated() is false and
    // the size is 0.
    clear();
    if (width <= 0 || height <= 0) {
        ofLogError("ofFbo") << "couldn't allocate a frame buffer of " << width << " x " << height;
        return;
    }
    if (internalFormat != GL_RGBA || numSamples != 0)
        ofLogWarning("ofFbo") << "only RGBA without multisampling is offered; allocating that";
    ofgl::Renderer::get();
    GLint previous = 0;
    // Saved because binding the new framebuffer below would otherwise leave it current for later
    // drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    auto colour = ofgl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, *colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering applies when the buffer is drawn stretched. Clamping to the edge keeps
    // border texels from wrapping around.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    depth_ = ofgl::makeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, *depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    framebuffer_ = ofgl::makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // A new frame buffer starts transparent.
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ofLogError("ofFbo") << "frame buffer incomplete: status " << status;
        // Dropping the names deletes those objects. The colour texture is held only by the local
        // colour, so it goes too when the function returns.
        framebuffer_.reset();
        depth_.reset();
        return;
    }
    width_ = width;
    height_ = height;
    texture_.adopt(colour, width, height);
}

void ofFbo::clear() {
    framebuffer_.reset();
    depth_.reset();
    texture_.clear();
    width_ = height_ = 0;
}

// Framebuffer targets are pushed with flipY set. The renderer's projection then maps y = 0 to GL
// row 0, which is what lets readToPixels and copyRegion treat row 0 as the top.
void ofFbo::begin() const {
    // An empty frame buffer still pairs begin with end, drawing nowhere new.
    auto& renderer = ofgl::Renderer::get();
    if (!framebuffer_) {
        renderer.pushTarget(renderer.currentTarget());
        return;
    }
    renderer.pushTarget({*framebuffer_, width_, height_, true});
}

void ofFbo::end() const {
    ofgl::Renderer::get().popTarget();
}

void ofFbo::draw(float x, float y, float w, float h) const {
    texture_.draw(x, y, w, h);
}

// An unallocated buffer leaves pixels cleared.
void ofFbo::readToPixels(ofPixels& pixels) const {
    if (!framebuffer_) {
        pixels.clear();
        return;
    }
    pixels.allocate(width_, height_, OF_IMAGE_COLOR_ALPHA);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, *framebuffer_);
    // Alignment 1 packs rows tightly at width * 4 bytes to match the pixel array. The setting
    // stays in effect after this call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Drawing puts y = 0 in GL's row 0, so rows come back top first.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.getData());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
}

// Does nothing unless both buffers are allocated, their sizes match and the rectangle is
// non-empty.
void ofFbo::copyRegion(const ofFbo& source, int x, int y, int w, int h, bool withDepth) {
    if (!framebuffer_ || !source.framebuffer_ || source.width_ != width_ ||
        source.height_ != height_ || w <= 0 || h <= 0)
        return;
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // Blits are clipped by the scissor box, so the test is turned off during the copy and
    // re-enabled afterwards if it was on.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, *source.framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, *framebuffer_);
    // Row 0 is the top in both, as drawing puts it.
    GLbitfield mask = GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0);
    // The source and destination rectangles are the same, so nothing is scaled. GL_NEAREST is the
    // filter GL accepts when the depth bit is included.
    glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, mask, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}
