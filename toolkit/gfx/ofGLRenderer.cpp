/*
 * Implements the renderer singleton that the drawing calls go through. Its constructor builds one
 * general program, six specialised variants (vertex colour on or off, times three texture modes)
 * and three batch programs. It also creates the vertex arrays and buffers they stream into and
 * sets up blending. A stack of render targets, each paired with a saved model-view, decides the
 * framebuffer, viewport and orthographic projection. Draws pick a program, upload vertices with
 * GL_STREAM_DRAW and draw. Afterwards the user program is bound again if one is set, and otherwise
 * none is.
 */
#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofShader.h"

namespace ofgl {

namespace {

// useVertexColor picks the per-vertex colour attribute or the globalColor uniform. drawTriangles
// asks for false, so there the uniform colour reaches the fragments.
const char* kVertexSource = R"(#version 150
in vec4 position;
in vec4 color;
in vec2 texcoord;
uniform mat4 modelViewProjectionMatrix;
uniform vec4 globalColor;
uniform int useVertexColor;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
    vColor = useVertexColor == 1 ? color : globalColor;
    vTexCoord = texcoord;
}
)";

// texMode 0: plain colour; 1: texture times colour; 2: the texture's red
// channel as coverage (glyphs). One program for every kind of draw, choosing
// by uniforms: kept as the reference the programs below must match.
const char* kFragmentSource = R"(#version 150
uniform sampler2D tex0;
uniform int texMode;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
    if (texMode == 1)
        fragColor = texture(tex0, vTexCoord) * vColor;
    else if (texMode == 2)
        fragColor = vec4(vColor.rgb, vColor.a * texture(tex0, vTexCoord).r);
    else
        fragColor = vColor;
}
)";

// The same colours, one program per kind of draw, each compiled with its
// choices made (VERTEX_COLOR, TEX_MODE): the software renderer pays per
// fragment for the branches above and for every interpolated value, a
// uniform colour interpolated across the triangle and texture coordinates
// nothing reads among them. A plain rectangle over the window shades five
// times as fast this way. The colour is the same number either way, so the
// pixels are too.
const char* kSpecialisedVertexSource = R"(
in vec4 position;
in vec4 color;
in vec2 texcoord;
uniform mat4 modelViewProjectionMatrix;
#if VERTEX_COLOR
out vec4 vColor;
#endif
#if TEX_MODE != 0
out vec2 vTexCoord;
#endif
void main() {
    gl_Position = modelViewProjectionMatrix * position;
#if VERTEX_COLOR
    vColor = color;
#endif
#if TEX_MODE != 0
    vTexCoord = texcoord;
#endif
}
)";

// Without VERTEX_COLOR the fragment stage reads globalColor directly, and with it that uniform
// does not exist. With TEX_MODE 0 there is no tex0. The locations of these missing uniforms come
// back -1, and prepareProgram skips them.
const char* kSpecialisedFragmentSource = R"(
#if VERTEX_COLOR
in vec4 vColor;
#define COLOR vColor
#else
uniform vec4 globalColor;
#define COLOR globalColor
#endif
#if TEX_MODE != 0
uniform sampler2D tex0;
in vec2 vTexCoord;
#endif
out vec4 fragColor;
void main() {
#if TEX_MODE == 1
    fragColor = texture(tex0, vTexCoord) * COLOR;
#elif TEX_MODE == 2
    fragColor = vec4(COLOR.rgb, COLOR.a * texture(tex0, vTexCoord).r);
#else
    fragColor = COLOR;
#endif
}
)";

// The batch program gives each vertex its own colour and its own choice of
// plain colour or glyph coverage; flat, so that every fragment gets exactly
// the colour a uniform would give it.
const char* kBatchVertexSource = R"(#version 150
in vec4 position;
in vec4 color;
in vec2 texcoord;
in float coverage;
uniform mat4 modelViewProjectionMatrix;
flat out vec4 vColor;
flat out float vCoverage;
out vec2 vTexCoord;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
    vColor = color;
    vCoverage = coverage;
    vTexCoord = texcoord;
}
)";

