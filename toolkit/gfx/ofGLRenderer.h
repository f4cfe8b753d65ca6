#pragma once
// The drawing layer's shared state: the built-in shaders, the scratch buffers
// of immediate drawing, the matrix stacks and the stack of render targets.
// Used by the gfx sources only; one per process, made on first use with the
// window's context current.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "ofColor.h"
#include "ofGraphics.h"

class ofShader;

namespace ofgl {

// Vertex attribute locations shared by the built-in and user shaders.
enum Attribute : unsigned { Position = 0, Color = 1, Normal = 2, TexCoord = 3 };

enum class TexMode { None = 0, Rgba = 1, Alpha = 2 };

struct Target {
    unsigned framebuffer = 0;
    int width = 0;
    int height = 0;
    bool flipY = false;  // true for frame buffers: row 0 is the top
};

class Renderer {
  public:
    static Renderer& get();

    // Style.
    ofStyle style;
    std::vector<ofStyle> styleStack;

    // Matrices.
    glm::mat4 modelView{1.0f};
    std::vector<glm::mat4> modelViewStack;
    glm::mat4 projection() const;

    // Targets: an empty stack means the window.
    void pushTarget(const Target& target);
    void popTarget();
    Target currentTarget() const;

    // The user shader between its begin and end; null for the built-in one.
    const ofShader* userShader = nullptr;
    unsigned userProgram = 0;

    // Draws triangles (or lines) from positions and optional texture
    // coordinates in the current colour, through the built-in shader unless a
    // user shader is bound.
    void drawTriangles(const std::vector<glm::vec3>& positions, unsigned mode,
                       const std::vector<glm::vec2>* texCoords = nullptr,
                       TexMode texMode = TexMode::None, unsigned texture = 0);
    // Sets the matrices and colour uniforms on the program about to draw;
    // returns the program used (the user's or the built-in one).
    unsigned prepareProgram(bool useVertexColor, TexMode texMode, unsigned texture);

    // Outline geometry: thick lines made of triangles.
    void appendLine(std::vector<glm::vec3>& out, glm::vec2 a, glm::vec2 b, float width) const;
    // The corners of an ellipse at the current circle resolution, as the
    // immediate shapes place them.
    std::vector<glm::vec2> ellipsePoints(float cx, float cy, float rx, float ry) const;

    // One vertex of a batch of coloured triangles, some of them glyphs: a
    // glyph vertex (coverage 1) takes its alpha from the red channel of the
    // texture as drawTriangles does under TexMode::Alpha.
    struct BatchVertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 texCoord;
        float coverage;
    };
    // Draws the triangles in their order in one call, through a program of
    // its own (a user shader is not used), under the current matrices.
    void drawBatch(const std::vector<BatchVertex>& vertices, std::size_t first, std::size_t count,
                   unsigned texture);
    // Which vertices a range of a batch holds: any (each vertex's coverage
    // chooses), only plain colour (coverage 0) or only glyphs (coverage 1).
    // A range of one kind is drawn by a program without the other's work.
    enum class BatchShading { mixed, plain, glyphs };
    struct BatchRange {
        std::size_t first = 0;
        std::size_t count = 0;
        unsigned texture = 0;
        BatchShading shading = BatchShading::mixed;
    };
    // Draws the ranges in their order, with the same pixels as one drawBatch
    // call each, from one upload of the vertices.
    void drawBatch(const std::vector<BatchVertex>& vertices, const std::vector<BatchRange>& ranges);

    bool depthTest = false;
    // Every immediate draw goes through the one built-in program that
    // chooses its colour and texture by uniforms, as before the programs of
    // their own: the same pixels, kept to compare against.
    bool oneProgram = false;

  private:
    Renderer();
    void applyTarget(const Target& target);

    unsigned program_ = 0;
    int locMvp_ = -1, locColor_ = -1, locUseVertexColor_ = -1, locTexMode_ = -1, locTex_ = -1;
    // The programs of the immediate draws, by vertex colour (0, 1) and
    // TexMode.
    struct SpecialisedProgram {
        unsigned program = 0;
        int locMvp = -1, locColor = -1, locTex = -1;
    };
    SpecialisedProgram specialisedPrograms_[2][3];
    unsigned vao_ = 0, positionBuffer_ = 0, texCoordBuffer_ = 0;
    // The batch programs: mixed, plain and glyphs (BatchShading's order).
    struct BatchProgram {
        unsigned program = 0;
        int locMvp = -1, locTex = -1;
    };
    BatchProgram batchPrograms_[3];
    unsigned batchVao_ = 0, batchBuffer_ = 0;
    // Scratch of drawBatch: where each range's runs inside and across the
    // edges of the clip volume start.
    std::vector<std::size_t> batchSplits_;
    std::vector<Target> targets_;
    std::vector<glm::mat4> savedModelViews_;
};

}  // namespace ofgl
