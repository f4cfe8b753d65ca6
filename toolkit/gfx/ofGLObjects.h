#pragma once
// Shared ownership of GL object names inside the drawing layer: the name is
// deleted with its last owner.

#include <memory>

namespace ofgl {

std::shared_ptr<unsigned> makeTexture();
std::shared_ptr<unsigned> makeBuffer();
std::shared_ptr<unsigned> makeFramebuffer();
std::shared_ptr<unsigned> makeRenderbuffer();
std::shared_ptr<unsigned> makeVertexArray();

}  // namespace ofgl