// coverage acts as a flag. Above 0.5 the fragment is a glyph: its alpha is scaled by the texture's
// red channel. Otherwise the fragment is plain colour.
const char* kBatchFragmentSource = R"(#version 150
uniform sampler2D tex0;
flat in vec4 vColor;
flat in float vCoverage;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
    if (vCoverage > 0.5)
        fragColor = vec4(vColor.rgb, vColor.a * texture(tex0, vTexCoord).r);
    else
        fragColor = vColor;
}
)";

// The same colours as the batch program's two branches, each alone: a
// range of one kind skips the other's work (the glyph texture's lookup for
// every plain fragment).
const char* kBatchPlainFragmentSource = R"(#version 150
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* kBatchGlyphFragmentSource = R"(#version 150
uniform sampler2D tex0;
flat in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(tex0, vTexCoord).r);
}
)";

constexpr unsigned kCoverage = 4;  // the batch program's own attribute

// The preamble goes in as a separate source string ahead of the body, so the #version line it
// carries comes first. A failed compile logs up to 1023 characters of the info log. The shader
// name is returned either way.
unsigned compile(GLenum kind, const char* source, const char* preamble = "") {
    GLuint shader = glCreateShader(kind);
    const char* sources[] = {preamble, source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ofLogError("ofGLRenderer") << "built-in shader failed: " << log;
    }
    return shader;
}

// A program of the two sources, each after the preamble, with the
// attribute locations every built-in program shares (the batch's coverage
// among them: a program without it leaves it unused).
unsigned link(const char* vertexSource, const char* fragmentSource, const char* preamble = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, preamble);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, preamble);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Binding before linking gives these names the same locations in every program, so one vertex
    // layout fits them all. A binding for a name a program lacks has no effect.
    glBindAttribLocation(program, Position, "position");
    glBindAttribLocation(program, Color, "color");
    glBindAttribLocation(program, TexCoord, "texcoord");
    glBindAttribLocation(program, kCoverage, "coverage");
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    // Deleting an attached shader only marks it; it is freed together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

}  // namespace

// A function-local static, built on the first call. Its constructor issues GL calls, so that first
// call has to come after a GL context exists.
Renderer& Renderer::get() {
    static Renderer renderer;
    return renderer;
}

Renderer::Renderer() {
    program_ = link(kVertexSource, kFragmentSource);
    locMvp_ = glGetUniformLocation(program_, "modelViewProjectionMatrix");
    locColor_ = glGetUniformLocation(program_, "globalColor");
    locUseVertexColor_ = glGetUniformLocation(program_, "useVertexColor");
    locTexMode_ = glGetUniformLocation(program_, "texMode");
    locTex_ = glGetUniformLocation(program_, "tex0");

    for (int vertexColor = 0; vertexColor < 2; ++vertexColor) {
        for (int texMode = 0; texMode < 3; ++texMode) {
            // The preamble carries the #version line along with the two defines. For example,
            // vertexColor 1 with texMode 2 yields VERTEX_COLOR 1 and TEX_MODE 2, a vertex-coloured
            // glyph program.
            const std::string preamble = "#version 150\n#define VERTEX_COLOR " +
                                         std::to_string(vertexColor) + "\n#define TEX_MODE " +
                                         std::to_string(texMode) + "\n";
            SpecialisedProgram& p = specialisedPrograms_[vertexColor][texMode];
            p.program =
                link(kSpecialisedVertexSource, kSpecialisedFragmentSource, preamble.c_str());
            p.locMvp = glGetUniformLocation(p.program, "modelViewProjectionMatrix");
            p.locColor = glGetUniformLocation(p.program, "globalColor");
            p.locTex = glGetUniformLocation(p.program, "tex0");
        }
    }

    // vao_ and these two buffers serve drawTriangles, which sets their attribute pointers on each
    // draw. batchVao_ below records its layout once.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &positionBuffer_);
    glGenBuffers(1, &texCoordBuffer_);

    // drawBatch indexes this array with int(range.shading), so shading 0 selects the branching
    // program, 1 the plain one and 2 the glyph one.
    const char* batchFragmentSources[] = {kBatchFragmentSource, kBatchPlainFragmentSource,
                                          kBatchGlyphFragmentSource};
    for (int i = 0; i < 3; ++i) {
        BatchProgram& p = batchPrograms_[i];
        p.program = link(kBatchVertexSource, batchFragmentSources[i]);
        p.locMvp = glGetUniformLocation(p.program, "modelViewProjectionMatrix");
        p.locTex = glGetUniformLocation(p.program, "tex0");
    }
    glGenVertexArrays(1, &batchVao_);
    glGenBuffers(1, &batchBuffer_);
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffer_);
    // All attributes come from one interleaved buffer: the stride is a whole BatchVertex, and each
    // attribute points at its field's offset.
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(Position);
    glVertexAttribPointer(Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(Color);
    glVertexAttribPointer(Color, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(TexCoord);
    glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, texCoord)));
    glEnableVertexAttribArray(kCoverage);
    glVertexAttribPointer(kCoverage, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, coverage)));
    glBindVertexArray(0);

    // Alpha blending is global state, set once here. Culling is off so triangles draw whichever
    // way they wind; the y flip between window and framebuffer targets reverses winding.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
}

