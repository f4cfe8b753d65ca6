#pragma once
// What the four map pages share: a page holding its map T (a BaseMap
// subclass) by value, with the common panel ("active", the "Control" and
// "Arrange" folders) and the sort panel ("Select features"), the per-frame
// update that queues the map's output whenever it changes, the drawing of
// the page and of its thumbnail, the palette hand-over, a base saveJson,
// and the MIDI mappings, parameter learning and control addresses.
//
// For whom: the page kinds of the map modules. A page kind supplies
//   - setup: map.setup(mapWidth, mapHeight) and its map defaults, then
//     setupMapPage(...) (which builds the common panel through setupGui),
//     then its own items, its handlers on both panels, and finishPanel(...);
//   - the mouse handlers, mouseScrolled, loadJson and its own saveJson;
//   - its handlers, which pass the common items to takeCommonButton and
//     takeCommonToggle first, startAnalysis (what "Analyze" does), and its
//     handlers for "x" and "y";
//   - update: its own steps around MapPage<T>::update(), or its own;
//   - sharedParameters in its constructor (learned parameters map-wide).
// T gives the "control" addresses a position to move in one of two forms:
// a cursor (getCursors() and setControlCursor(position, skip)) or controls
// (getControls() and setControl(position, index), index 0 taken).
//
// Main thread only.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BaseMap.h"
#include "ControlAddress.h"
#include "Glide.h"
#include "Page.h"
#include "PageTheme.h"
#include "PythonML.h"
#include "ToolSetup.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofTime.h"

// A MIDI source typed into a page's learn box: "control" (channel 1) or
// "channel/control", in digits only, an empty part being 0 and a number too
// long for an int the largest int (which no channel or control accepts).
// False, leaving channel and control as they were, for any other text.
bool typedMidiSource(const std::string& text, int& channel, int& control);
// Whether the map pages offer a feature on the sort panel's dropdowns: not
// when its name has the form of a parameter's source key ("1/20"), since an
// axis is arranged by such a name with selectCcOption and its slider.
bool offeredFeature(const std::string& feature);
// The output list as string outputs: name, ";" and the value as a default
// text stream writes a float.
std::vector<std::string> outputStrings(const std::vector<ValueMessage>& out);
// Same length, and at each position the same name and an equal value.
bool sameOutput(const std::vector<ValueMessage>& a, const std::vector<ValueMessage>& b);

// A page's glide settings as page data holds them, read and checked before
// any of it reaches the page: "glide time" (ms, a number, clamped to
// 0..Glide::kMaxTimeMs) and "glide curve" ("exponential" or "linear"); an
// absent key is the default (0, exponential), as before glide existed.
struct GlideSettings {
    double timeMs = 0;
    GlideCurve curve = GlideCurve::exponential;
};
// False when a key is there but does not read.
bool readGlideSettings(const ofJson& json, GlideSettings& out);
// Writes the keys that differ from the default only, so that data saved
// without a glide is what it was before glide existed.
void writeGlideSettings(const GlideSettings& settings, ofJson& json);

// The "Glide" folder at the end of the main panel: the slider "Glide time"
// (named "glideTime", in ms) and the toggle "Linear curve" ("glideLinear").
ofxDatGuiFolder* addGlideFolder(PagePanel& panel);

// The common items of a map page's main panel, and the sort panel.
struct MapPanels {
    std::unique_ptr<PagePanel> panel;
    std::unique_ptr<PagePanel> sortPanel;
    ofxDatGuiFolder* controlFolder = nullptr;
    ofxDatGuiFolder* arrangeFolder = nullptr;
};
MapPanels buildMapPanels(const std::string& name, bool mouseControl, const ofRectangle& square,
                         const std::shared_ptr<const PageTheme>& theme);

// The centred label "Parameters" at the end of the main panel, above the
// parameter sliders.
ofxDatGuiLabel* addParametersLabel(PagePanel& panel);

// A parameter's slider at the end of the main panel: range 0 to 1, named
// with the source key, its bounds cached, in the page theme, the panel
// laid out again at its width.
void addParameterSlider(PagePanel& panel, const std::string& key, const std::string& label,
                        float value, const std::shared_ptr<const PageTheme>& theme, int width);

template <class T>
class MapPage : public Page {
  public:
    // The common panel and the sort panel (see buildMapPanels), the
    // mapping items (Page::addMappingItems) at the end of the "Control"
    // folder as it stands.
    void setupGui(const std::string& name) override {
        if (!theme) theme = PageTheme::shared();
        MapPanels built = buildMapPanels(name, mouseControl, square, theme);
        panel = std::move(built.panel);
        sortPanel = std::move(built.sortPanel);
        controlFolder = built.controlFolder;
        arrangeFolder = built.arrangeFolder;
        addMappingItems(*controlFolder);
    }

