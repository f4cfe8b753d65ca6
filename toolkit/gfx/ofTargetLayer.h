#pragma once
// A layer that keeps pixels between frames for a part of the drawing target
// (the window or a frame buffer): a buffer of the target's size, drawn into
// with the target's own projection and orientation, so that a triangle
// fills the same pixels in it as in the target, and copied into a rectangle
// of the target pixel for pixel. What is drawn once into the layer need not
// be drawn again each frame.
//
// Main thread only, with the window's GL context current.

#include <memory>

class ofTargetLayer {
  public:
    // Whether a layer can stand in for the current target: drawing there
    // goes through the target's projection alone (no model-view transform,
    // user shader, scissor or depth test) onto a viewport of the target's
    // size.
    static bool fitsTarget();

    // Drawing goes to the layer until end(), in the target's coordinates.
    // False when the layer was made anew for another target size or
    // orientation, or reset: it is then clear (transparent) and what was
    // drawn before is gone. Call only while fitsTarget().
    bool begin();
    void end();
    // The next begin starts from a clear layer.
    void reset() { valid = false; }

    // Replaces the pixels of the rectangle (the target's pixel coordinates,
    // origin at the top left) of the current target with the layer's.
    void copyTo(int x, int y, int w, int h) const;

  private:
    std::shared_ptr<unsigned> framebuffer, colour;
    int width = 0, height = 0;
    bool flipY = false;
    bool valid = false;
};
