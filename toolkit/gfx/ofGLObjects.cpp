#include "ofGLObjects.h"

#include <GL/glew.h>

namespace ofgl {

namespace {

// GL entry points are loaded once a context exists; without one there is
// nothing to delete.
bool glLoaded() {
    return glDeleteBuffers != nullptr;
}

// A name made by gen and deleted by remove with its last owner.
template <class Gen, class Remove>
std::shared_ptr<unsigned> makeName(Gen gen, Remove remove) {
    auto* name = new unsigned(0);
    gen(1, name);
    return std::shared_ptr<unsigned>(name, [remove](unsigned* n) {
        if (glLoaded()) remove(1, n);
        delete n;
    });
}

}  // namespace

std::shared_ptr<unsigned> makeTexture() {
    return makeName(glGenTextures, glDeleteTextures);
}

std::shared_ptr<unsigned> makeBuffer() {
    return makeName(glGenBuffers, glDeleteBuffers);
}

std::shared_ptr<unsigned> makeFramebuffer() {
    return makeName(glGenFramebuffers, glDeleteFramebuffers);
}

std::shared_ptr<unsigned> makeRenderbuffer() {
    return makeName(glGenRenderbuffers, glDeleteRenderbuffers);
}

std::shared_ptr<unsigned> makeVertexArray() {
    return makeName(glGenVertexArrays, glDeleteVertexArrays);
}

}  // namespace ofgl
