#pragma once
// The cone primitive: apex at (0, -height/2, 0), base circle of the given
// radius around (0, height/2, 0), its axis along y. Turned 270 degrees about
// the x axis it looks at the viewer with its apex in front.

#include "ofMesh.h"

class ofConePrimitive {
  public:
    ofConePrimitive() = default;
    ofConePrimitive(float radius, float height, int radiusSegments, int heightSegments,
                    int capSegments, ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLE_STRIP) {
        set(radius, height, radiusSegments, heightSegments, capSegments, mode);
    }
    void set(float radius, float height, int radiusSegments, int heightSegments, int capSegments,
             ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLE_STRIP);

    float getRadius() const { return radius_; }
    float getHeight() const { return height_; }
    ofVboMesh& getMesh() { return mesh_; }
    const ofVboMesh& getMesh() const { return mesh_; }

  private:
    float radius_ = 0;
    float height_ = 0;
    ofVboMesh mesh_;
};
