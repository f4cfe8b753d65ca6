#pragma once
// The Trigger map: circular zones on the unit square that controls move
// over. Every frame while the map is active each trigger is tested against
// the controls (Trigger::check); a trigger a control entered sends all its
// parameters once, in name order, and one that the last control left sends
// 0 for each of them once, unless it is in switch mode. Those messages are
// the output list of that frame; a frame without a transition leaves it
// empty. The zones are kept drawn in a frame buffer of their own, drawn
// again when a zone changes (when few changed, only each changed zone's box,
// its entry disc's when only whether a control is inside changed, from the
// triangles reaching into it); the map's frame buffer is that layer copied
// pixel for pixel with the controls' cross-hair over it, put together again
// when the zones or the controls moved (only the last cross-hair's bands and
// the changed boxes taken from the layer again). Neither buffer is touched while drawing
// is off. The triggers' index labels are drawn in one call, laid out again
// only when a trigger or the rectangle moved.
//
// Main thread only, with the window's GL context current.

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "BaseMap.h"
#include "Trigger.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofMesh.h"

class TriggerMap : public BaseMap<Trigger> {
  public:
    // The most triggers a map holds. Each zone costs a mesh of some tens of
    // kilobytes and its share of every frame; a thousand is more than hands
    // place or an analysis lays out. Adding beyond it is refused with a
    // logged line, and page data holding more is refused whole.
    static constexpr int maxTriggers = 1000;
    // The drift moves by (0.5 - noise) x 0.01 per frame of a 60 fps loop,
    // whatever the frame rate: a longer frame moves in steps of at most a
    // 60th of a second each, up to a second's worth, so that a stall (an
    // analysis run, a set loading) neither throws the triggers across the
    // map nor costs more than sixty steps.
    static constexpr double driftStepsPerSecond = 60;
    static constexpr double driftCatchUpSeconds = 1;

    TriggerMap();

    // The size, the frame buffers allocated and the map's filled white, one
    // transition per trigger.
    void setup(int width, int height) override;
    // Drift (driftSpeed not 0), the output while active, the redraw while
    // drawing is on.
    void update() override;
    // The frame buffer scaled into the rectangle, each trigger's index at its
    // centre, and the selected trigger's coordinate label for a second after
    // its selection.
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;

    // Colours the trigger from the palette by the number of triggers before
    // it, appends a copy and returns its index; -1, with a logged line and
    // nothing added, when the map already holds maxTriggers.
    int addTrigger(Trigger trigger);
    int createTrigger(glm::vec2 position, float radius, float threshold, bool switchMode);
    // Up to n new triggers half-way between pairs of existing ones (at least
    // one when there are two triggers or more); nothing with fewer than two.
    // The halves are taken in double, so that no pair of finite values
    // makes an infinity; no more are made than maxTriggers leaves room for.
    void generate(int n);

    std::vector<glm::vec2> getControls() const { return controls; }
    void setControls(const std::vector<glm::vec2>& list) { controls = list; }
    // An index outside the controls does nothing.
    void setControl(glm::vec2 position, int index);
    // The caller passes an existing index.
    void setRadius(int index, float value) { points[index].setRadius(value); }
    void setThreshold(int index, float value) { points[index].setThreshold(value); }
    void setSwitch(int index, bool value) { points[index].setSwitchMode(value); }

    // The occupancy test of every trigger and the output list of this frame.
    void computeOutput();
    // What leaving would send now of every trigger a control is inside, in
    // index order: 0 for each parameter, nothing in switch mode. The page
    // sends it before its triggers are replaced.
    std::vector<ValueMessage> exitOutput() const;
    // The frame buffer brought up to date with the zones and the cross-hair:
    // nothing drawn when neither changed since the last redraw.
    void redraw();
    using BaseMap<Trigger>::drawSelectedLabel;

    std::vector<glm::vec2> controls;
    // Per trigger after each output computation: +1 entered, -1 left, 0 not.
    std::vector<int> transitions;
    ofFbo fbo;
    // Whether update brings the frame buffer up to date; the page sets it
    // each frame from whether it is on screen. While off the drift, the
    // occupancy test and the output go on, and the buffer keeps what it last
    // showed until the first update with drawing on.
    bool drawing = true;
    // Every update clears the frame buffer and draws the whole zone mesh and
    // the cross-hair into it, drawing on or off, with no zone layer, and
    // draw lays out and draws each label in a call of its own: the
    // reference the layered drawing must match pixel for pixel.
    bool fullRedraw = false;