    // The map's update, the output queued when it changed (only while the
    // map is active), the panels shown and enabled only while the page is.
    // With a glide time the map's output is the glide's target, and what
    // the glide moved is queued every frame until it arrives, whether the
    // map's output changed or not; "active" off holds the glide where it is.
    void update() override {
        map.update();
        if (map.active) {
            std::vector<ValueMessage> out = map.getOutput();
            if (glide.time() > 0) {
                glided.clear();
                glide.step(out, double(ofGetElapsedTimeMicros()) / 1000.0, glided);
                if (!glided.empty()) queueOutput(glided);
                lastOutput = std::move(out);
            } else if (!sameOutput(out, lastOutput)) {
                glide.settle(out);
                queueOutput(out);
                lastOutput = std::move(out);
            }
        } else {
            glide.pause();
        }
        panel->setVisible(shown);
        panel->setEnabled(shown);
        panel->update();
        bool sortShown = showSortGui && shown;
        sortPanel->setVisible(sortShown);
        sortPanel->setEnabled(sortShown);
        sortPanel->update();
    }

    // The map in the square, a grey band behind the panel, the panel; while
    // "Select features" is ticked a white veil over the map and the sort panel.
    void draw() override {
        ofPushStyle();
        map.draw(int(square.x), int(square.y), int(square.width), int(square.height), font);
        if (map.active)
            drawActiveNote();
        else if (map.points.empty())
            drawSquareNote(emptyHint(), square.y + square.height * 0.5f);
        ofFill();
        ofSetColor(50);
        ofDrawRectangle(square.x + square.width, 0, float(panelWidth), square.height);
        panel->draw();
        if (showSortGui) {
            ofSetColor(255, 255, 255, 100);
            ofDrawRectangle(square);
            sortPanel->draw();
        }
        ofPopStyle();
    }

    // A black rectangle with the map inside it, margin / 2 from its corner.
    void drawThumbnail(int x, int y, int w, int h, int margin) override {
        ofPushStyle();
        ofFill();
        ofSetColor(0);
        ofDrawRectangle(float(x), float(y), float(w), float(h));
        map.draw(x + margin / 2, y + margin / 2, w - margin, h - margin, font);
        ofPopStyle();
    }

    void setPalette(std::vector<ofColor> colors) override { map.palette = std::move(colors); }

    // Every page kind writes its own data; this is the part they share.
    ofJson saveJson() override { return ofJson{{"active", map.active}}; }

    // The features and axes go first, with their sort items: a page's
    // loadJson keeps those it has when the data names none (as a result
    // without features leaves them), which undoing an analysis must not.
    bool restoreJson(const ofJson& json) override {
        if (!midiLoadable(json)) return false;
        if (!map.featureNames.empty()) removeSortItems();
        map.featureNames.clear();
        map.xFeature.clear();
        map.yFeature.clear();
        return Page::restoreJson(json);
    }

    // Drives the controls mapped to the source: a toggle is ticked at 0.75
    // and above (no event; "active" switches the map too), a slider takes
    // the value as it is (or spread over its range where
    // midiSpansRange says so), with its event; buttons do nothing here.
    void applyMidiMapping(const std::string& port, int channel, int control, float value) override;

    // While parameter learn is on and the map has a selected point: a new
    // source becomes a parameter with a slider of its own; a known one whose
    // value changed takes the value and queues it.
    void learnParameter(const std::string& port, int channel, int control, float value) override;

    // "active" (on exactly at 1), "control/x" and "control/y" (the map's
    // cursor or first control), "point/N/x" and "point/N/y" (moves and
    // selects point N); values clamped to 0..1 except for "active". On a
    // page with a glide, "glide/time" (ms, clamped to 0..Glide::kMaxTimeMs)
    // and "glide/curve" (linear exactly at 1, else exponential).
    void setControl(const std::string& address, float value) override;
    // "active", "control/x" and "control/y", then "point/N/x" and
    // "point/N/y" for the first kListedPointLimit points; on a page with a
    // glide "glide/time" and "glide/curve" after "control/y".
    void listControls(std::vector<ControlState>& out) const override;

    // The glide of the page's outputs (see Glide.h): its time in ms (0, no
    // glide, sends as the page always did) and curve, shown on the "Glide"
    // folder's items without their events.
    void setGlideTime(double ms) {
        const double before = glide.time();
        glide.setTime(ms);
        if (ofxDatGuiSlider* slider = panel ? panel->getSlider("glideTime") : nullptr)
            slider->setValue(glide.time(), false);
        // Back to no glide: the whole output goes once more, at its target,
        // so that no receiver is left where a glide stopped.
        if (before > 0 && glide.time() == 0) lastOutput.clear();
    }
    void setGlideCurve(GlideCurve curve) {
        glide.setCurve(curve);
        if (ofxDatGuiToggle* toggle = panel ? panel->getToggle("glideLinear") : nullptr)
            toggle->setChecked(curve == GlideCurve::linear, false);
    }
    GlideSettings getGlideSettings() const { return {glide.time(), glide.curve()}; }

    // The pointer over the square while the page shows and "Select
    // features" is off: with "Mouse Control" it moves the map's cursor (or
    // its first control).
    void mouseMoved(int x, int y) override {
        if (showSortGui || !shown) return;
        mouseInside = square.inside(float(x), float(y));
        if (mouseInside && mouseControl) moveControlTo(unitPosition(x, y));
    }

    // A left or middle drag in the square, off the panel, while the map is
    // not active: the point the mouse holds follows it.
    void mouseDragged(int x, int y, int button) override {
        if (showSortGui || map.active) return;
        mouseInside = square.inside(float(x), float(y));
        if ((button == 0 || button == 1) && mouseInside && !overPanel(x, y) && selectedPoint >= 0)
            map.setPosition(selectedPoint, unitPosition(x, y));
    }

