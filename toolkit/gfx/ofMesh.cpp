/*
 * Keeps mesh data in memory with a version counter that every mutating call bumps. ofVboMesh
 * re-uploads positions and colours to card buffers only when that version differs from the one
 * last uploaded. Every ofVboMesh draw goes through drawVertices, which chooses per-vertex,
 * per-instance or current-colour colouring, prepares the renderer's program, and draws either the
 * vertex range or, for wireframes, an edge index list built on each call. ofMesh::draw uploads a
 * temporary ofVboMesh copy on each call.
 */
#include "ofMesh.h"

#include <GL/glew.h>

#include <algorithm>

#include "ofGLObjects.h"
#include "ofGLRenderer.h"

namespace {

// Any mode not listed, OF_PRIMITIVE_TRIANGLES included, is drawn as triangles.
GLenum glMode(ofPrimitiveMode mode) {
    switch (mode) {
        case OF_PRIMITIVE_TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP;
        case OF_PRIMITIVE_LINES:
            return GL_LINES;
        case OF_PRIMITIVE_LINE_STRIP:
            return GL_LINE_STRIP;
        case OF_PRIMITIVE_POINTS:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}

// The edges of the mesh's triangles as a line list of vertex indices.
std::vector<unsigned> wireframeIndices(ofPrimitiveMode mode, std::size_t n) {
    // Each triangle gives three edges, six indices. A 7-vertex list makes triangles (0,1,2) and
    // (3,4,5) and drops vertex 6: 12 indices. A 4-vertex strip makes (0,1,2) and (1,2,3): also 12.
    // Other modes list the vertices 0..n-1 in order.
    std::vector<unsigned> lines;
    auto triangle = [&](unsigned a, unsigned b, unsigned c) {
        lines.insert(lines.end(), {a, b, b, c, c, a});
    };
    if (mode == OF_PRIMITIVE_TRIANGLES) {
        for (std::size_t i = 0; i + 2 < n; i += 3)
            triangle(unsigned(i), unsigned(i + 1), unsigned(i + 2));
    } else if (mode == OF_PRIMITIVE_TRIANGLE_STRIP) {
        for (std::size_t i = 0; i + 2 < n; ++i)
            triangle(unsigned(i), unsigned(i + 1), unsigned(i + 2));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            lines.push_back(unsigned(i));
    }
    return lines;
}

}  // namespace

void ofMesh::addVertex(const glm::vec3& v) {
    vertices_.push_back(v);
    changed();
}
void ofMesh::addVertices(const std::vector<glm::vec3>& vs) {
    vertices_.insert(vertices_.end(), vs.begin(), vs.end());
    changed();
}
void ofMesh::addColor(const ofFloatColor& c) {
    colors_.push_back(c);
    changed();
}
void ofMesh::addTexCoord(const glm::vec2& t) {
    texCoords_.push_back(t);
    changed();
}
void ofMesh::clear() {
    vertices_.clear();
    colors_.clear();
    texCoords_.clear();
    changed();
}
void ofMesh::clearColors() {
    colors_.clear();
    changed();
}
// The mutable getters bump the version before handing out the vector, since the caller may change
// it; a read through them also forces the next upload.
std::vector<glm::vec3>& ofMesh::getVertices() {
    changed();
    return vertices_;
}
std::vector<ofFloatColor>& ofMesh::getColors() {
    changed();
    return colors_;
}

void ofMesh::draw(ofPolyRenderMode renderMode) const {
    // Drawn through a temporary card-side copy; meshes drawn every frame
    // should be ofVboMesh.
    ofVboMesh copy(*this);
    // The copy is drawn once and discarded, hence stream usage.
    copy.setUsage(GL_STREAM_DRAW);
    copy.draw(renderMode);
}

void ofVboMesh::upload() const {
    // uploadedVersion_ starts at ~0ul, and there is no vertex array yet, so the first draw always
    // uploads.
    if (uploadedVersion_ == version_ && vao_) return;
    auto& renderer = ofgl::Renderer::get();
    (void)renderer;
    if (!vao_) {
        vao_ = ofgl::makeVertexArray();
        positions_ = ofgl::makeBuffer();
        colors_gpu_ = ofgl::makeBuffer();
    }
    glBindVertexArray(*vao_);
    glBindBuffer(GL_ARRAY_BUFFER, *positions_);
    // Each upload replaces the whole position buffer with glBufferData, sized to the current
    // vertex count.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(glm::vec3)),
                 vertices_.data(), GLenum(usage_));
    glEnableVertexAttribArray(ofgl::Position);
    glVertexAttribPointer(ofgl::Position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // An empty colour list leaves the colour buffer unfilled and its attribute disabled.
    if (!colors_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, *colors_gpu_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colors_.size() * sizeof(ofFloatColor)),
                     colors_.data(), GLenum(usage_));
        glEnableVertexAttribArray(ofgl::Color);
        glVertexAttribPointer(ofgl::Color, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glDisableVertexAttribArray(ofgl::Color);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uploadedVersion_ = version_;
}

void ofVboMesh::draw(ofPolyRenderMode renderMode) const {
    drawInstanced(renderMode, 1);
}

void ofVboMesh::drawInstanced(ofPolyRenderMode renderMode, int instances) const {
    drawVertices(renderMode, 0, vertices_.size(), instances);
}

void ofVboMesh::drawRange(std::size_t first, std::size_t count) const {
    if (first >= vertices_.size()) return;
    drawVertices(OF_MESH_FILL, first, std::min(count, vertices_.size() - first), 1);
}

void ofVboMesh::drawVertices(ofPolyRenderMode renderMode, std::size_t first, std::size_t count,
                             int instances) const {
    // Nothing is drawn for an empty mesh, a zero count or a non-positive instance count; upload is
    // skipped too.
    if (vertices_.empty() || count == 0 || instances <= 0) return;
    upload();
    auto& renderer = ofgl::Renderer::get();
    // Per-vertex colours need exactly one colour per vertex. Per-instance colours need only a
    // non-empty list with a divisor above 0.
    bool perVertex = colorDivisor_ == 0 && colors_.size() == vertices_.size();
    bool perInstance = colorDivisor_ > 0 && !colors_.empty();
    unsigned program = renderer.prepareProgram(perVertex || perInstance, ofgl::TexMode::None, 0);
    glBindVertexArray(*vao_);
    // The attribute is set up again on every draw, since the other branch of an earlier draw may
    // have disabled it.
    if (perVertex || perInstance) {
        glEnableVertexAttribArray(ofgl::Color);
        glVertexAttribDivisor(ofgl::Color, colorDivisor_);
    } else {
        glDisableVertexAttribArray(ofgl::Color);
        ofFloatColor c(renderer.style.color);
        glVertexAttrib4f(ofgl::Color, c.r, c.g, c.b, c.a);
    }
    // With 3 colours and 10 instances requested, only 3 instances are drawn.
    if (perInstance && int(colors_.size()) < instances) {
        // Instances past the colour list would read outside the buffer.
        instances = int(colors_.size());
    }
    if (renderMode == OF_MESH_WIREFRAME) {
        // The wireframe covers the whole mesh whatever first and count are; its index buffer is
        // created and deleted within this call.
        std::vector<unsigned> indices = wireframeIndices(mode_, vertices_.size());
        if (!indices.empty()) {
            GLuint ebo = 0;
            glGenBuffers(1, &ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)),
                         indices.data(), GL_STREAM_DRAW);
            // Line strips keep their strip over the identity indices; every other mode draws the
            // indices as separate lines.
            GLenum lineMode = (mode_ == OF_PRIMITIVE_LINE_STRIP) ? GL_LINE_STRIP : GL_LINES;
            glDrawElementsInstanced(lineMode, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr,
                                    instances);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glDeleteBuffers(1, &ebo);
        }
    } else {
        glDrawArraysInstanced(glMode(mode_), GLint(first), GLsizei(count), instances);
    }
    // The divisor is vertex-array state, so it is put back to 0 for the next draw.
    glVertexAttribDivisor(ofgl::Color, 0);
    glBindVertexArray(0);
    // Puts back the user's program when the renderer prepared another one.
    if (program != renderer.userProgram) glUseProgram(renderer.userProgram);
}
