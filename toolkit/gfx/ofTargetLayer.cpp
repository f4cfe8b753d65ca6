#include "ofTargetLayer.h"

#include <GL/glew.h>

#include <algorithm>

#include "ofGLObjects.h"
#include "ofGLRenderer.h"

bool ofTargetLayer::fitsTarget() {
    auto& renderer = ofgl::Renderer::get();
    const ofgl::Target target = renderer.currentTarget();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A content scale makes the window's viewport larger than its size; a
    // scissor or the depth test would need the target's own state.
    return renderer.modelView == glm::mat4(1.0f) && renderer.userProgram == 0 &&
           !renderer.depthTest && !glIsEnabled(GL_SCISSOR_TEST) && target.width > 0 &&
           target.height > 0 && viewport[0] == 0 && viewport[1] == 0 &&
           viewport[2] == target.width && viewport[3] == target.height;
}

bool ofTargetLayer::begin() {
    auto& renderer = ofgl::Renderer::get();
    const ofgl::Target target = renderer.currentTarget();
    if (!framebuffer || target.width != width || target.height != height) {
        colour = ofgl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, *colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width, target.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        framebuffer = ofgl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *colour);
        width = target.width;
        height = target.height;
        valid = false;
    }
    if (target.flipY != flipY) valid = false;
    flipY = target.flipY;
    // The target's orientation, not a frame buffer's: the layer's rows are
    // the target's rows, and the rasterizer sees the same triangles.
    renderer.pushTarget({*framebuffer, width, height, flipY});
    if (valid) return true;
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    valid = true;
    return false;
}

void ofTargetLayer::end() {
    ofgl::Renderer::get().popTarget();
}

void ofTargetLayer::copyTo(int x, int y, int w, int h) const {
    if (!framebuffer) return;
    const ofgl::Target target = ofgl::Renderer::get().currentTarget();
    if (target.width != width || target.height != height || target.flipY != flipY) return;
    const int x0 = std::clamp(x, 0, width), x1 = std::clamp(x + w, 0, width);
    const int top = std::clamp(y, 0, height), bottom = std::clamp(y + h, 0, height);
    if (x1 <= x0 || bottom <= top) return;
    // GL counts rows from the bottom of the window, from the top of a frame
    // buffer drawn with row 0 at the top.
    const int y0 = flipY ? top : height - bottom, y1 = flipY ? bottom : height - top;
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, *framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}
