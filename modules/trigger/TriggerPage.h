#pragma once
// The page of the "trigger" module: trigger zones placed in the square with
// the mouse, each with parameters of its own (learned from MIDI, typed as
// control numbers, randomised or set with one slider each), a radius, an
// entry threshold and a switch mode; drifting and generated triggers, and a
// layout by the analysis program. Control 0 of the map (mouse, "x" and "y",
// MIDI mappings, control addresses) is what enters and leaves the zones;
// while the map is active the values of each entry and exit leave through
// the value queue.
//
// Two selection indices: selectedPoint, the mouse pick (dragging, "Random"),
// and map.selected (the "settings" items, the parameter sliders, parameter
// learning, the coordinate label). Each is -1 or the index of an existing
// trigger.
//
// Page data ("active", "features", "selected", "points", "parameters",
// "midi") is what saveJson writes, what loadJson reads, and also the request
// to the analysis program and the form of its answer.
//
// Main thread only, with the window's GL context current.

#include <string>
#include <vector>

#include "MapPage.h"
#include "TriggerMap.h"

// Page data read and checked, before any of it reaches the page.
struct TriggerPageData {
    bool hasActive = false;
    bool active = false;
    bool hasFeatures = false;
    std::vector<std::string> features;
    std::string xFeature;
    std::string yFeature;
    std::vector<Trigger> triggers;
};

// Reads page data into out; null reads as an empty object (what a run of
// the analysis program without a readable result gives). False when the
// data breaks the format: not an object, "active" not a boolean, "features"
// not an array of strings, "selected" not two strings while "features" is
// there, "points" not an array of objects, a point without "pos" numbers "x"
// and "y", a number "radius" and "threshold" and a boolean "switch", with
// "parameters" not an object of numbers, without a number for a listed
// feature, a number beyond a float's range, more than TriggerMap::maxTriggers
// points (refused with a logged line), or a "midi" array that cannot be
// taken. "id" and the top-level "parameters" are not read.
bool readTriggerPageData(const ofJson& json, TriggerPageData& out);
// The page data of the map, without "midi". While the map has feature
// names each point holds every one of them, a feature the trigger lacks (a
// trigger made by a double click or by "generate") as -1, the value it reads
// as, so that what is written is always what the reader takes.
ofJson triggerPageDataJson(const TriggerMap& map);

// The label of a parameter slider: "ch" channel "/cc" control for a name of
// two parts joined by one "/", the name itself for any other.
std::string triggerParameterLabel(const std::string& name);

class TriggerPage : public MapPage<TriggerMap> {
  public:
    TriggerPage();

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // A finished analysis is loaded as page data, then the template's update;
    // the map's buffers are brought up to date only while the page is on
    // screen.
    void update() override;

    // Replaces the triggers, feature names and MIDI mappings with the data.
    // Data holding "error" is ignored (true, nothing changes). Malformed data
    // is refused whole: false, and the page stays as it was. While the map
    // is active, the triggers a control is inside send their zeros (as
    // leaving them would) before they go.
    bool loadJson(const ofJson& json) override;
    ofJson saveJson() override;

    // Shows trigger index on the panel: one slider per parameter, the
    // "Parameters" label, and the "settings" items (no events).
    void showPointParameters(int index, const Trigger& trigger);

    // The map as it stands, for reading.
    const TriggerMap& getMap() const { return map; }

  protected:
    void setupModuleGui();

    // Tops the triggers up to what the layout needs, then runs the analysis.
    void startAnalysis() override;
    // A double click makes a trigger of the page's radius and threshold.
    void addAt(glm::vec2 p) override;
    std::string emptyHint() const override { return "Double-click to add a trigger"; }
    void showPicked(int index) override;
    void onToggleEvent(ofxDatGuiToggleEvent e) override;
    void onSliderEvent(ofxDatGuiSliderEvent e) override;

    bool selectedTrigger() const {
        return map.selected >= 0 && map.selected < int(map.points.size());
    }

    float radius = 0.05f;
    float threshold = 0.75f;
};
