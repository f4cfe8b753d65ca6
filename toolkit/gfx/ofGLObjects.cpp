#include "ofGLObjects.h"

#include <GL/glew.h>

namespace ofgl {

namespace {

// GL entry points are loaded once a context exists; without one there is
// nothing to delete.
bool glLoaded() {
    return glDeleteBuffers != nullptr;
}

}  // namespace

std::shared_ptr<unsigned> makeTexture() {
    auto* name = new unsigned(0);
    glGenTextures(1, name);
    return std::shared_ptr<unsigned>(name, [](unsigned* n) {
        if (glLoaded()) glDeleteTextures(1, n);
        delete n;
    });
}

std::shared_ptr<unsigned> makeBuffer() {
    auto* name = new unsigned(0);
    glGenBuffers(1, name);
    return std::shared_ptr<unsigned>(name, [](unsigned* n) {
        if (glLoaded()) glDeleteBuffers(1, n);
        delete n;
    });
}

std::shared_ptr<unsigned> makeFramebuffer() {
    auto* name = new unsigned(0);
    glGenFramebuffers(1, name);
    return std::shared_ptr<unsigned>(name, [](unsigned* n) {
        if (glLoaded()) glDeleteFramebuffers(1, n);
        delete n;
    });
}

std::shared_ptr<unsigned> makeRenderbuffer() {
    auto* name = new unsigned(0);
    glGenRenderbuffers(1, name);
    return std::shared_ptr<unsigned>(name, [](unsigned* n) {
        if (glLoaded()) glDeleteRenderbuffers(1, n);
        delete n;
    });
}

std::shared_ptr<unsigned> makeVertexArray() {
    auto* name = new unsigned(0);
    glGenVertexArrays(1, name);
    return std::shared_ptr<unsigned>(name, [](unsigned* n) {
        if (glLoaded()) glDeleteVertexArrays(1, n);
        delete n;
    });
}

}  // namespace ofgl