    // A press in the square, off the panel, while the map is not active: a
    // double click adds a point there (addAt); a left or middle press picks
    // the nearest point (pickNearest) and shows it when it is a new pick.
    void mousePressed(int x, int y, int button, bool doubleClick) override {
        if (showSortGui || map.active) return;
        mouseInside = square.inside(float(x), float(y));
        if (!mouseInside || overPanel(x, y)) return;
        const glm::vec2 p = unitPosition(x, y);
        if (doubleClick) addAt(p);
        if (button != 0 && button != 1) return;
        if (pickNearest(p)) showPicked(selectedPoint);
    }

    // A right release: off the square, or while "Select features" is ticked
    // or the map is active, the parameter slider under the pointer goes
    // (removeParameterAt with forgetParameter); in the square the nearest
    // point goes (removeNearestPoint from removalSelectsFrom) and the point
    // then selected is shown. The mouse holds no point after it. A middle
    // release goes to middleReleased; a left one may end an axis pick
    // (releaseAxisPick, the sliders arrangesBy takes).
    void mouseReleased(int x, int y, int button) override {
        mouseInside = square.inside(float(x), float(y));
        if (button == 2) {
            if (!mouseInside || showSortGui || map.active) {
                removeParameterAt(x, y, [this](const std::string& name) { forgetParameter(name); });
            } else if (int last = removeNearestPoint(unitPosition(x, y), removalSelectsFrom);
                       last >= 0) {
                showPicked(last);
            }
            selectedPoint = -1;
        } else if (button == 1) {
            middleReleased();
        } else if (button == 0) {
            releaseAxisPick(x, y, [this](const std::string& name) { return arrangesBy(name); });
        }
    }

    void mouseScrolled(int dy) override { panel->scroll(dy); }

  protected:
    MapPage() = default;

    // How the single-value pages send: each value alone, on no address of
    // their own, with "Mouse Control" on; learned parameters are each
    // point's, or with shared the whole map's.
    void sendSingleValues(bool shared) {
        sendsValues = true;
        sendsMultiValues = false;
        sendsStrings = false;
        address.clear();
        mouseControl = true;
        sharedParameters = shared;
    }

    // The map set up at its size, inactive, still, its selection labelled.
    void setupMap(int mapWidth, int mapHeight) {
        map.setup(mapWidth, mapHeight);
        map.highlight = true;
        map.active = false;
        map.driftSpeed = 0;
    }

    // The pointer in unit coordinates of the square.
    glm::vec2 unitPosition(int x, int y) const {
        return normalizeInRect({float(x), float(y)}, square);
    }

    // What the square says while the map holds no points: how to begin.
    virtual std::string emptyHint() const { return {}; }

    // The hooks of the mouse handlers above. A double click at p.
    virtual void addAt(glm::vec2 /*p*/) {}
    // Shows point index (picked, or selected after a removal) on the panel.
    virtual void showPicked(int /*index*/) {}
    // A parameter whose slider a right release takes away: the selected
    // point's.
    virtual void forgetParameter(const std::string& name) {
        map.removePointParameter(map.selected, name);
    }
    virtual void middleReleased() {}
    // Whether a parameter slider may arrange an axis: any may.
    virtual bool arrangesBy(const std::string& /*name*/) const { return true; }
    // A right release that removes a point selects the last one left when at
    // least this many are left.
    int removalSelectsFrom = 2;

    // The "Glide" folder (addGlideFolder) at the end of the main panel, on a
    // page whose outputs glide; the page lists it among its own items.
    ofxDatGuiFolder* addGlideItems() {
        glideOffered = true;
        ofxDatGuiFolder* folder = addGlideFolder(*panel);
        setGlideTime(glide.time());
        setGlideCurve(glide.curve());
        return folder;
    }
    // Page data's glide settings, read already (readGlideSettings).
    void applyGlideSettings(const GlideSettings& settings) {
        setGlideTime(settings.timeMs);
        setGlideCurve(settings.curve);
    }
    // The glide settings into the page's saved data (writeGlideSettings).
    void saveGlideSettings(ofJson& json) const { writeGlideSettings(getGlideSettings(), json); }

    // A toggle of the page's own that a MIDI mapping switched (on at 0.75
    // and above; the toggle shows it already, without its event).
    virtual void mappedToggle(const std::string& /*name*/, bool /*on*/) {}
    // Parameter learning added the slider of a new parameter, at the end of
    // the main panel.
    virtual void parameterSliderAdded(const std::string& /*key*/, const std::string& /*label*/) {}

