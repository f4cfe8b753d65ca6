/*
 * Loads a vertex and a fragment shader from the data folder and links them into one program, its
 * attribute locations fixed to the renderer's. The program is owned through a shared pointer whose
 * deleter frees it. begin makes it the renderer's user program and saves the previous one, which
 * end restores. Each uniform setter looks up its location by name on every call and sets it on the
 * program in use.
 */
#include "ofShader.h"

#include <GL/glew.h>

#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>

#include "ofFileUtils.h"
#include "ofGLRenderer.h"
#include "ofLog.h"
#include "ofTexture.h"

namespace {

bool readText(const std::string& path, std::string& out) {
    // Binary mode reads the file as it is, without line-ending conversion.
    std::ifstream in(ofToDataPath(path), std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Returns 0 on failure, after logging the compile log and deleting the shader.
GLuint compile(GLenum kind, const std::string& source, const std::string& path) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut at 2048 bytes.
        char log[2048] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ofLogError("ofShader") << "couldn't compile " << path << ": " << log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool ofShader::load(const std::string& vertexPath, const std::string& fragmentPath) {
    // Unloading first means any failure below leaves the shader with no program.
    unload();
    std::string vertexSource, fragmentSource;
    if (!readText(vertexPath, vertexSource)) {
        ofLogError("ofShader") << "couldn't load shader " << ofToDataPath(vertexPath)
                               << ": file doesn't exist";
        return false;
    }
    if (!readText(fragmentPath, fragmentSource)) {
        ofLogError("ofShader") << "couldn't load shader " << ofToDataPath(fragmentPath)
                               << ": file doesn't exist";
        return false;
    }
    ofgl::Renderer::get();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, vertexPath);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentPath);
    // Both stages are compiled before the check, so errors in both are logged at once.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect only at link time, so they are bound before linking.
    glBindAttribLocation(program, ofgl::Position, "position");
    glBindAttribLocation(program, ofgl::Color, "color");
    glBindAttribLocation(program, ofgl::Normal, "normal");
    glBindAttribLocation(program, ofgl::TexCoord, "texcoord");
    glLinkProgram(program);
    // The shaders stay attached to the linked program, which keeps them alive; these calls only
    // release the separate shader objects.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ofLogError("ofShader") << "couldn't link " << vertexPath << " and " << fragmentPath << ": "
                               << log;
        glDeleteProgram(program);
        return false;
    }
    program_ = std::shared_ptr<unsigned>(new unsigned(program), [](unsigned* p) {
        // The deleter checks the loaded GL function pointer, and deletes the program only when it
        // is set.
        if (glDeleteProgram) glDeleteProgram(*p);
        delete p;
    });
    return true;
}

void ofShader::begin() const {
    if (!program_) return;
    auto& renderer = ofgl::Renderer::get();
    // Each end restores the program that was in use at this shader's begin.
    previousProgram_ = renderer.userProgram;
    renderer.userProgram = *program_;
    glUseProgram(*program_);
}

void ofShader::end() const {
    if (!program_) return;
    auto& renderer = ofgl::Renderer::get();
    renderer.userProgram = previousProgram_;
    glUseProgram(previousProgram_);
}

int ofShader::location(const std::string& name) const {
    if (!program_) return -1;
    return glGetUniformLocation(*program_, name.c_str());
}

// Uniforms go to the program in use; the layer keeps this shader's program in
// use between begin and end.
void ofShader::setUniform1i(const std::string& name, int value) const {
    int loc = location(name);
    // A location of -1, from no program or an unknown or unused name, is skipped.
    if (loc >= 0) glUniform1i(loc, value);
}

void ofShader::setUniform1f(const std::string& name, float value) const {
    int loc = location(name);
    if (loc >= 0) glUniform1f(loc, value);
}

void ofShader::setUniform2f(const std::string& name, float x, float y) const {
    int loc = location(name);
    if (loc >= 0) glUniform2f(loc, x, y);
}

void ofShader::setUniform4f(const std::string& name, float x, float y, float z, float w) const {
    int loc = location(name);
    if (loc >= 0) glUniform4f(loc, x, y, z, w);
}

void ofShader::setUniformMatrix4f(const std::string& name, const glm::mat4& m) const {
    int loc = location(name);
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

void ofShader::setUniformTexture(const std::string& name, const ofTexture& texture,
                                 int unit) const {
    // The texture is bound on its unit, and the active unit is then reset to 0.
    texture.bind(unit);
    glActiveTexture(GL_TEXTURE0);
    int loc = location(name);
    // A sampler uniform takes the unit number, not the texture name.
    if (loc >= 0) glUniform1i(loc, unit);
}
