#pragma once
// The Concatenate map: a corpus of sound units (each a segment of a sound
// file, or a whole file) laid out in the unit square. Each frame in which the
// cursor has moved, the maxUnits units nearest to it strictly within the
// radius are found (equal distances by index) and become the selection; the
// output holds two entries per selected unit: "<rank>;<name>" with the unit's
// "position" feature (its place in its own file) and "single-file-position"
// with its place in the one concatenated file (-1 where a unit lacks one).
//
// The circle changing (its radius, or maxUnits) searches again at the next
// update as a moved cursor does, so the selection never stays one of a
// circle that is no longer there; so does a new trigger mode or order.
//
// The trigger settings (UnitTrigger.h) say when the output is filled: in
// "move" at every search, as above; in the other modes only when the mode
// sends (a period fell due, the fence's first unit changed), each time
// counted by getSends, so that the page sends the same selection again. With
// "farthest first" the whole circle is collected and the farthest maxUnits
// taken, farthest first. In "random" the search collects the whole circle
// (the search results, in the index's own order) and the selection is the
// unit each period played.
//
// A unit is a Point whose name is its sound file's name. positions is a copy
// of the units' positions taken at every rebuild; the k-d tree and the units
// layer describe it, so all three agree with the units as they stood at the
// last rebuild. The corpus is replaced with clear, addUnit for each unit, then
// setAxes or rebuild; a search never runs on a tree older than the units.
//
// The units layer (every unit, drawn only by rebuild) has the pixels of the
// triangle outlines drawn under the dots. It is drawn as one draw of the dots
// from the last back under the depth test, then the outlines where no dot
// was drawn, leaving out the dots, the triangles of a dot's square and the
// outlines that later dots hide wholly, and drawing an outline that shows
// only in a few gaps between dots only within those gaps' cells. The view
// (the layer, the search circle and the selected units) is drawn again only
// when something it shows
// changed, and then, when only the circle or the selection changed, only
// within the box of what it showed and shows: that box copied from the units
// layer and the circle and dots drawn into it. While drawing is off (nobody
// sees the page) neither buffer is drawn; a rebuild meanwhile draws the layer
// when drawing is on again. Without setup the map searches but draws nothing.
//
// Main thread only, with the window's GL context current (a rebuild builds
// the index on a thread of its own, done before it returns).

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <utility>
#include <vector>

#include "BaseMap.h"
#include "HiddenShapes.h"
#include "UnitIndex.h"
#include "UnitTrigger.h"
#include "ofFbo.h"
#include "ofMesh.h"
#include "ofShader.h"

class CBCS : public BaseMap<Point> {
  public:
    CBCS() = default;

    // Allocates both layers (white, the units layer opaque) and the dots' shader.
    void setup(int width, int height) override;
    // The search (when active, the cursor within the square, its edges
    // included, and it moved or the circle changed since the last search),
    // then the view.
    void update() override;
    // The view stretched into (x, y, w, h), and the nearest unit's name.
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;

    // Appends the unit; the index follows at the next rebuild.
    void addUnit(const Point& unit);
    void addUnit(Point&& unit);
    // Room for that many units in all, so that adding a large corpus does not
    // move the units already added each time the list grows.
    void reserveUnits(std::size_t count);
    // positions taken again from the units, the units layer drawn, the index built.
    void rebuild();
    // No units, no selection, a blank layer and an empty index.
    void clear();
    // Each axis rescaled into 0..1 over all units (an axis whose values are
    // all equal keeps them); fewer than two units change nothing.
    void normalize();
    // Every unit at its raw (x feature, y feature), -1 where it lacks one; the
    // names are stored without checking them against featureNames.
    void setAxes(const std::string& xName, const std::string& yName);
    // Removes the selected units; the output and lastCursor stay, so in
    // "move" nothing is searched again until the cursor moves (the other
    // modes search again at the next update). The units played are
    // forgotten.
    void deleteSelected();

    glm::vec2 getCursor() const { return cursor; }
    std::vector<glm::vec2> getCursors() const { return {cursor}; }
    void setCursor(glm::vec2 position) { cursor = position; }
    void setControlCursor(glm::vec2 position, bool skip) {
        if (!skip) cursor = position;
    }
    int getMaxUnits() const { return maxUnits; }
    void setMaxUnits(int count) {
        if (count != maxUnits) circleChanged = true;
        maxUnits = count;
    }
    float getRadius() const { return radius; }
    void setRadius(float r) {
        if (r != radius) circleChanged = true;
        radius = r;
    }