    // The main panel's and the sort panel's handlers: the common items
    // first (takeCommonButton, takeCommonToggle, takeCommonSlider), then the
    // page's own.
    virtual void onButtonEvent(ofxDatGuiButtonEvent e) { takeCommonButton(e); }
    virtual void onToggleEvent(ofxDatGuiToggleEvent e) { takeCommonToggle(e); }
    virtual void onSliderEvent(ofxDatGuiSliderEvent /*e*/) {}
    // Binds the three handlers on the main panel and onButtonEvent on the
    // sort panel (its "close").
    void bindPanelHandlers() {
        panel->onButtonEvent([this](ofxDatGuiButtonEvent e) { onButtonEvent(e); });
        panel->onToggleEvent([this](ofxDatGuiToggleEvent e) { onToggleEvent(e); });
        panel->onSliderEvent([this](ofxDatGuiSliderEvent e) {
            if (!takeMappingSlider(e)) onSliderEvent(e);
        });
        sortPanel->onButtonEvent([this](ofxDatGuiButtonEvent e) { onButtonEvent(e); });
    }
    // After the page's own items: the parameter items (addParameterItems),
    // the handlers bound, and the panel finished with the page's items and
    // the parameter items bordered.
    void finishParameterPanel(std::vector<ofxDatGuiComponent*> ownItems) {
        for (ofxDatGuiComponent* item : addParameterItems())
            ownItems.push_back(item);
        bindPanelHandlers();
        finishPanel(ownItems);
        panel->update();
    }

    // The learn toggles and "active" as the map pages take them; false for
    // any other toggle. Ticking "controlLearn" or "parameterLearn" unticks
    // the other (no event) and ends its mode. "active" during control learn
    // selects "toggle/active" to be learnt and unticks again; otherwise it
    // ends parameter learn. Either way the map takes the ticked state.
    bool takeLearnToggle(const ofxDatGuiToggleEvent& e) {
        const std::string& name = e.target->getName();
        const bool v = e.checked;
        // Unticks the other learn toggle (no event) when it is ticked.
        auto untick = [this](const char* toggleName, bool& mode) {
            ofxDatGuiToggle* t = panel->getToggle(toggleName);
            if (!t || !t->getChecked()) return;
            t->setChecked(false, false);
            mode = false;
        };
        if (name == "controlLearn") {
            controlLearn = v;
            untick("parameterLearn", parameterLearn);
        } else if (name == "parameterLearn") {
            parameterLearn = v;
            untick("controlLearn", controlLearn);
        } else if (name == "active") {
            if (controlLearn) {
                selectedControl = formatControlKey(ControlKey::toggle("active"));
                e.target->setChecked(false, false);
            } else {
                if (ofxDatGuiToggle* t = panel->getToggle("parameterLearn"))
                    t->setChecked(false, false);
                parameterLearn = false;
            }
            map.active = v;
        } else {
            return false;
        }
        return true;
    }

    // The parameter items after the page's own: the learn box "add"
    // labelled "Add", the toggle "parameterLearn" labelled "Learn
    // parameters" and the button "randomParameters" labelled "Random
    // values", in that order. The box's text goes to takeLearnText, the sort
    // panel's dropdowns to onSortDropdown.
    std::vector<ofxDatGuiComponent*> addParameterItems() {
        ofxDatGuiTextInput* add = panel->addTextInput("Add", "");
        add->setName("add");
        ofxDatGuiToggle* learn = panel->addToggle("Learn parameters", false);
        learn->setName("parameterLearn");
        ofxDatGuiButton* random = panel->addButton("Random values");
        random->setName("randomParameters");
        panel->onTextInputEvent([this](ofxDatGuiTextInputEvent e) { takeLearnText(e); });
        sortPanel->onDropdownEvent([this](ofxDatGuiDropdownEvent e) { onSortDropdown(e); });
        return {add, learn, random};
    }

    // Text typed into the learn box: a MIDI source (typedMidiSource) is
    // learnt for what parameter learn would take, as if it had been moved;
    // the box is emptied either way.
    void takeLearnText(const ofxDatGuiTextInputEvent& e) {
        const bool learning = parameterLearn;
        parameterLearn = true;
        int channel = 0;
        int control = 0;
        if (typedMidiSource(e.text, channel, control)) midiInput("text_input", channel, control, 0);
        e.target->setText("");
        parameterLearn = learning;
    }

    // The axis pick of the sort panel's dropdowns "sort-x" and "sort-y":
    //
    //   state     pickAxisX / pickAxisY   entered by
    //   disarmed  both false              choosing a feature, ending a pick
    //   armed     one or both true        choosing selectCcOption
    //
    // Choosing selectCcOption flips the pick of that dropdown's axis. An
    // armed pick ends at the next left release over the main panel
    // (releaseAxisPick): on a parameter slider the axis is arranged by that
    // parameter, anywhere else on the panel the pick is only disarmed. The
    // release that chose the option lies over the sort panel and ends
    // nothing, and neither does a release on the map or on the sort panel
    // (opening a dropdown again), so the pick waits until the user goes to
    // the sliders.

    // For an event of "sort-x" or "sort-y": selectCcOption flips that axis's
    // pick and gives true; any other option disarms both picks and gives
    // false (the page then places the axes by the feature).
    bool takeAxisOption(const ofxDatGuiDropdownEvent& e) {
        const bool xAxis = e.target && e.target->getName() == "sort-x";
        if (e.option == selectCcOption) {
            bool& pick = xAxis ? pickAxisX : pickAxisY;
            pick = !pick;
            return true;
        }
        pickAxisX = false;
        pickAxisY = false;
        return false;
    }