// An orthographic projection over the target's pixel size. For the window, y = 0 is the top
// (bottom = h, top = 0). For framebuffer targets (flipY), y = 0 maps to GL row 0, so in a 200 x
// 200 buffer, y = 10 lands in GL row 10.
glm::mat4 Renderer::projection() const {
    Target t = currentTarget();
    float w = float(t.width), h = float(t.height);
    // Larger z is nearer the viewer; the depth range holds the cones of the
    // Voronoi renderings with room to spare.
    if (t.flipY) return glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f);
    return glm::ortho(0.0f, w, h, 0.0f, -10000.0f, 10000.0f);
}

Target Renderer::currentTarget() const {
    // An empty stack means the window: its size from ofGetWidth and ofGetHeight, with no flip.
    if (!targets_.empty()) return targets_.back();
    return Target{0, ofGetWidth(), ofGetHeight(), false};
}

void Renderer::applyTarget(const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    int vw = target.width, vh = target.height;
    // For the window, the viewport takes the framebuffer size whenever the main loop has a window.
    // That size can differ from the logical size used by the projection, so drawing is scaled to
    // fill the real pixels.
    if (target.framebuffer == 0 && ofGetMainLoop() && ofGetMainLoop()->getWindow())
        ofGetMainLoop()->getWindow()->getFramebufferSize(vw, vh);
    glViewport(0, 0, vw, vh);
}

void Renderer::pushTarget(const Target& target) {
    // Each push saves the model-view and starts from identity, so transforms set between begin and
    // end stay inside that pair.
    targets_.push_back(target);
    savedModelViews_.push_back(modelView);
    modelView = glm::mat4(1.0f);
    applyTarget(target);
}

void Renderer::popTarget() {
    // A pop with nothing pushed is ignored. Otherwise the saved model-view comes back and the
    // target below is bound again.
    if (targets_.empty()) return;
    targets_.pop_back();
    modelView = savedModelViews_.back();
    savedModelViews_.pop_back();
    applyTarget(currentTarget());
}