  private:
    // What the zone mesh shows of one trigger: its centre, the exit and
    // entry radii in pixels, whether its entry zone is left black, its tint.
    struct Zone {
        glm::vec2 centre;
        float exit;
        float entry;
        bool inside;
        ofColor color;
        bool operator==(const Zone&) const = default;
    };

    // Moves every trigger by the time since the last drifting update (none
    // in the first); driftClock is that update's clock, in microseconds,
    // and is forgotten while the drift is off.
    void drift();
    void driftStep(float time, double scale);
    // The zones of this frame taken into shown; whether any changed. With
    // boxes, the pixels that changed: the boxes of each changed zone (before
    // and after, or its entry disc alone when only whether a control is
    // inside changed), or the whole map alone when many or their number
    // changed.
    struct Box {
        int x0, y0, x1, y1;
    };
    bool takeZones(std::vector<Box>* boxes);
    // The zone mesh built anew from shown.
    void buildZones();
    // The pixel box a zone's discs cover, clipped to the map; false when it
    // is not finite.
    bool zoneBox(const Zone& zone, Box& box) const;
    // The pixel box of a disc of radius r, clipped to the map; false when
    // it is not finite.
    bool discBox(glm::vec2 centre, double r, Box& box) const;
    // The boxes holding every pixel that differs between the two states of
    // a zone appended to boxes; false when one is not finite.
    bool changedBox(const Zone& before, const Zone& after, std::vector<Box>& boxes) const;
    // The clear to grey and the mesh into the current frame buffer.
    void drawZones(ofVboMesh& mesh);
    void drawCrossHair() const;
    // The boxes of the two bands each control's cross-hair covers (none when
    // it was not drawn) appended to bands; false when one is not finite.
    bool crossHairBands(const std::vector<glm::vec2>& list, bool drawn,
                        std::vector<Box>& bands) const;
    // The index of each trigger at its centre in the rectangle.
    void drawLabels(int x, int y, int w, int h);
    // The visible part of each of a zone's four discs, drawn in order one
    // over the other: what a later disc does not cover, as a ring. With
    // clip, only the triangles that reach into that box.
    void addZone(ofVboMesh& mesh, const Zone& zone, const Box* clip = nullptr);
    // The ring between the radii (a disc when inner is 0) as part of the
    // strip, joined to what comes before by degenerate triangles; with clip
    // as above.
    void addRing(ofVboMesh& mesh, glm::vec2 centre, float inner, float outer,
                 const ofFloatColor& color, const Box* clip);
    // Vertices first to last of ringStrip appended to the strip, joined.
    void addStripPiece(ofVboMesh& mesh, std::size_t first, std::size_t last,
                       const ofFloatColor& color);
    void addStripVertex(ofVboMesh& mesh, glm::vec2 p, const ofFloatColor& color);

    // Every zone of the frame in drawing order as one triangle strip, drawn
    // in one call and uploaded only after a change; its lists keep their
    // capacity from build to build.
    std::optional<std::uint64_t> driftClock;
    ofVboMesh zones;
    // The zones reaching into a box drawn again, built for that drawing;
    // the boxes of this frame's change and the indices of the zones reaching
    // into each.
    ofVboMesh patch;
    std::vector<Box> changedBoxes;
    std::vector<std::vector<std::size_t>> boxZones;
    // Whether zones was built from shown as it stands.
    bool meshShowsZones = false;
    std::vector<Zone> shown;
    std::vector<Zone> next;
    std::vector<glm::vec2> unitCircle;
    // The strip of the ring addRing is laying out.
    std::vector<glm::vec2> ringStrip;
    // The zones alone, as the mesh last drawn there shows them (valid while
    // layerDrawn), and the controls the map's buffer was last put together
    // with (valid while composed).
    ofFbo zoneLayer;
    bool layerDrawn = false;
    bool composed = false;
    std::vector<glm::vec2> composedControls;
    // Whether the map's buffer was put together with a cross-hair (there
    // were zones), and the boxes taken from the layer for the next one.
    bool composedCrossHair = false;
    std::vector<Box> restore;
    // The index labels laid out for the rectangle and the trigger positions
    // they were laid out at (valid while labelsLaid).
    ofBitmapStringBatch labels;
    bool labelsLaid = false;
    std::array<int, 4> labelRect{};
    std::vector<glm::vec2> labelPositions;
};
