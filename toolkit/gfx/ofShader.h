#pragma once
// A GLSL program from a vertex and a fragment file (data-folder relative or
// absolute). Between begin() and end() every drawing call of the layer uses
// it, setting "modelViewProjectionMatrix", "modelViewMatrix",
// "projectionMatrix" and "globalColor" when the program has them. Vertex
// inputs are bound by name: "position", "color", "normal", "texcoord".
// Copies share the program.

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>

class ofTexture;

class ofShader {
  public:
    // False when a file is missing or does not compile or link; the compiler's
    // log is logged and the shader stays empty.
    bool load(const std::string& vertexPath, const std::string& fragmentPath);
    bool isLoaded() const { return program_ != nullptr; }
    void unload() { program_.reset(); }

    // Nothing happens for an empty shader: drawing keeps the built-in one.
    void begin() const;
    void end() const;

    // Uniforms, set on the program while it is begun. Unknown names are
    // ignored.
    void setUniform1i(const std::string& name, int value) const;
    void setUniform1f(const std::string& name, float value) const;
    void setUniform2f(const std::string& name, float x, float y) const;
    void setUniform4f(const std::string& name, float x, float y, float z, float w) const;
    void setUniformMatrix4f(const std::string& name, const glm::mat4& m) const;
    // Binds the texture to the unit and the sampler to that unit.
    void setUniformTexture(const std::string& name, const ofTexture& texture, int unit) const;

    unsigned getProgram() const { return program_ ? *program_ : 0; }

  private:
    int location(const std::string& name) const;

    std::shared_ptr<unsigned> program_;
    mutable unsigned previousProgram_ = 0;
};