    // The sort panel's dropdown event. A feature chosen on "sort-x" or
    // "sort-y" labels that dropdown "x:" or "y:" followed by it and places
    // the points by the two axes' features; selectCcOption only arms the
    // axis's pick (takeAxisOption).
    void onSortDropdown(const ofxDatGuiDropdownEvent& e) {
        const std::string& name = e.target->getName();
        const bool xAxis = name == "sort-x";
        if (!xAxis && name != "sort-y") return;
        if (takeAxisOption(e)) return;
        (xAxis ? map.xFeature : map.yFeature) = e.option;
        e.target->setLabel((xAxis ? "x:" : "y:") + e.option);
        map.setAxes(map.xFeature, map.yFeature);
    }

    // Whether the map makes points of its own (generate(n)); such a page
    // offers addGenerateItems.
    static constexpr bool generatesPoints = requires(T & m) { m.generate(1); };

    // The "Arrange" folder's items of a map that makes points of its own:
    // the toggle "randomize" labelled "Randomize" (the points drift while it
    // is ticked) and the button "generate" labelled "Generate" (one point
    // more), taken by the common handlers.
    void addGenerateItems() requires generatesPoints {
        arrangeFolder->addToggle("Randomize", false)->setName("randomize");
        arrangeFolder->addButton("Generate")->setName("generate");
    }

    // The main panel's common buttons: "analyze" starts the page's analysis
    // (startAnalysis), "clearMIDI" forgets every mapping, "closeSortGui"
    // hides the sort panel and unticks "Select features", "randomParameters"
    // gives the parameters of the point picked with the mouse new values
    // (randomizeParameterSliders), and on a map that makes points "generate"
    // makes one. False for any other button.
    bool takeCommonButton(const ofxDatGuiButtonEvent& e) {
        const std::string& name = e.target->getName();
        if (name == "analyze") {
            startAnalysis();
        } else if (generatesPoints && name == "generate") {
            if constexpr (generatesPoints) map.generate(1);
        } else if (name == "clearMIDI") {
            clearMidiMappings();
        } else if (name == "closeSortGui") {
            showSortGui = false;
            if (ofxDatGuiToggle* t = panel->getToggle("showSortGui")) t->setChecked(false, false);
        } else if (name == "randomParameters") {
            if (selectedPoint >= 0 && selectedPoint < int(map.points.size()))
                randomizeParameterSliders(map.points[std::size_t(selectedPoint)].parameters);
        } else {
            return false;
        }
        return true;
    }

    // The main panel's common toggles: the learn toggles and "active"
    // (takeLearnToggle), "Mouse Control", "Select features", "Linear curve"
    // (during control learn picked to be learnt and unticked again), and on
    // a map that makes points "randomize" (drift at speed 1 or 0). False for
    // any other toggle.
    bool takeCommonToggle(const ofxDatGuiToggleEvent& e) {
        if (takeLearnToggle(e) || takeMappingToggle(e)) return true;
        const std::string& name = e.target->getName();
        if (name == "glideLinear") {
            if (controlLearn) {
                selectedControl = formatControlKey(ControlKey::toggle(name));
                e.target->setChecked(!e.checked, false);
            } else {
                setGlideCurve(e.checked ? GlideCurve::linear : GlideCurve::exponential);
            }
        } else if (name == "Mouse Control") {
            mouseControl = e.checked;
        } else if (generatesPoints && name == "randomize") {
            map.driftSpeed = e.checked ? 1.0f : 0.0f;
        } else if (name == "showSortGui") {
            showSortGui = e.checked;
        } else {
            return false;
        }
        return true;
    }

    // The main panel's common sliders: "Glide time" (picked to be learnt
    // during control learn, and taken either way). False for any other,
    // a parameter of the same name among them.
    bool takeCommonSlider(const ofxDatGuiSliderEvent& e) {
        const std::string& name = e.target->getName();
        if (name != "glideTime" || panel->getParameterSlider(name) == e.target) return false;
        if (controlLearn) selectedControl = formatControlKey(ControlKey::slider(name));
        setGlideTime(e.value);
        return true;
    }

    // What "Analyze" does on this page.
    virtual void startAnalysis() {}

    // Whether a MIDI value 0..1 on the slider of that name stands for its
    // whole range (a period in ms) rather than for itself; the value it
    // reports back to MIDI is then its share of the range.
    virtual bool midiSpansRange(const std::string& /*slider*/) const { return false; }

    // The layout analysis under the runner's name ("nni", "rgb", "trg"),
    // for setup.
    void setupMapAnalysis(const std::string& runnerName) {
        configure(analysis, mapAnalysisSetup(runnerName));
    }
    // A finished layout analysis, loaded as page data; for update, before
    // the template's.
    void loadFinishedAnalysis() {
        if (std::optional<ofJson> result = analysis.takeFinishedResult()) {
            loadJson(*result);
            noteEdited();
        }
    }

    // Takes every axis dropdown ("sort-x", "sort-y") and close button out of
    // the sort panel, freed at its next update: a page loaded again and again
    // must neither show more of them nor hold the old ones.
    void removeSortItems() {
        while (true) {
            ofxDatGuiComponent* item = sortPanel->getDropdown("sort-x");
            if (!item) item = sortPanel->getDropdown("sort-y");
            if (!item) item = sortPanel->getButton("closeSortGui");
            if (!item || !sortPanel->removeItem(item)) break;
        }
        sortPanel->update();
    }

