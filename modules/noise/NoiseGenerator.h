#pragma once
// The page of the "noise" module, a generator: while active, a point wanders
// inside a box of the unit square (centre and half sizes set on the panel),
// each coordinate following the toolkit's one-dimensional smooth noise, and
// the page sends it in every update as the multi-values "/global/control/x"
// and "/global/control/y" (y = 0 at the top). Connected modules receive them
// as the control addresses "control/x" and "control/y": a map page's cursor
// follows, and another Noise module moves its box.
//
// States: inactive (the start) and active, switched by the "active" toggle,
// a MIDI mapping of "toggle/active" and the control address "active".
//   inactive: the point keeps its last position, the phases stand still,
//             nothing is queued;
//   active:   each update advances each phase by its speed x 1.2 for every
//             second since the last active update (none in the first after
//             switching on): speed x 0.02 per frame at 60 frames a second,
//             at any frame rate. It then maps the noise of both phases into
//             the box (the result clamped to 0..1) and queues x then y.
// The canvas (map size, 1024 x 1024 in the program) is brought up to date in
// every update in either state: the box in white over black, a grey cross
// at the centre, the point as a red dot. The page and the grid tile show it
// scaled.
//
// Learn mode ("MIDI learn", named "Learn") picks "toggle/active" or
// "slider/<name>" for the next MIDI source instead of changing the field.
// Only those seven control keys are driven by mappings; any other key held
// by the page data (a bare "toggle" or "slider", "toggle/Learn") is kept and
// saved back but drives nothing.
//
// Page data: "active", "center x", "center y", "radius x", "radius y",
// "xSpeed", "ySpeed" and "midi". The start phases are drawn per page from
// the toolkit's random source and are not saved.
//
// Main thread only, with the window's GL context current from setup on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "Page.h"
#include "ofFbo.h"
#include "ofShapeBatch.h"

// Page data read and checked, before any of it reaches the page.
struct NoisePageData {
    bool active = false;
    float centerX = 0.5f;
    float centerY = 0.5f;
    float radiusX = 0.5f;
    float radiusY = 0.5f;
    float xSpeed = 1;
    float ySpeed = 1;
};

// Reads page data into out. False when the data breaks the format: not an
// object, "active" missing or not a boolean, one of the six numbers missing,
// not a JSON number or beyond a float's range, or a "midi" array that
// Page::loadMidi would not take. out is changed only on success.
bool readNoisePageData(const ofJson& json, NoisePageData& out);
// The page data of the record, without "midi".
ofJson noisePageDataJson(const NoisePageData& data);

class NoiseGenerator : public Page {
  public:
    // The page fills its queue itself and takes no bound from it.
    static constexpr int kindQueueBound = 20;
    // How far a phase advances per second at speed 1: 0.02 in each frame of
    // a 60 fps loop.
    static constexpr double phasePerSecond = 1.2;

    // Inactive, with start phases from the toolkit's random source.
    NoiseGenerator();

    // The canvas is the map size; the queue bound is not used (the page
    // never queues more than the two values of one update).
    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // The panel ("Active", the speeds, the box, "MIDI learn", "Clear MIDI
    // mappings", the mapping items of Page::addMappingItems; named as the
    // mappings know them: "active", "x speed", "center x", "Learn", "Clear
    // mappings") and the sort panel that resize places but nothing shows.
    void setupGui(const std::string& name) override;
    void update() override;
    void draw() override;
    void drawThumbnail(int x, int y, int w, int h, int margin) override;
    // The page draws in fixed colours.
    void setPalette(std::vector<ofColor>) override {}
    // Malformed data is refused whole (false) and the page stays as it was.
    // Taken data replaces the mappings, the fields and the "active" tick; the
    // sliders show the values rounded and clamped, the fields keep them.
    bool loadJson(const ofJson& json) override;
    ofJson saveJson() override;
    // Sets the controls mapped to the source key: "toggle/active" ticks at
    // 0.75 and above (no event) and switches the generator; a slider takes
    // 1 - v for "center y", v x 10 for the speeds and v for the radii and
    // "center x", with its event, so a value that rounds to what the slider
    // shows changes nothing.
    void applyMidiMapping(const std::string& port, int channel, int control, float value) override;
    // A slider's value as a MIDI value sets it: "center y" upside down, the
    // speeds a tenth.
    std::optional<float> mappedControlValue(const ControlKey& control) const override;
    // "active": on exactly at 1, off for anything else. "control/x" and
    // "control/y": the box centre, clamped to 0..1 (the sliders keep their
    // values). Other addresses, and a centre that is not a number, are ignored.
    void setControl(const std::string& address, float value) override;
    // "active", and "control/x" and "control/y": the "center x" and
    // "center y" sliders.
    void listControls(std::vector<ControlState>& out) const override;

    bool isActive() const { return active; }
    glm::vec2 getCenter() const { return {centerX, centerY}; }
    glm::vec2 getRadius() const { return {radiusX, radiusY}; }
    glm::vec2 getSpeed() const { return {xSpeed, ySpeed}; }
    // (-1, -1) until the first active update.
    glm::vec2 getPosition() const { return position; }
    const ofFbo& getCanvas() const { return canvas; }

    // Every update paints the canvas, on screen or not, and the whole of it
    // whenever the box moved, as before the strips: the reference for
    // measuring.
    bool fullRedraw = false;
    // How the canvas's shapes are drawn: gathered into one batch, or each in
    // a draw call of its own as before (the same pixels, kept to compare
    // speed against).
    enum class CanvasDrawing { batched, oneByOne };
    CanvasDrawing canvasDrawing = CanvasDrawing::batched;

  protected:
    void onButtonEvent(ofxDatGuiButtonEvent e);
    void onToggleEvent(ofxDatGuiToggleEvent e);
    void onSliderEvent(ofxDatGuiSliderEvent e);

    // The field that a slider sets, null for other names.
    float* sliderField(const std::string& name);
    void redrawCanvas();
    // Both phases on by the time since the last active update, kept within
    // one period of the noise (where it repeats, so nothing of the path
    // changes) in double: a float phase of some thousands stood still at
    // the slow speeds.
    void advancePhases();

    bool active = false;
    float xSpeed = 1;
    float ySpeed = 1;
    float centerX = 0.5f;
    float centerY = 0.5f;
    float radiusX = 0.5f;
    float radiusY = 0.5f;
    double phaseX = 0;
    double phaseY = 0;
    // The clock of the last active update, in microseconds; none while
    // inactive.
    std::optional<std::uint64_t> phaseClock;
    glm::vec2 position{-1, -1};
    int canvasWidth = 0;
    int canvasHeight = 0;
    ofFbo canvas;
    ofShapeBatch canvasBatch;  // the shapes of one repaint, kept for its storage
    // What the canvas shows: the box (centre, radii) and the point it was
    // last drawn with. While the box stays, only the dot's surroundings
    // are painted again, and nothing when the point stays too; when the box
    // moves, strips along both boxes' edges, both crosses and both dots
    // (the whole canvas when those cover more than half of it). Off screen
    // nothing is painted until the page or its tile shows again.
    bool canvasDrawn = false;

    glm::vec4 drawnBox{0};
    glm::vec2 drawnPosition{-1, -1};
};
