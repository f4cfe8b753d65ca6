#pragma once
// Meshes: vertices with optional per-vertex colours, drawn as triangles or a
// triangle strip, filled or as outlines. ofVboMesh keeps its data on the
// graphics card and can draw many instances at once, its colour list then
// advancing once per instance when the colour divisor is 1.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "ofColor.h"
#include "ofGLConstants.h"

enum ofPrimitiveMode {
    OF_PRIMITIVE_TRIANGLES,
    OF_PRIMITIVE_TRIANGLE_STRIP,
    OF_PRIMITIVE_LINES,
    OF_PRIMITIVE_LINE_STRIP,
    OF_PRIMITIVE_POINTS
};

enum ofPolyRenderMode { OF_MESH_FILL, OF_MESH_WIREFRAME };

class ofMesh {
  public:
    virtual ~ofMesh() = default;

    void setMode(ofPrimitiveMode mode) { mode_ = mode; }
    ofPrimitiveMode getMode() const { return mode_; }

    void addVertex(const glm::vec3& v);
    void addVertices(const std::vector<glm::vec3>& vs);
    void addColor(const ofFloatColor& c);
    void addTexCoord(const glm::vec2& t);
    void clear();
    void clearColors();

    std::size_t getNumVertices() const { return vertices_.size(); }
    std::size_t getNumColors() const { return colors_.size(); }
    const std::vector<glm::vec3>& getVertices() const { return vertices_; }
    std::vector<glm::vec3>& getVertices();
    const std::vector<ofFloatColor>& getColors() const { return colors_; }
    std::vector<ofFloatColor>& getColors();

    // Filled in its own mode. Vertex colours are used when there is one per
    // vertex; otherwise the current colour.
    void draw() const { draw(OF_MESH_FILL); }
    // Outlines: a triangle list is joined three vertices at a time (leftover
    // vertices draw nothing); a strip draws each of its triangles' edges.
    void drawWireframe() const { draw(OF_MESH_WIREFRAME); }
    virtual void draw(ofPolyRenderMode renderMode) const;

  protected:
    void changed() { version_++; }
    unsigned long version_ = 0;
    ofPrimitiveMode mode_ = OF_PRIMITIVE_TRIANGLES;
    std::vector<glm::vec3> vertices_;
    std::vector<ofFloatColor> colors_;
    std::vector<glm::vec2> texCoords_;
};

class ofVboMesh : public ofMesh {
  public:
    ofVboMesh() = default;
    ofVboMesh(const ofMesh& mesh) : ofMesh(mesh) {}

    // GL_STATIC_DRAW (the default), GL_DYNAMIC_DRAW or GL_STREAM_DRAW.
    void setUsage(int usage) { usage_ = usage; }
    // 0: one colour per vertex; 1: one colour per instance.
    void setColorDivisor(unsigned divisor) { colorDivisor_ = divisor; }
    unsigned getColorDivisor() const { return colorDivisor_; }

    using ofMesh::draw;
    void draw(ofPolyRenderMode renderMode) const override;
    void drawInstanced(ofPolyRenderMode renderMode, int instances) const;
    // Filled, only the vertices first .. first + count - 1 (those beyond the
    // mesh left out): one upload serves parts drawn apart, each with its
    // own scissor, say.
    void drawRange(std::size_t first, std::size_t count) const;

  private:
    void upload() const;
    void drawVertices(ofPolyRenderMode renderMode, std::size_t first, std::size_t count,
                      int instances) const;

    int usage_ = GL_STATIC_DRAW;
    unsigned colorDivisor_ = 0;
    mutable unsigned long uploadedVersion_ = ~0ul;
    mutable std::shared_ptr<unsigned> vao_, positions_, colors_gpu_;
};