    // Adds the axis dropdowns "sort-x" and "sort-y" and the close button to
    // the sort panel. The dropdowns offer the map's features that offered
    // takes, in their order, then selectCcOption when withSelectCc; they are
    // labelled "x:" and "y:" followed by the map's axes.
    void buildSortItems(const std::function<bool(const std::string&)>& offered, bool withSelectCc) {
        std::vector<std::string> options;
        for (const std::string& feature : map.featureNames)
            if (offered(feature)) options.push_back(feature);
        if (withSelectCc) options.push_back(selectCcOption);
        ofxDatGuiDropdown* x = sortPanel->addDropdown("x", options);
        x->setName("sort-x");
        ofxDatGuiDropdown* y = sortPanel->addDropdown("y", options);
        y->setName("sort-y");
        sortPanel->addButton("Close")->setName("closeSortGui");
        sortPanel->setTheme(theme);
        auto [xFeature, yFeature] = map.getAxes();
        x->setLabel("x:" + xFeature);
        y->setLabel("y:" + yFeature);
        sortPanel->update();
    }

    // A left or middle press at p (unit square): the nearest point within
    // selectDistance becomes the selected one and the one the mouse holds;
    // farther off the mouse holds none, and on an empty map nothing is
    // selected. True when the point picked was not the selected one before,
    // for the page to show it.
    bool pickNearest(glm::vec2 p) {
        if (map.points.empty()) {
            selectedPoint = -1;
            map.deselect();
            return false;
        }
        auto [index, distance] = map.nearest(p, false);
        if (!(distance < selectDistance)) {
            selectedPoint = -1;
            return false;
        }
        const int picked = int(index);
        const int previous = map.selected;
        selectedPoint = picked;
        map.select(picked);
        return picked != previous;
    }

    // A right release at (x, y) off the map: the panel laid out and its
    // slider bounds refreshed; the parameter slider under (x, y), if any,
    // goes, after forget took its parameter out of the map.
    void removeParameterAt(int x, int y, const std::function<void(const std::string&)>& forget) {
        panel->update();
        panel->refreshRects();
        const std::string name = panel->hitTest(x, y);
        if (name.empty()) return;
        forget(name);
        panel->removeSlider(name);
        panel->setPosition(panel->getX(), panel->getY());
        panel->update();
    }

    // A right release on the map at p: the nearest point goes, however far
    // from p it is. When at least selectFrom points
    // are left the last one is selected and its index returned (for the page
    // to show it); otherwise nothing is selected and the result is -1.
    int removeNearestPoint(glm::vec2 p, int selectFrom) {
        if (map.points.empty()) return -1;
        const int index = int(map.nearest(p, false).first);
        map.removePoint(index);
        const int left = int(map.points.size());
        if (left < selectFrom) return -1;
        // Selected without its label: the removal hid it.
        map.select(left - 1, false);
        return map.selected;
    }

    // The "active" state that page data gave: the map's and its toggle's,
    // without the toggle's event.
    void showActive(bool on) {
        map.active = on;
        if (ofxDatGuiToggle* t = panel->getToggle("active")) t->setChecked(on, false);
    }

    // "Random": each of the parameters gets a new value in 0..1 through its
    // slider, whose event stores and sends it as a move of the user's would.
    // The parameters come as a copy, since each event writes into the point
    // they belong to.
    void randomizeParameterSliders(const std::map<std::string, float> parameters) {
        for (const auto& entry : parameters)
            if (ofxDatGuiSlider* slider = panel->getParameterSlider(entry.first))
                slider->setValue(std::fabs(ofRandom(-1.0f, 1.0f)), true);
    }

    // A left release at (x, y). While a pick is armed and (x, y) lies over
    // the main panel (overPanel): the panel is laid out, its slider bounds
    // refreshed and hit-tested; a parameter slider hit that takes (any
    // without takes) labels the picked axis's dropdown "x:" or "y:"
    // followed by its name and arranges that axis by it (x when both are
    // armed). Both picks end either way. True when the release ended a pick.
    bool releaseAxisPick(int x, int y,
                         const std::function<bool(const std::string&)>& takes = nullptr) {
        if (!(pickAxisX || pickAxisY) || !overPanel(x, y)) return false;
        panel->update();
        panel->refreshRects();
        const std::string name = panel->hitTest(x, y);
        if (!name.empty() && (!takes || takes(name))) {
            const bool xAxis = pickAxisX;
            if (ofxDatGuiDropdown* d = sortPanel->getDropdown(xAxis ? "sort-x" : "sort-y"))
                d->setLabel((xAxis ? "x:" : "y:") + name);
            map.arrangeByParameter(xAxis ? 0 : 1, name);
        }
        pickAxisX = false;
        pickAxisY = false;
        return true;
    }

    // Whether (x, y) lies on the main panel: inside its bounds and not
    // under the sort panel while that is shown over the map.
    bool overPanel(int x, int y) const {
        auto inside = [x, y](const PagePanel& p) {
            return ofRectangle(float(p.getX()), float(p.getY()), float(p.getWidth()),
                               float(p.getHeight()))
                .inside(float(x), float(y));
        };
        if (sortPanel && showSortGui && sortPanel->getVisible() && inside(*sortPanel)) return false;
        return inside(*panel);
    }

