#pragma once
// The page of the "concatenate" module: a corpus of sound units laid out by
// the analysis program, searched around a cursor within a radius. The units
// under the search circle, nearest first and at most "max units" of them,
// leave as one multi-value list of their places in the single exported file
// ("<address>/single-file-position") and as one string per unit,
// "<rank>;<name>;<position>", under the page's address ("/cbcs").
//
// Two runs of the analysis program: "Analyze" (mode 0) replaces the corpus;
// "Export single file" (mode 2) asks for the single file and turns its
// offsets into every unit's "single-file-position". Neither starts while
// either is pending. The single file goes to the folder chosen with the
// settings' "export folder" button (a folder chooser), else to
// PythonML::exportFolder() (beside the open set), else to the analysis
// program's own export folder; the choice lasts while the page does. "Export file list" writes the
// distinct file names to a
// ".cbcs" file chosen in the save dialog.
//
// The "Trigger" folder sets when the selection leaves (UnitTrigger.h): the
// dropdown "Trigger mode", the sliders "Period (ms)", "Chance (%)" and "No
// repeat" and the toggle "Farthest first". The sliders and the toggle are
// MIDI-learnable (a MIDI value spans a slider's range); every setting has a
// control address "trigger/..." (see setControl).
//
// Page data (see CBCSPageData.h) is what saveJson writes and loadJson reads;
// the corpus result of the analysis program has the same form.
//
// Main thread only, with the window's GL context current.

#include <string>
#include <vector>

#include "CBCS.h"
#include "CBCSPageData.h"
#include "MapPage.h"
#include "PythonML.h"

class CBCSPage : public MapPage<CBCS> {
  public:
    CBCSPage();

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // Collects a finished run, then sendOutputs.
    void update() override;

    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button, bool doubleClick) override;
    // A right release in the square removes the units under the search circle.
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(int dy) override;

    // Replaces the corpus, MIDI mappings, radius, "active", "max units",
    // the address and the trigger settings with the data (those absent: a
    // fresh page's).
    // Data holding "error" is ignored (true, nothing changes). Malformed data
    // is refused whole: false, and the page stays as it was.
    bool loadJson(const ofJson& json) override;
    // The units straight from the table at "/points" where there is one.
    bool loadJsonWithTables(ofJson& json, ofJsonTables& tables) override;
    ofJson saveJson() override;
    // The units written straight into the text (unitsText), the rest dumped.
    std::string saveText() override;
    // Moved by every path that may change what saveJson gives: a load or a
    // restore, a result taken, units removed by the mouse, any item of the
    // panels but the cursor's sliders, a value from MIDI or a control input.
    std::optional<uint64_t> dataRevision() const override { return dataRevisionCount(); }
    // "radius" (0 < value <= 1) sets the radius; "trigger/mode" (the mode's
    // index in kTriggerModes, rounded), "trigger/period" (ms),
    // "trigger/chance" (percent), "trigger/no-repeat" (a count, cut) and
    // "trigger/farthest-first" (on exactly at 1) set the trigger, kept to
    // the ranges; then the map page's addresses ("active", "control/x",
    // "point/N/y", ...). Not a number changes nothing.
    void setControl(const std::string& address, float value) override;
    // The map page's mappings; a mapped "farthestFirst" toggle sets the
    // order too.
    void applyMidiMapping(const std::string& port, int channel, int control, float value) override;
    // The map page's addresses, then "radius", then the trigger's.
    void listControls(std::vector<ControlState>& out) const override;
    // The trigger settings on the map and on the panel's items (no events).
    void setTrigger(const TriggerSettings& settings);

    // An analysis result: ignored when it holds "error"; a malformed one
    // (or null, from a result file that could not be read) is refused and
    // false, the corpus kept. Otherwise its units replace the corpus and the
    // sort panel offers its features. (Update collects a run's result the
    // same way, except that one holding "error" empties the corpus.)
    bool readAnalysis(const ofJson& json);
    // The export's result on the units' "single-file-position".
    void applyExport(const ofJson& json);
    // The distinct unit names: the export's request and a file list's content.
    ofJson fileListJson() const;
    // The save dialog, then the file list written there as a ".cbcs" file.
    void exportFileList();
    // The map's update, its changed output queued while active, the panels
    // shown while the page is.
    void sendOutputs();

    const CBCS& getMap() const { return map; }
    float getRadius() const { return radius; }

  protected:
    std::string emptyHint() const override { return "Analyze to lay out the corpus"; }
    void setupAnalysis();
    void addGui();
    void rebuildSortPanel();
    void setRadius(float value);
    // Starts the export run when neither run is pending and there are units.
    void exportSingleFile();
    // The folder chooser, its answer the export folder from then on.
    void chooseExportFolder();
    // Where the next export goes: "" for the analysis program's own folder.
    std::string exportTarget() const;

    // Launches the analysis unless it or the exporter runs already.
    void startAnalysis() override;
    void onButtonEvent(ofxDatGuiButtonEvent e) override;
    void onToggleEvent(ofxDatGuiToggleEvent e) override;
    void onSliderEvent(ofxDatGuiSliderEvent e) override;
    void onDropdownEvent(ofxDatGuiDropdownEvent e);
    void onTextInputEvent(ofxDatGuiTextInputEvent e);
    // The trigger's sliders span their ranges under MIDI.
    bool midiSpansRange(const std::string& slider) const override;
    // The "Trigger" folder's items.
    ofxDatGuiFolder* addTriggerFolder();
    // The folder's items showing the map's trigger settings.
    void showTrigger();
    ofxDatGuiFolder* triggerFolder = nullptr;

    // The corpus analysis is the map page's analysis; the export runs apart.
    PythonML exporter;
    float radius = 0.1f;
    std::string exportFolder;  // chosen on the page; "" until then

  private:
    std::vector<ValueMessage> positionValues_;  // reused by sendOutputs
    uint64_t sentSends_ = 0;                    // the map's getSends at the last send
    // Page data read whole (its units from tables when given), then taken.
    bool takePageData(const ofJson& json, ofJsonTables* tables);
    // The page data, with the marker of piece 0 in place of the units when
    // unitsMarked (saveText puts their text there).
    ofJson pageJson(bool unitsMarked);
};
