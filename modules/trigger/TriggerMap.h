#pragma once
// The Trigger map: circular zones on the unit square that controls move
// over. Every frame while the map is active each trigger is tested against
// the controls (Trigger::check); a trigger a control entered sends all its
// parameters once, in name order, and one that the last control left sends
// 0 for each of them once, unless it is in switch mode. Those messages are
// the output list of that frame; a frame without a transition leaves it
// empty. The zones are rendered into a frame buffer every frame, active or
// not, with the controls' cross-hair over them.
//
// Main thread only, with the window's GL context current.

#include <glm/vec2.hpp>
#include <vector>

#include "BaseMap.h"
#include "Trigger.h"
#include "ofFbo.h"
#include "ofMesh.h"

class TriggerMap : public BaseMap<Trigger> {
  public:
    TriggerMap();

    // The size, the frame buffer allocated and filled white, one transition
    // per trigger.
    void setup(int width, int height) override;
    // Drift (driftSpeed not 0), the output while active, the redraw.
    void update() override;
    // The frame buffer scaled into the rectangle, each trigger's index at its
    // centre, and the selected trigger's coordinate label for a second after
    // its selection.
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;

    // Colours the trigger from the palette by the number of triggers before
    // it, appends a copy and returns its index.
    int addTrigger(Trigger trigger);
    int createTrigger(glm::vec2 position, float radius, float threshold, bool switchMode);
    // Up to n new triggers half-way between pairs of existing ones (at least
    // one when there are two triggers or more); nothing with fewer than two.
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
    // The zones and the cross-hair into the frame buffer.
    void redraw();
    using BaseMap<Trigger>::drawSelectedLabel;

    std::vector<glm::vec2> controls;
    // Per trigger after each output computation: +1 entered, -1 left, 0 not.
    std::vector<int> transitions;
    ofFbo fbo;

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

    void drift();
    // The mesh anew when a zone changed since it was built.
    void buildZones();
    // The visible part of each of a zone's four discs, drawn in order one
    // over the other: what a later disc does not cover, as a ring.
    void addZone(const Zone& zone);
    // The ring between the radii (a disc when inner is 0) as part of the
    // strip, joined to what comes before by degenerate triangles.
    void addRing(glm::vec2 centre, float inner, float outer, const ofFloatColor& color);
    void addStripVertex(glm::vec2 p, const ofFloatColor& color);

    // Every zone of the frame in drawing order as one triangle strip, drawn
    // in one call and uploaded only after a change; its lists keep their
    // capacity from build to build.
    ofVboMesh zones;
    std::vector<Zone> shown;
    std::vector<Zone> next;
    std::vector<glm::vec2> unitCircle;
};
