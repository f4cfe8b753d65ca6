#pragma once
// The Interpolate map: natural-neighbour interpolation of the points'
// parameters at a cursor. The weights are counted in pixels: the Voronoi
// cells of the points are rendered into a 200 x 200 index image, then again
// with the cursor inserted as one more point, and each pixel of the cursor's
// new cell counts for the point that owned it before. The same rendering in
// colour, at the map's size, is what the page shows.
//
// Each cell is an instanced cone seen from its apex under the depth test. The
// plain index image and the plain view (colours and depths) are rendered once
// per change of the points; a query draws only its own cone over a copy of
// them, against their depths and within the box its cell can reach, which
// gives the pixels that drawing every cone again would give. At
// most maxPoints cones exist, and counting needs one for the cursor, so only
// the first maxPoints - 1 points (127) take part in the images and the
// interpolation; later points are kept, drawn as red numbers, and weigh
// nothing.
//
// A point can be excluded: it stays on the map, drawn as a hollow ring
// round its number, and has no cell, so the others' weights are exactly
// those of the same map without it (the points with a cell are the first
// maxPoints - 1 of those not excluded). A parameter can be locked: the
// interpolation leaves it at its value in the parameter table, which only
// its slider, MIDI or a control address set.
//
// Main thread only, with the window's GL context current.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BaseMap.h"
#include "ofBufferObject.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofMesh.h"
#include "ofPixels.h"
#include "ofShader.h"
#include "ofTexture.h"

class NNI : public BaseMap<Point> {
  public:
    // How far inside the square an edge coordinate of the cursor is taken:
    // far below a pixel of any image the map renders, so the cursor's cell
    // there is the edge's.
    static constexpr float edgeInset = 1e-6f;

    NNI() = default;

    void setup(int width, int height) override;
    // Drift, a new view after changes of the points, then the output while
    // active.
    void update() override;
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;
    // The view image as draw shows it: rendered here first when the points
    // changed since it was last rendered.
    const ofFbo& view();

    // The weighted sum of every table parameter at p. With show the view
    // image is rendered with p's cell.
    std::map<std::string, float> interpolate(glm::vec2 p, bool show);
    // Mode 0: index image (red byte = instance number; the instance
    // probeIndex red 255, green 0). Mode 1: view colours.
    void renderCells(ofFbo& target, int mode, int probeIndex, const std::vector<Point>& list);
    void renderCells(ofFbo& target, int mode, int probeIndex,
                     const std::vector<glm::vec2>& positions);

    // Point index left out of the interpolation, or taken in again; an
    // index outside the points does nothing.
    void setExcluded(int index, bool excluded);
    bool isExcluded(int index) const;
    // The parameter's value kept out of the interpolation (the table's
    // value stands), or given back to it.
    void setLocked(const std::string& name, bool locked);
    bool isLocked(const std::string& name) const { return locked_.count(name) != 0; }
    const std::set<std::string>& getLocked() const { return locked_; }
    // New points at midpoints of randomly chosen pairs: n of them, at least
    // one when there are two points or more, at most one per pair.
    void generate(int n);

    void placeByFeatures(const std::string& xName, const std::string& yName);
    void setAxes(const std::string& xName, const std::string& yName);
    void placeByParameter(int axis, const std::string& name);
    void arrangeByParameter(int axis, const std::string& name);

    glm::vec2 getCursor() const { return cursor; }
    std::vector<glm::vec2> getCursors() const { return {cursor}; }
    // Taken only strictly inside the unit square: a coordinate on its edge
    // (0 or 1) is taken edgeInset inside, so that the edges' values can be
    // reached; a position with a coordinate beyond the square, or not a
    // number, is ignored.
    void setCursor(glm::vec2 p);
    void setControlCursor(glm::vec2 p, bool skip);
    void setShowCursorCell(bool show) { showCursorCell = show; }
    // Recolours the cells; an empty list changes nothing.
    void setPalette(const std::vector<ofColor>& colors);

    int maxPoints = 128;
    int sampleSize = 200;
    // The centre, where the page's "x" and "y" sliders start.
    glm::vec2 cursor{0.5f, 0.5f};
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
    // A pixel rectangle [x0, x1) x [y0, y1) of an image.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

    // The points with a cell, as they stand now: cellOwners_ (their indices
    // in instance order) and cellPositions_; the instances recoloured when
    // the owners changed.
    void collectCells();
    // How many of the points have a cell (after collectCells).
    int cellCount() const { return int(cellOwners_.size()); }
    // The pixels of a w x h image that p's cell among the n cells can
    // reach, with a margin for the driver's rounding.
    Box cellBox(glm::vec2 p, int n, float w, float h) const;
    // Instance n, the query point at p, alone, over the box, leaving the
    // target's depths as they are.
    void drawQueryCone(ofFbo& target, int mode, int n, glm::vec2 p, const Box& box);
    void renderPlainCells();
    void renderPlainView();
    void showCell(glm::vec2 p, int n);
    void colorInstances(const std::vector<ofColor>& colors);
    // Weight 1 for the counted point nearest to p.
    void weighNearest(glm::vec2 p, int count);

    std::set<std::string> locked_;
    std::vector<int> cellOwners_;
    std::vector<glm::vec2> cellPositions_;
    // The owners whose colours the instances hold.
    std::vector<int> coloredOwners_;
    bool colorsStale_ = true;

    std::vector<float> weights_;
    ofVboMesh queryQuad_;
    ofBitmapStringBatch numbers_;   // the point numbers, drawn at once
    ofBitmapStringBatch cellless_;  // those of the points past the instances
    // Where the numbers were laid out: the drawn rectangle, the points and
    // those with a cell.
    glm::ivec4 numbersPlace_{0, 0, -1, -1};
    std::vector<glm::vec2> numbersPositions_;
    std::vector<int> numbersOwners_;
    // The rings of the excluded points, in window pixels.
    std::vector<glm::vec2> rings_;

    // The plain index image in cellsFbo, and insertFbo as a copy of it with
    // the query point's cone in insertBox_.
    std::vector<glm::vec2> cellsRendered_;
    bool insertCopied_ = false;
    Box insertBox_;
    bool counted_ = false;  // weights_ hold the weights at countedAt_
    glm::vec2 countedAt_{0, 0};
    // The view: the plain cells (their colours also in plainView_) with the
    // cursor's cell in viewBox_ when cellShown_.
    bool viewStale_ = true;
    std::vector<glm::vec2> viewPositions_;
    ofFbo plainView_;
    bool plainViewCopied_ = false;
    bool cellShown_ = false;
    glm::vec2 cellAt_{0, 0};
    Box viewBox_;
};