    const TriggerSettings& getTrigger() const { return trigger.settings(); }
    // Kept to their ranges (keptInRange).
    void setTrigger(const TriggerSettings& settings);
    // How often a mode other than "move" filled the output to be sent.
    uint64_t getSends() const { return sends; }
    // The units "random" played last, oldest first (as many as "no repeat").
    const std::vector<int>& getPlayed() const { return trigger.played(); }

    const std::vector<glm::vec2>& getPositions() const { return positions; }
    // Units the index was built over.
    std::size_t indexedUnits() const { return kdTree.size(); }
    // The last search's matches: the selection's units with their squared
    // distances.
    const std::vector<UnitIndex::Match>& getSearchResults() const { return searchResults; }
    const std::vector<int>& getSelection() const { return selection; }
    const ofMesh& getUnitMesh() const { return unitMesh; }
    const ofFbo& getUnitsLayer() const { return unitsFbo; }
    const ofFbo& getView() const { return viewFbo; }
    // How often the view was drawn (it is drawn only when it changes).
    int getViewDraws() const { return viewDraws; }
    // The dots and outlines the last drawing of the layer drew (the others
    // are hidden under later dots).
    std::size_t getLayerDotsDrawn() const { return layerDotsDrawn; }
    std::size_t getLayerLinesDrawn() const { return layerLinesDrawn; }
    // The triangles of the dots' squares drawn, two a dot at most.
    std::size_t getLayerTrianglesDrawn() const { return layerTrianglesDrawn; }

    // Off while neither the page nor its tile is shown: the search and the
    // output go on, the buffers keep what they last showed.
    bool drawing = true;
    // The view cleared and drawn whole at every update, drawing on or off,
    // and the layer at every rebuild with every outline and dot: the
    // reference the boxed and culled drawing must match pixel for pixel.
    bool fullRedraw = false;

  private:
    // What the view shows, to tell whether it must be drawn again.
    struct ViewState {
        glm::vec2 cursor{0, 0};
        float radius = 0;
        bool active = false;
        unsigned layer = 0;
        unsigned selection = 0;
        bool operator==(const ViewState&) const = default;
    };
    // Pixels x0 <= x < x1, y0 <= y < y1 of the view (origin at the top left).
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

    // True when it searched (the cursor moved or the circle changed).
    bool search();
    // What the trigger mode sends at this update, after the search.
    void fire(bool searched);
    void send();
    void fillOutput();
    void buildIndex();
    void drawUnits();
    // The outlines and dots that can show in the layer, the rest left out
    // (HiddenShapes): the pixels of drawing them all.
    void drawShownUnits();
    void drawView();
    void drawWholeView();
    // The search circle (when active) and the selected units' dots, into the
    // view buffer begun, w x h.
    void drawOverlay(float w, float h);
    // Where the search circle (when active) and the selected dots in
    // dotCentres reach, with a margin; the whole view when it cannot tell.
    Box overlayBox() const;
    // The dots mesh of every unit (layer) or of the selected units (view):
    // one instance per dot, its centre in pixels as the instance attribute.
    void placeDots(ofVboMesh& dots, const std::vector<glm::vec2>& centres) const;
    // instances: one a dot (the mesh one square), or 1 (the mesh every dot's square).
    void drawDots(const ofVboMesh& dots, int instances, bool rings, const ofColor& fill) const;

    std::vector<glm::vec2> positions;
    UnitIndex kdTree;
    std::vector<UnitIndex::Match> searchResults;
    std::vector<int> selection;
    ofMesh unitMesh{};
    ofFbo unitsFbo;
    ofFbo viewFbo;
    glm::vec2 cursor{0, 0};
    glm::vec2 lastCursor{0, 0};
    float radius = 0.05f;
    int maxUnits = 1;
    // The radius, maxUnits, the trigger mode or order changed since the
    // last search while active.
    bool circleChanged = false;
    UnitTrigger trigger;
    uint64_t sends = 0;

    ofShader dotShader;
    ofVboMesh unitDots;
    ofVboMesh selectedDots;
    std::vector<glm::vec2> dotCentres;  // reused for the selected dots
    // Reused by the layer: every unit's centre and outline ends in pixels,
    // and the outlines that can show.
    std::vector<glm::vec2> unitCentres;
    std::vector<glm::vec2> lineEnds;
    HiddenShapes hidden;
    ofVboMesh shownLineMesh;
    ofVboMesh unitQuads;  // the shown dots' squares, last dot first
    std::size_t layerDotsDrawn = 0, layerLinesDrawn = 0, layerTrianglesDrawn = 0;
    unsigned layerVersion = 0;
    unsigned selectionVersion = 0;
    ViewState drawnView;
    Box drawnBox;
    bool viewDrawn = false;
    // A rebuild while drawing was off: the layer is drawn at the next view.
    bool layerPending = false;
    int viewDraws = 0;
};
