#pragma once
// The page of the "interpolate" module: points placed in the square with the
// mouse, parameters shared by every point (learned from MIDI, typed as
// control numbers, randomised or set with one slider each), drifting and
// generated points, and a layout by the analysis program. The cursor (mouse,
// "x" and "y", MIDI mappings, control addresses) is where the map
// interpolates; while the map is active every change of the interpolated
// values leaves through the value queue.
//
// Two selection indices: selectedPoint, the mouse pick (dragging, "Random"),
// and map.selected (the parameter sliders, parameter learning, "add", the
// coordinate label). Each is -1 or the index of an existing point.
//
// Page data ("active", "parameters", "features", "selected", "points",
// "midi") is what saveJson writes, what loadJson reads, and also the request
// to the analysis program and the form of its answer. Beside them, only
// when not at their defaults: the glide ("glide time", "glide curve"),
// "locked" (the locked parameters with the values they stand at) and a
// point's "excluded": true.
//
// Locking and excluding: each parameter slider is followed by its toggle
// "Lock" and the parameter's label (named "lock/" and the parameter); the
// toggle "Exclude point" ("excludePoint") shows and sets whether the
// selected point takes part. A locked parameter's slider shows and sets the
// value it stands at; showing a point leaves it there.
//
// Main thread only, with the window's GL context current.

#include <string>
#include <vector>

#include "MapPage.h"
#include "NNI.h"

// Page data read and checked, before any of it reaches the page.
struct NniPageData {
    bool hasActive = false;
    bool active = false;
    std::vector<std::string> parameters;
    bool hasFeatures = false;
    std::vector<std::string> features;
    std::string xFeature;
    std::string yFeature;
    std::vector<Point> points;
    // The locked parameters (each one of the parameters) and their values.
    std::map<std::string, float> locked;
};

// Reads page data into out (loadJson has set data holding "error" aside
// already). False when the data breaks the format: not an object, "active" not a boolean,
// "parameters" or "features" not arrays of strings, "selected" not two strings while "features" is
// there, "points" not an array of objects, a point without "pos" numbers
// "x" and "y" or without a number for a listed parameter or feature, a
// number beyond a float's range, or a "midi" array that cannot be taken;
// "locked" not an object of numbers, a point's "excluded" not a boolean. A
// locked name that is not a parameter is passed over.
bool readNniPageData(const ofJson& json, NniPageData& out);

class NNIPage : public MapPage<NNI> {
  public:
    NNIPage();

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // A finished analysis is loaded as page data, then the template's update.
    void update() override;
    void setPalette(std::vector<ofColor> colors) override;

    // Replaces points, parameters, features and MIDI mappings with the data.
    // Data holding "error" is ignored (true, nothing changes). Malformed data
    // is refused whole: false, and the page stays as it was.
    bool loadJson(const ofJson& json) override;
    ofJson saveJson() override;

    // Shows point index's parameter values on the sliders (no events) and
    // queues them into the value and edit queues.
    void showPoint(int index, const Point& point);

    // The map as it stands, for reading.
    const NNI& getMap() const { return map; }

    // Locks the parameter at the value it stands at now (the interpolated
    // one while the map is active), or gives it back to the interpolation;
    // its toggle shows it without the event. A name that is no parameter
    // does nothing.
    void setParameterLocked(const std::string& name, bool locked);
    // Point index out of the interpolation or in again; the toggle shows it
    // while the point is the selected one.
    void setPointExcluded(int index, bool excluded);

    // The template's addresses, "lock/" and a parameter (locked exactly at
    // 1) and "point/N/exclude" (excluded exactly at 1).
    void setControl(const std::string& address, float value) override;
    // The template's, then "lock/" for every parameter, then
    // "point/N/exclude" for the listed points.
    void listControls(std::vector<ControlState>& out) const override;

  protected:
    void addGui();

    // Tops the points up to what the layout needs, then runs the analysis.
    void startAnalysis() override;
    void addAt(glm::vec2 p) override;
    std::string emptyHint() const override { return "Double-click to add a point"; }
    void showPicked(int index) override;
    // Parameters are the map's: a removed slider takes its parameter out of
    // every point, and only the map's parameters arrange an axis.
    void forgetParameter(const std::string& name) override;
    bool arrangesBy(const std::string& name) const override;
    void onSliderEvent(ofxDatGuiSliderEvent e) override;
    void onToggleEvent(ofxDatGuiToggleEvent e) override;
    void mappedToggle(const std::string& name, bool on) override;
    void parameterSliderAdded(const std::string& key, const std::string& label) override;

    void addLoadedParameterSlider(const std::string& name);
    // The "Lock" toggle after a parameter's slider, and taking it out.
    void addLockToggle(const std::string& name, const std::string& label);
    void removeLockToggle(const std::string& name);
    // After points went: an index that names none becomes -1.
    void dropStaleSelection();
};
