/*
 * Builds the triangles of a mapped polyline into a card-side vertex buffer that grows as needed,
 * and draws all of them or only those just appended. take compares the line, stamp, rectangle and
 * current line width against what is held (keeps) and starts over when they differ. It then turns
 * only the segments past the last vertex taken into triangles in scratch, widens the vertex box
 * and appends them, growing the buffer through reserve. draw and drawAdded both call take first;
 * drawRange then draws with the renderer's untextured program and the current colour.
 */
#include "ofLineBuffer.h"

#include <GL/glew.h>

#include <algorithm>

#include "ofGLObjects.h"
#include "ofGLRenderer.h"

// Returns early only when a buffer already exists and has room; the first call always creates one,
// even for zero vertices.
void ofLineBuffer::reserve(std::size_t vertices) {
    if (vertices <= capacity && buffer) return;
    // A quarter more than asked: a line built whole and then appended to (a
    // recording of an hour taken up, growing by a segment a frame) would
    // otherwise copy all of it into a buffer twice its size on its very
    // next frame, a stall of up to tens of milliseconds.
    const std::size_t room =
        std::max({vertices + vertices / 4, 2 * capacity, std::size_t(6 * 1024)});
    // The new room is at least 6144 vertices and at least twice the old capacity: asking for 10000
    // with capacity 6144 gives max(12500, 12288, 6144) = 12500.
    std::shared_ptr<unsigned> grown = ofgl::makeBuffer();
    glBindBuffer(GL_COPY_WRITE_BUFFER, *grown);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(room * sizeof(glm::vec3)), nullptr,
                 GL_DYNAMIC_DRAW);
    // Only the first count vertices hold data, so only they are copied into the new buffer; on a
    // rebuild count is 0 and nothing is copied.
    if (buffer && count > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, *buffer);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                            GLsizeiptr(count * sizeof(glm::vec3)));
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer = std::move(grown);
    capacity = room;
    // The vertex array is re-pointed at the new buffer each time it grows. Colour and texture
    // coordinates stay disabled, so drawRange's constant colour applies to every vertex.
    if (!vao) vao = ofgl::makeVertexArray();
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *buffer);
    glEnableVertexAttribArray(ofgl::Position);
    glVertexAttribPointer(ofgl::Position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisableVertexAttribArray(ofgl::Color);
    glDisableVertexAttribArray(ofgl::TexCoord);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool ofLineBuffer::keeps(const ofPolyline& line, std::uint64_t lineStamp, float rx, float ry,
                         float rw, float rh) const {
    const float lineWidth = ofgl::Renderer::get().style.lineWidth;
    // A shorter line than the vertices already taken fails the test, so the next take rebuilds.
    return valid && lineStamp == stamp && rx == x && ry == y && rw == w && rh == h &&
           lineWidth == width && line.size() >= taken;
}

bool ofLineBuffer::within(float x0, float y0, float x1, float y1) const {
    // An empty buffer counts as inside any box; the comparisons are strict, so a vertex on the box
    // edge fails.
    return count == 0 || (minX > x0 && minY > y0 && maxX < x1 && maxY < y1);
}

std::size_t ofLineBuffer::take(const ofPolyline& line, std::uint64_t lineStamp, float rx, float ry,
                               float rw, float rh) {
    auto& renderer = ofgl::Renderer::get();
    // Rebuild: record the new key and drop the held triangles. The buffer and its capacity are
    // kept for reuse.
    if (!keeps(line, lineStamp, rx, ry, rw, rh)) {
        valid = true;
        stamp = lineStamp;
        x = rx, y = ry, w = rw, h = rh, width = renderer.style.lineWidth;
        taken = 0;
        count = 0;
    }
    const std::size_t first = count;
    const std::size_t n = line.size();
    if (n > taken) {
        // The segments from the last vertex taken on, mapped as a drawing of
        // the mapped line maps them.
        auto mapped = [&](std::size_t i) {
            const glm::vec3& v = line[i];
            return glm::vec2(x + w * v.x, y + h * v.y);
        };
        scratch.clear();
        // Segment i joins vertices i - 1 and i. On a rebuild taken is 0, so this starts at 1. When
        // the line grew from 5 to 8 vertices it runs i = 5..7: three segments, the first joining
        // the old last vertex to the first new one.
        for (std::size_t i = std::max<std::size_t>(taken, 1); i < n; ++i)
            renderer.appendLine(scratch, mapped(i - 1), mapped(i), width);
        // taken advances even when no triangles came out, as for a line of one vertex.
        taken = n;
        if (!scratch.empty()) {
            // The box is seeded from the first new vertex only when nothing is held, so an empty
            // box never widens the result.
            if (count == 0) {
                minX = maxX = scratch.front().x;
                minY = maxY = scratch.front().y;
            }
            for (const glm::vec3& v : scratch) {
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            }
            // Reserve may move the held triangles into a larger buffer, so the buffer is bound
            // only after it.
            reserve(count + scratch.size());
            glBindBuffer(GL_ARRAY_BUFFER, *buffer);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(count * sizeof(glm::vec3)),
                            GLsizeiptr(scratch.size() * sizeof(glm::vec3)), scratch.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            count += scratch.size();
        }
    }
    // first is the count before appending: 0 after a rebuild, so drawAdded then draws every
    // triangle.
    return first;
}

void ofLineBuffer::drawRange(std::size_t first, std::size_t vertices) const {
    if (vertices == 0) return;
    auto& renderer = ofgl::Renderer::get();
    // As the renderer draws triangles of the moment: its program and
    // uniforms, the current colour as the colour attribute.
    const unsigned program = renderer.prepareProgram(false, ofgl::TexMode::None, 0);
    glBindVertexArray(*vao);
    ofFloatColor c(renderer.style.color);
    glVertexAttrib4f(ofgl::Color, c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(vertices));
    glBindVertexArray(0);
    // Leaves the user's shader in use if one is set, and otherwise no program.
    if (program != renderer.userProgram) glUseProgram(0);
    if (renderer.userProgram) glUseProgram(renderer.userProgram);
}

void ofLineBuffer::draw(const ofPolyline& line, std::uint64_t lineStamp, float rx, float ry,
                        float rw, float rh) {
    take(line, lineStamp, rx, ry, rw, rh);
    drawRange(0, count);
}

bool ofLineBuffer::drawAdded(const ofPolyline& line, std::uint64_t lineStamp, float rx, float ry,
                             float rw, float rh) {
    const std::size_t first = take(line, lineStamp, rx, ry, rw, rh);
    drawRange(first, count - first);
    // True only when this call appended triangles.
    return count > first;
}