// Binds the program for one draw, sets its uniforms and returns it. A user program gets whichever
// of the four standard uniforms it declares, looked up by name on each call. Without one,
// oneProgram picks the general program, which is steered by uniforms; otherwise the specialised
// variant for this combination is used. The texture is bound to unit 0 only for textured modes.
unsigned Renderer::prepareProgram(bool useVertexColor, TexMode texMode, unsigned texture) {
    // Vertices are transformed by the model-view first, then by the projection.
    glm::mat4 mvp = projection() * modelView;
    ofFloatColor c(style.color);
    if (userProgram != 0) {
        glUseProgram(userProgram);
        GLint loc = glGetUniformLocation(userProgram, "modelViewProjectionMatrix");
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(mvp));
        loc = glGetUniformLocation(userProgram, "modelViewMatrix");
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(modelView));
        glm::mat4 p = projection();
        loc = glGetUniformLocation(userProgram, "projectionMatrix");
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(p));
        loc = glGetUniformLocation(userProgram, "globalColor");
        if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
        return userProgram;
    }
    unsigned program = program_;
    if (oneProgram) {
        glUseProgram(program_);
        glUniformMatrix4fv(locMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform4f(locColor_, c.r, c.g, c.b, c.a);
        glUniform1i(locUseVertexColor_, useVertexColor ? 1 : 0);
        glUniform1i(locTexMode_, int(texMode));
        glUniform1i(locTex_, 0);
    } else {
        const SpecialisedProgram& p = specialisedPrograms_[useVertexColor ? 1 : 0][int(texMode)];
        program = p.program;
        glUseProgram(program);
        glUniformMatrix4fv(p.locMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        if (p.locColor >= 0) glUniform4f(p.locColor, c.r, c.g, c.b, c.a);
        if (p.locTex >= 0) glUniform1i(p.locTex, 0);
    }
    if (texMode != TexMode::None) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    return program;
}

void Renderer::drawTriangles(const std::vector<glm::vec3>& positions, unsigned mode,
                             const std::vector<glm::vec2>* texCoords, TexMode texMode,
                             unsigned texture) {
    // Empty input draws nothing. Positions are uploaded again on every call. Texture coordinates
    // are used only when there is one per position; otherwise their attribute is disabled.
    if (positions.empty()) return;
    unsigned program = prepareProgram(false, texMode, texture);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(glm::vec3)),
                 positions.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(Position);
    glVertexAttribPointer(Position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // With the colour array disabled, the constant set next feeds the color input of every vertex.
    glDisableVertexAttribArray(Color);
    // A user shader that reads colours gets the current colour.
    ofFloatColor c(style.color);
    glVertexAttrib4f(Color, c.r, c.g, c.b, c.a);
    if (texCoords && texCoords->size() == positions.size()) {
        glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(texCoords->size() * sizeof(glm::vec2)),
                     texCoords->data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(TexCoord);
        glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glDisableVertexAttribArray(TexCoord);
    }
    glDrawArrays(mode, 0, GLsizei(positions.size()));
    glBindVertexArray(0);
    // Leaves the user program bound if there is one, and otherwise no program.
    if (program != userProgram) glUseProgram(0);
    if (userProgram) glUseProgram(userProgram);
}

void Renderer::drawBatch(const std::vector<BatchVertex>& vertices, std::size_t first,
                         std::size_t count, unsigned texture) {
    // An empty slice, or one running past the end, draws nothing. Only the slice is uploaded, so
    // the draw starts at vertex 0 of the buffer. The branching program handles both plain and
    // glyph vertices.
    if (count == 0 || first + count > vertices.size()) return;
    glm::mat4 mvp = projection() * modelView;
    const BatchProgram& p = batchPrograms_[0];
    glUseProgram(p.program);
    glUniformMatrix4fv(p.locMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1i(p.locTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(BatchVertex)), vertices.data() + first,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    glBindVertexArray(0);
    glUseProgram(userProgram);
}

void Renderer::drawBatch(const std::vector<BatchVertex>& vertices,
                         const std::vector<BatchRange>& ranges) {
    // All vertices are uploaded once. Each range is then drawn with the program its shading
    // selects and with its own texture.
    if (vertices.empty() || ranges.empty()) return;
    glm::mat4 mvp = projection() * modelView;
    // A triangle reaching past the clip volume sends the software
    // renderer's whole draw call down its clipping path, which costs far
    // more a vertex than the plain one, even for the triangles wholly
    // inside: those reaching out are drawn in calls of their own. Clipping
    // or not, a triangle covers the same pixels, so the split shows nothing.
    auto outside = [&](std::size_t v) {
        // A triangle counts as outside if any corner's clip coordinates go beyond w in x, y or z.
        // The negated test also counts NaN as outside.
        for (std::size_t k = v; k < v + 3; ++k) {
            glm::vec4 c = mvp * glm::vec4(vertices[k].position, 1.0f);
            if (!(std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w))
                return true;
        }
        return false;
    };
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BatchVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // -1 matches no program, so the first range always binds and sets its program; after that, the
    // program changes only when shading changes.
    int used = -1;
    for (const BatchRange& range : ranges) {
        // Ranges are clamped to the vertices and cut to whole triangles: first 0 with count 8
        // draws 6 vertices. A range starting past the end is skipped.
        std::size_t end = std::min(range.first + range.count, vertices.size());
        end -= (end - std::min(range.first, end)) % 3;  // whole triangles only
        if (range.first >= end) continue;
        int which = int(range.shading);
        if (which != used) {
            const BatchProgram& p = batchPrograms_[which];
            glUseProgram(p.program);
            glUniformMatrix4fv(p.locMvp, 1, GL_FALSE, glm::value_ptr(mvp));
            glUniform1i(p.locTex, 0);
            used = which;
        }
        glBindTexture(GL_TEXTURE_2D, range.texture);
        // batchSplits_ is a member, so clearing it here keeps its capacity across ranges and
        // calls.
        batchSplits_.clear();
        bool out = false;
        // Records where each run of all-inside or all-outside triangles starts. For example,
        // triangles in, in, out, in from vertex 0 give splits 0, 6, 9, 12, which make three draw
        // calls.
        for (std::size_t v = range.first; v < end; v += 3) {
            bool o = outside(v);
            if (v == range.first || o != out) batchSplits_.push_back(v);
            out = o;
        }
        batchSplits_.push_back(end);
        for (std::size_t i = 0; i + 1 < batchSplits_.size(); ++i)
            glDrawArrays(GL_TRIANGLES, GLint(batchSplits_[i]),
                         GLsizei(batchSplits_[i + 1] - batchSplits_[i]));
    }
    glBindVertexArray(0);
    glUseProgram(userProgram);
}

// circleResolution points (at least three), evenly spaced by angle from angle 0, with no closing
// duplicate. With resolution 4, radii 10 and 5, around (0, 0), the points are about (10, 0), (0,
// 5), (-10, 0), (0, -5).
std::vector<glm::vec2> Renderer::ellipsePoints(float cx, float cy, float rx, float ry) const {
    constexpr float kTwoPi = 6.28318530717958647692f;
    int n = std::max(3, style.circleResolution);
    std::vector<glm::vec2> pts(std::size_t(n), glm::vec2(0));
    for (int i = 0; i < n; ++i) {
        float a = kTwoPi * float(i) / float(n);
        pts[std::size_t(i)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
    return pts;
}

// Draws a line as a quad of two triangles, offset by half the width along the unit normal on each
// side; ends sit flush at a and b. Widths below 1 draw 1 wide, and a zero-length line adds
// nothing. From (0, 0) to (10, 0) with width 4, the normal is (0, 2), giving corners (0, 2), (0,
// -2), (10, 2), (10, -2).
void Renderer::appendLine(std::vector<glm::vec3>& out, glm::vec2 a, glm::vec2 b,
                          float width) const {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    if (len <= 0) return;
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (std::max(width, 1.0f) * 0.5f);
    glm::vec3 p0(a + n, 0), p1(a - n, 0), p2(b + n, 0), p3(b - n, 0);
    out.insert(out.end(), {p0, p1, p2, p1, p3, p2});
}

}  // namespace ofgl