    // Where the "x" and "y" sliders stand, y not inverted (0 at the top):
    // where a map page's cursor starts, so that a controller sending one
    // coordinate at a time moves it from where the sliders show it.
    glm::vec2 controlSliders() const {
        auto at = [this](const char* name) {
            const ofxDatGuiSlider* slider = panel ? panel->getSlider(name) : nullptr;
            return slider ? float(slider->getValue()) : 0.5f;
        };
        return {at("x"), at("y")};
    }

    // The set-up every map page shares, after its map's own: the panel
    // column's width, the square, the queue bound, the common panels and a
    // copy of the font.
    void setupMapPage(const std::string& name, int width, ofTrueTypeFont pageFont, int bound) {
        panelWidth = width;
        square = fitSquare(ofGetWidth() - panelWidth, ofGetHeight());
        queueBound = bound;
        setupGui(name);
        font = std::move(pageFont);
    }

    // Finishes the main panel once the page added its own items
    // (finishMainPanel), scrolling down to the window's bottom; "active",
    // both folders and the
    // page's own items get a border in borderColor of width 0.
    void finishPanel(const std::vector<ofxDatGuiComponent*>& ownItems) {
        finishMainPanel(theme);
        panel->setScrollLimit(ofGetHeight());
        std::vector<ofxDatGuiComponent*> bordered = {panel->getToggle("active"), controlFolder,
                                                     arrangeFolder};
        bordered.insert(bordered.end(), ownItems.begin(), ownItems.end());
        for (ofxDatGuiComponent* item : bordered)
            if (item) item->setBorder(borderColor, 0);
    }

    T map;
    // The outputs' glide; glideOffered on a page with the "Glide" folder.
    Glide glide;
    bool glideOffered = false;
    ofxDatGuiFolder* controlFolder = nullptr;
    ofxDatGuiFolder* arrangeFolder = nullptr;
    ofxDatGuiFolder* settingsFolder = nullptr;
    bool mouseControl = true;
    bool sharedParameters = false;
    bool showSortGui = false;
    bool pickAxisX = false;
    bool pickAxisY = false;
    int selectedPoint = -1;
    float selectDistance = 0.1f;
    std::string selectCcOption = "select cc";
    // One page theme for both panels and every slider the page adds.
    std::shared_ptr<const PageTheme> theme;
    // The analysis program "Analyze" runs; the page configures it in setup.
    PythonML analysis;

  private:
    // An output into the queues the page sends through.
    void queueOutput(const std::vector<ValueMessage>& out) {
        if (sendsStrings) setStringOutputs(outputStrings(out));
        if (sendsMultiValues) pushValues(out, multiValueQueue);
        if (sendsValues) pushValues(out, valueQueue);
    }
    // What the glide moved this frame; kept to spare an allocation a frame.
    std::vector<ValueMessage> glided;

    // Where the mouse moves the map's control: its cursor, or its first
    // control (a map with neither: as a control address moves it).
    void moveControlTo(glm::vec2 p) {
        if constexpr (requires(T & m) { m.setCursor(p); })
            map.setCursor(p);
        else if constexpr (requires(T & m) { m.setControl(p, 0); })
            map.setControl(p, 0);
        else
            setControlPosition(p);
    }
    glm::vec2 controlPosition() const;
    void setControlPosition(glm::vec2 position);

  public:
    // The "x" and "y" sliders stand for the control's position, wherever it
    // was moved from (the map, a control address, a generator).
    std::optional<float> mappedControlValue(const ControlKey& control) const override {
        if (control.kind == ControlKey::Kind::slider &&
            (control.name == "x" || control.name == "y")) {
            const glm::vec2 c = controlPosition();
            return control.name == "x" ? c.x : c.y;
        }
        // On the MIDI scale: 0..1 over the slider's range.
        if (control.kind == ControlKey::Kind::slider && control.name == "glideTime")
            return float(glide.time() / Glide::kMaxTimeMs);
        if (control.kind == ControlKey::Kind::slider && midiSpansRange(control.name))
            if (const ofxDatGuiSlider* slider = panel ? panel->getSlider(control.name) : nullptr)
                return float(slider->getScale());
        return Page::mappedControlValue(control);
    }
};

template <class T>
void MapPage<T>::applyMidiMapping(const std::string& /*port*/, int channel, int control,
                                  float value) {
    // NaN fails the comparisons and is refused with the rest.
    if (channel < 0 || channel > 127 || control < 0 || control > 127 ||
        !(value >= 0.0f && value <= 1.0f))
        return;
    forMappedControls(sourceKey(channel, control), [&](const ControlKey& key) {
        const std::string& name = key.name;
        if (key.kind == ControlKey::Kind::toggle) {
            const bool on = value >= 0.75f;
            if (ofxDatGuiToggle* toggle = panel->getToggle(name)) toggle->setChecked(on, false);
            if (name == "active")
                map.active = on;
            else if (name == "glideLinear")
                setGlideCurve(on ? GlideCurve::linear : GlideCurve::exponential);
            else
                mappedToggle(name, on);
        } else if (key.kind == ControlKey::Kind::slider) {
            // The glide time's range is in ms: the MIDI value spans it.
            if (name == "glideTime") {
                setGlideTime(double(value) * Glide::kMaxTimeMs);
                return;
            }
            // Not scaled to the slider's range unless the page says so: the
            // value is set as it is.
            if (ofxDatGuiSlider* slider = panel->getSlider(name)) {
                if (midiSpansRange(name))
                    slider->setValue(
                        slider->getMin() + double(value) * (slider->getMax() - slider->getMin()),
                        true);
                else
                    slider->setValue(value, true);
            }
        }
    });
}

