#pragma once
// The Interpolate map: natural-neighbour interpolation of the points'
// parameters at a cursor. The weights are counted in pixels: the Voronoi
// cells of the points are rendered into a 200 x 200 index image, then again
// with the cursor inserted as one more point, and each pixel of the cursor's
// new cell counts for the point that owned it before. The same rendering in
// colour, at the map's size, is what the page shows.
//
// Each cell is an instanced cone seen from its apex under the depth test. At
// most maxPoints cones exist, and counting needs one for the cursor, so only
// the first maxPoints - 1 points (127) take part in the images and the
// interpolation; later points are kept, drawn as numbers, and weigh nothing.
//
// Main thread only, with the window's GL context current.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <vector>

#include "BaseMap.h"
#include "ofBufferObject.h"
#include "ofFbo.h"
#include "ofMesh.h"
#include "ofPixels.h"
#include "ofShader.h"
#include "ofTexture.h"

class NNI : public BaseMap<Point> {
  public:
    NNI() = default;

    void setup(int width, int height) override;
    // Drift, a new view after changes of the points, then the output while
    // active.
    void update() override;
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;

    // The weighted sum of every table parameter at p. With show the view
    // image is rendered with p's cell.
    std::map<std::string, float> interpolate(glm::vec2 p, bool show);
    // Mode 0: index image (red byte = instance number; the instance
    // probeIndex red 255, green 0). Mode 1: view colours.
    void renderCells(ofFbo& target, int mode, int probeIndex, const std::vector<Point>& list);
    // New points at midpoints of randomly chosen pairs: n of them, at least
    // one when there are two points or more, at most one per pair.
    void generate(int n);

    void placeByFeatures(const std::string& xName, const std::string& yName);
    void setAxes(const std::string& xName, const std::string& yName);
    void placeByParameter(int axis, const std::string& name);
    void arrangeByParameter(int axis, const std::string& name);

    glm::vec2 getCursor() const { return cursor; }
    std::vector<glm::vec2> getCursors() const { return {cursor}; }
    // Taken only strictly inside the unit square.
    void setCursor(glm::vec2 p);
    void setControlCursor(glm::vec2 p, bool skip);
    void setShowCursorCell(bool show) { showCursorCell = show; }
    // Recolours the cells; an empty list changes nothing.
    void setPalette(const std::vector<ofColor>& colors);

    int maxPoints = 128;
    int sampleSize = 200;
    glm::vec2 cursor{0, 0};
    bool cellsStale = true;
    bool showCursorCell = false;
    ofShader shader;
    ofTexture matrixTexture;
    ofBufferObject matrixBuffer;
    ofVboMesh cone;
    std::vector<glm::mat4> matrices;
    ofFbo viewFbo;
    ofFbo cellsFbo;
    ofFbo insertFbo;
    ofPixels cellsPixels;
    ofPixels insertPixels;

  private:
    // How many of the points have a cell.
    int cellCount() const;
    void colorInstances(const std::vector<ofColor>& colors);
    // Weight 1 for the counted point nearest to p.
    void weighNearest(glm::vec2 p, int count);
    void fillWhite(ofFbo& fbo) const;

    std::vector<Point> probePoints_;  // the counted points and p; reused each query
    std::vector<float> weights_;
};
