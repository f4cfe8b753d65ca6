/*
 * Wraps one GL array buffer. Its name is created on the first allocate and shared by copies, and
 * each upload binds it, then unbinds GL_ARRAY_BUFFER.
 */
#include "ofBufferObject.h"

#include <GL/glew.h>

#include "ofGLObjects.h"
#include "ofGLRenderer.h"

void ofBufferObject::allocate(std::size_t bytes, const void* data, int usage) {
    ofgl::Renderer::get();
    if (!name_) name_ = ofgl::makeBuffer();
    size_ = bytes;
    usage_ = usage;
    glBindBuffer(GL_ARRAY_BUFFER, *name_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GLenum(usage));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ofBufferObject::updateData(std::size_t bytes, const void* data) {
    // With no buffer yet, or with larger data, the buffer is reallocated using the stored usage.
    // Smaller data overwrites only the first bytes, and size() keeps the old value.
    if (!name_ || bytes > size_) {
        allocate(bytes, data, usage_);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, *name_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ofBufferObject::bind(int target) const {
    if (name_) glBindBuffer(GLenum(target), *name_);
}

void ofBufferObject::unbind(int target) const {
    glBindBuffer(GLenum(target), 0);
}