template <class T>
void MapPage<T>::learnParameter(const std::string& /*port*/, int channel, int control,
                                float value) {
    const int point = map.selected;
    if (!parameterLearn || point < 0 || point >= int(map.points.size())) return;
    const std::string key = sourceKey(channel, control);
    const std::map<std::string, float> table =
        sharedParameters ? map.parameterTable : map.points[point].getParameters();
    auto known = table.find(key);
    if (known != table.end()) {
        if (known->second == value) return;
        if (sharedParameters) map.setParameter(key, value);
        map.setPointParameter(point, key, value);
        if (ofxDatGuiSlider* slider = panel->getParameterSlider(key))
            slider->setValue(value, false);
        pushValue({key, value}, valueQueue);
        return;
    }
    // A new parameter is not queued: it has no change to report yet.
    if (sharedParameters)
        map.addParameter(key, value);
    else
        map.setPointParameterIfAbsent(point, key, value);
    const std::string label = sourceLabel(SourceKey::of(channel, control));
    addParameterSlider(*panel, key, label, value, theme, panelWidth);
    parameterSliderAdded(key, label);
    noteEdited();
}

template <class T>
void MapPage<T>::setControl(const std::string& text, float value) {
    const std::optional<ControlAddress> address = parseControlAddress(text);
    if (!address) return;
    if (address->kind == ControlAddress::Kind::active) {
        const bool on = value == 1.0f;
        if (ofxDatGuiToggle* toggle = panel->getToggle("active")) toggle->setChecked(on, false);
        map.active = on;
        return;
    }
    // Not a number has no place on the map: it would stick to no edge.
    if (std::isnan(value)) return;
    if (address->kind == ControlAddress::Kind::glide) {
        if (!glideOffered) return;
        if (address->name == "time") setGlideTime(value);
        if (address->name == "curve")
            setGlideCurve(value == 1.0f ? GlideCurve::linear : GlideCurve::exponential);
        return;
    }
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (address->kind == ControlAddress::Kind::control) {
        // Another axis leaves the position as it is, but still sets it.
        glm::vec2 c = controlPosition();
        if (address->name == "x") c.x = v;
        if (address->name == "y") c.y = v;
        setControlPosition(c);
    } else if (address->kind == ControlAddress::Kind::point) {
        const int n = address->point;
        if (n >= int(map.points.size())) return;
        glm::vec2 p = map.points[n].getPosition();
        if (address->name == "x") p.x = v;
        if (address->name == "y") p.y = v;
        map.setPosition(n, p);
    }
}

template <class T>
void MapPage<T>::listControls(std::vector<ControlState>& out) const {
    out.push_back({ControlAddress::active(), map.active ? 1.0f : 0.0f, 0, 1, false,
                   "on at 1, off at any other value"});
    const glm::vec2 c = controlPosition();
    out.push_back({ControlAddress::control("x"), c.x, 0, 1, false, "the cursor's x"});
    out.push_back({ControlAddress::control("y"), c.y, 0, 1, false, "the cursor's y, 0 at the top"});
    if (glideOffered) {
        out.push_back({ControlAddress::glide("time"), float(glide.time()), 0,
                       float(Glide::kMaxTimeMs), false,
                       "the outputs' glide time in ms, 0 for none"});
        out.push_back({ControlAddress::glide("curve"),
                       glide.curve() == GlideCurve::linear ? 1.0f : 0.0f, 0, 1, false,
                       "the glide's curve: linear at 1, exponential at any other value"});
    }
    const int points = std::min(int(map.points.size()), kListedPointLimit);
    for (int n = 0; n < points; ++n) {
        const glm::vec2 p = map.points[n].getPosition();
        out.push_back({ControlAddress::pointAxis(n, "x"), p.x, 0, 1, false, "a point's x"});
        out.push_back({ControlAddress::pointAxis(n, "y"), p.y, 0, 1, false, "a point's y"});
    }
}

template <class T>
glm::vec2 MapPage<T>::controlPosition() const {
    if constexpr (requires(const T& m) { m.getCursors(); }) {
        auto cursors = map.getCursors();
        return cursors.empty() ? glm::vec2(0) : glm::vec2(cursors.front());
    } else {
        auto controls = map.getControls();
        return controls.empty() ? glm::vec2(0) : glm::vec2(controls.front());
    }
}

template <class T>
void MapPage<T>::setControlPosition(glm::vec2 position) {
    if constexpr (requires(T & m) { m.setControlCursor(position, false); })
        map.setControlCursor(position, false);
    else
        map.setControl(position, 0);
}
