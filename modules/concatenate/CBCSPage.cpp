/*
 * Ties a CBCS map to a page: setup builds the map, then the GUI panels whose items the event
 * handlers find again by name. Each update takes a finished analysis run (replacing the corpus and
 * the sort panel), then a finished export run, then updates the map and sends its output when due.
 * Sliders, the trigger folder, control addresses and MIDI all reach the map through setRadius,
 * setMaxUnits and setTrigger. setTrigger shows back what the map kept. The page's radius is the
 * slider's value, and the map's radius is half of it. Pages are saved by pageJson and loaded by
 * takePageData.
 */
#include "CBCSPage.h"

#include <algorithm>
#include <cmath>

#include "ToolSetup.h"
#include "ofJsonText.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofUtils.h"

namespace {

// The name of the output entries that carry a unit's place in the concatenated file; sendOutputs
// sends these as values and every other entry as a string.
constexpr const char* singleFilePosition = "single-file-position";

// The trigger folder's items, by name.
constexpr const char* modeItem = "triggerMode";
constexpr const char* periodItem = "period";
constexpr const char* chanceItem = "chance";
constexpr const char* noRepeatItem = "noRepeat";
constexpr const char* farthestItem = "farthestFirst";

// The dropdown's label names the mode now in force; showTrigger sets it again whenever the
// settings change.
std::string modeLabel(TriggerMode mode) {
    return std::string("Trigger mode: ") + triggerModeName(mode);
}

}  // namespace

// Flags for the page base: this page sends multi-values and strings but no single values, and
// starts at the default address.
CBCSPage::CBCSPage() {
    sendsValues = false;
    sendsMultiValues = true;
    sendsStrings = true;
    address = kCbcsDefaultAddress;
    mouseControl = true;
    sharedParameters = false;
}

void CBCSPage::setup(const std::string& name, int mapWidth, int mapHeight, int width,
                     ofTrueTypeFont pageFont, int bound) {
    // The map is set up before setupMapPage and before the cursor is placed. Its radius is half
    // the page's, so 0.1 here gives the map a 0.05 circle.
    map.setup(mapWidth, mapHeight);
    map.setMaxUnits(kCbcsDefaultMaxUnits);
    radius = 0.1f;
    map.setRadius(radius / 2);
    map.highlight = true;
    map.active = false;
    map.driftSpeed = 0;
    setupMapPage(name, width, std::move(pageFont), bound);
    // Read after setupMapPage, so the cursor starts at whatever controlSliders() gives once the
    // page exists.
    map.setCursor(controlSliders());
    // Must come before addGui, which reads the analysis's "--unit_length" for the slider's
    // starting value.
    setupAnalysis();
    addGui();
}

void CBCSPage::setupAnalysis() {
    configure(analysis, concatenateAnalysisSetup());
    // The exporter starts with the same unit length as the analysis; update copies it again after
    // each analysis run.
    configure(exporter, concatenateExportSetup(analysis.getArg("--unit_length")));
}

void CBCSPage::addGui() {
    // Named after the analysis argument, so onSliderEvent can pass its value straight to setArg.
    arrangeFolder->addToggle("Analyze complete files", true)->setName("complete");
    arrangeFolder->addSlider("Unit length", 100, 1000, analysis.getArg("--unit_length"))
        ->setName("--unit_length");
    arrangeFolder->addButton("Normalize");

    settingsFolder = panel->addFolder("Settings", ofColor(255));
    settingsFolder->setName("settings");
    controlFolder->addSlider("Radius", 0, 1, radius)->setName("radius");
    ofxDatGuiSlider* units = settingsFolder->addSlider("Max units", kCbcsMinMaxUnits,
                                                       kCbcsMaxMaxUnits, kCbcsDefaultMaxUnits);
    units->setName("units");
    units->setPrecision(0);
    settingsFolder->addTextInput("Address", address)->setName("address");
    settingsFolder->addButton("Export folder")->setName("Export_folder");
    settingsFolder->addBreak()->setName("break");
    settingsFolder->collapse();
    triggerFolder = addTriggerFolder();

    ofxDatGuiButton* exportFile = panel->addButton("Export single file");
    exportFile->setName("Export_file");
    ofxDatGuiButton* exportList = panel->addButton("Export file list");
    exportList->setName("Export_list");

    // The sort panel's dropdowns go to the same handler as the main panel's, which tells "sort-x"
    // and "sort-y" apart by name.
    bindPanelHandlers();
    panel->onTextInputEvent(this, &CBCSPage::onTextInputEvent);
    panel->onDropdownEvent(this, &CBCSPage::onDropdownEvent);
    sortPanel->onDropdownEvent(this, &CBCSPage::onDropdownEvent);
    finishPanel({settingsFolder, triggerFolder, exportFile, exportList});
    // The theme set the stripes back to its own.
    settingsFolder->setStripeColor(ofColor(255));
    triggerFolder->setStripeColor(ofColor(255));
    panel->update();
}

ofxDatGuiFolder* CBCSPage::addTriggerFolder() {
    // The folder's items start at a default TriggerSettings, the same values a fresh map holds.
    const TriggerSettings fresh;
    ofxDatGuiFolder* folder = panel->addFolder("Trigger", ofColor(255));
    std::vector<std::string> modes;
    for (TriggerMode mode : kTriggerModes)
        modes.push_back(triggerModeName(mode));
    ofxDatGuiDropdown* mode = folder->addDropdown(modeLabel(fresh.mode), modes);
    mode->setName(modeItem);
    mode->select(0);
    ofxDatGuiSlider* period =
        folder->addSlider("Period (ms)", kTriggerMinPeriod, kTriggerMaxPeriod, fresh.periodMs);
    period->setName(periodItem);
    period->setPrecision(0);
    ofxDatGuiSlider* chance = folder->addSlider("Chance (%)", 0, 100, fresh.chance);
    chance->setName(chanceItem);
    chance->setPrecision(0);
    ofxDatGuiSlider* noRepeat =
        folder->addSlider("No repeat", 0, kTriggerMaxNoRepeat, fresh.noRepeat);
    noRepeat->setName(noRepeatItem);
    noRepeat->setPrecision(0);
    folder->addToggle("Farthest first", fresh.farthestFirst)->setName(farthestItem);
    folder->collapse();
    return folder;
}

// The map keeps the settings in range first; showTrigger then shows what was kept, not what was
// asked for. For example, a period beyond the slider's maximum shows the clamped value.
void CBCSPage::setTrigger(const TriggerSettings& settings) {
    map.setTrigger(settings);
    showTrigger();
}

void CBCSPage::showTrigger() {
    const TriggerSettings& t = map.getTrigger();
    // Each item is set only if the panel finds it. Values are set without their events, so showing
    // them does not call back into setTrigger. If no listed mode matches, the dropdown's choice
    // stays as it was.
    if (ofxDatGuiDropdown* mode = panel->getDropdown(modeItem)) {
        mode->setLabel(modeLabel(t.mode));
        for (int i = 0; i < kTriggerModeCount; ++i)
            if (kTriggerModes[i] == t.mode) mode->select(i);
    }
    if (ofxDatGuiSlider* slider = panel->getSlider(periodItem)) slider->setValue(t.periodMs, false);
    if (ofxDatGuiSlider* slider = panel->getSlider(chanceItem)) slider->setValue(t.chance, false);
    if (ofxDatGuiSlider* slider = panel->getSlider(noRepeatItem))
        slider->setValue(t.noRepeat, false);
    if (ofxDatGuiToggle* toggle = panel->getToggle(farthestItem))
        toggle->setChecked(t.farthestFirst, false);
}

// True for the three numeric trigger sliders; onSliderEvent sends these to the trigger settings
// instead of handling them one by one.
bool CBCSPage::midiSpansRange(const std::string& slider) const {
    return slider == periodItem || slider == chanceItem || slider == noRepeatItem;
}

void CBCSPage::update() {
    // Nobody sees the page or its tile: the map searches but does not draw.
    map.drawing = isOnScreen();
    // takeFinishedResult gives a result once per finished run, so each run is taken only once.
    if (std::optional<ofJson> result = analysis.takeFinishedResult()) {
        noteEdited();
        // Checked whole before the corpus goes: a failed run empties it, a
        // result that cannot be read leaves it as it was.
        switch (takeAnalysisResult(map, *result)) {
            case AnalysisTaken::Replaced:
                rebuildSortPanel();
                break;
            case AnalysisTaken::Emptied:
                break;
            case AnalysisTaken::Refused:
                ofLogWarning("CBCSPage")
                    << "the analysis result was refused (malformed or unreadable); "
                       "the corpus is kept as it was";
                break;
        }
        // Copied after every finished run, whatever its outcome, so an export uses the unit length
        // of the last analysis.
        exporter.setArg("--unit_length", analysis.getArg("--unit_length"));
    }
    if (std::optional<ofJson> result = exporter.takeFinishedResult()) {
        applyExport(*result);
        noteEdited();
    }
    // Called last, so the map searches over a corpus the finished run has just replaced.
    sendOutputs();
}

void CBCSPage::sendOutputs() {
    // The map's update runs first, because the output and the send count checked below are the
    // ones it produces.
    map.update();
    // In "move" a selection leaves when it changed; in the other modes each
    // time the map sent it, the same one again too.
    const bool due = map.getTrigger().mode == TriggerMode::move
                         ? !sameOutput(map.output, lastOutput)
                         : map.getSends() != sentSends_;
    // Updated even while inactive, so sends that happen while inactive are never sent later as a
    // backlog. Example: the count goes from 3 to 4 while inactive, so sentSends_ becomes 4 and
    // nothing is due.
    sentSends_ = map.getSends();
    if (map.active && due) {
        const std::vector<ValueMessage>& out = map.output;
        positionValues_.clear();
        std::vector<std::string> strings;
        // Half the entries, because the map writes two per selected unit: one string and one
        // single-file-position.
        strings.reserve(out.size() / 2);
        const std::string valueName = address + "/" + singleFilePosition;
        for (const ValueMessage& m : out) {
            // For example, an entry "0;kick.wav" with value 1.5 becomes the string
            // "0;kick.wav;1.5", while its single-file-position goes as a value under address plus
            // "/single-file-position".
            if (m.name == singleFilePosition)
                positionValues_.push_back({valueName, m.value});
            else
                strings.push_back(m.name + ";" + ofToString(m.value));
        }
        pushValues(positionValues_, multiValueQueue);
        setStringOutputs(std::move(strings));
        // Kept only when sent, so in "move" a selection that arrives while inactive is sent once
        // the map is active again.
        lastOutput = out;
    }
    panel->setVisible(shown);
    panel->setEnabled(shown);
    panel->update();
    const bool sortShown = showSortGui && shown;
    sortPanel->setVisible(sortShown);
    sortPanel->setEnabled(sortShown);
    sortPanel->update();
}

// Only whether the pointer is over the square is tracked; neither dragging nor pressing does
// anything else.
void CBCSPage::mouseDragged(int x, int y, int /*button*/) {
    // Dragging does not move the cursor.
    mouseInside = square.inside(float(x), float(y));
}

void CBCSPage::mousePressed(int, int, int, bool) {}

void CBCSPage::mouseReleased(int x, int y, int button) {
    if (showSortGui) return;
    mouseInside = square.inside(float(x), float(y));
    // Button 2, released over the square, deletes the selected units. Releases are ignored while
    // the sort panel is shown.
    if (button == 2 && mouseInside) {
        noteDataChanged();
        map.deleteSelected();
    }
}

void CBCSPage::mouseScrolled(int) {}

// Returns false only for a result that did not replace the corpus. A failed run counts as taken
// here.
bool CBCSPage::readAnalysis(const ofJson& json) {
    // A failed run says so under "error": ignored here (update empties the
    // corpus for it).
    if (json.is_object() && json.contains("error")) return true;
    if (takeAnalysisResult(map, json) != AnalysisTaken::Replaced) return false;
    rebuildSortPanel();
    return true;
}

void CBCSPage::rebuildSortPanel() {
    // One pair of axis dropdowns and one close button, whatever was there;
    // every feature is offered, and no parameter picks an axis here.
    removeSortItems();
    // Every feature is accepted by the filter. The false is passed to buildSortItems as given.
    buildSortItems([](const std::string&) { return true; }, false);
}

bool CBCSPage::loadJson(const ofJson& json) {
    return takePageData(json, nullptr);
}

bool CBCSPage::loadJsonWithTables(ofJson& json, ofJsonTables& tables) {
    const bool taken = takePageData(json, &tables);
    // The tables are cleared whether or not the data was taken, so none of them carry over to the
    // next load.
    tables.clear();
    return taken;
}

bool CBCSPage::takePageData(const ofJson& json, ofJsonTables* tables) {
    // Marked before anything is checked, so even a refused or failed load counts as a change.
    noteDataChanged();
    if (json.is_object() && json.contains("error")) return true;
    CbcsPageData data;
    if (!readCbcsPageData(json, CbcsDataKind::PageData, data, tables)) return false;
    // Off screen the units layer is drawn when the page or its tile is next shown.
    map.drawing = isOnScreen();
    takeUnits(map, data);
    rebuildSortPanel();
    loadMidi(json);
    // Kept to the slider's range, as its event would; the value itself is
    // kept rather than rounded to the slider's two decimals, so that a set
    // saves again as it was loaded.
    setRadius(std::clamp(data.radius, 0.0f, 1.0f));
    if (ofxDatGuiSlider* slider = panel->getSlider("radius")) slider->setValue(radius, false);
    if (data.hasActive) showActive(data.active);
    // Unlike the radius, maxUnits is passed on unclamped. Its slider only shows it.
    map.setMaxUnits(data.maxUnits);
    if (ofxDatGuiSlider* slider = panel->getSlider("units")) slider->setValue(data.maxUnits, false);
    setAddress(data.address);
    if (ofxDatGuiTextInput* input = panel->getTextInput("address")) input->setText(address);
    // Last, because setTrigger keeps the saved settings in range and shows them on the trigger
    // folder.
    setTrigger(data.trigger);
    return true;
}

ofJson CBCSPage::saveJson() {
    return pageJson(false);
}

std::string CBCSPage::saveText() {
    // An empty corpus, or a failure to write the units as a separate text piece, falls back to the
    // plain JSON dump.
    if (map.points.empty()) return saveJson().dump();
    if (std::optional<std::string> text =
            ofJsonDumpWithPieces(pageJson(true), {unitsText(map.points, map.featureNames)}))
        return std::move(*text);
    return saveJson().dump();
}

ofJson CBCSPage::pageJson(bool unitsMarked) {
    ofJson json = {{"active", map.active}, {"radius", jsonNumber(radius)}};
    if (!map.featureNames.empty()) json["features"] = map.featureNames;
    auto [xFeature, yFeature] = map.getAxes();
    json["selected"] = ofJson::array({xFeature, yFeature});
    // With unitsMarked, a piece marker stands in the JSON where saveText puts the units' text.
    if (!map.points.empty() && unitsMarked) {
        json["points"] = ofJsonPieceMarker(0);
    } else if (!map.points.empty()) {
        ofJson units = ofJson::array();
        for (const Point& unit : map.points)
            units.push_back(unitJson(unit, map.featureNames));
        json["points"] = std::move(units);
    }
    // Only where they differ from a fresh page's, so that sets at the
    // defaults save as they did before these keys.
    if (map.getMaxUnits() != kCbcsDefaultMaxUnits) json["max units"] = map.getMaxUnits();
    if (address != kCbcsDefaultAddress) json["address"] = address;
    // The trigger settings and the MIDI mappings are written by their own helpers into the same
    // object.
    writeTriggerSettings(map.getTrigger(), json);
    saveMidi(json);
    return json;
}

// A slider value of 1 gives the map a radius of 0.5, which is a circle as wide as the whole
// square.
void CBCSPage::setRadius(float value) {
    radius = value;
    map.setRadius(value / 2);
}

void CBCSPage::setControl(const std::string& address, float value) {
    noteDataChanged();
    const std::optional<ControlAddress> parsed = parseControlAddress(address);
    // Not a number fails the comparison and changes nothing.
    if (parsed && parsed->kind == ControlAddress::Kind::radius && value > 0 && value <= 1) {
        if (ofxDatGuiSlider* slider = panel->getSlider("radius")) slider->setValue(value, false);
        setRadius(value);
    }
    if (parsed && parsed->kind == ControlAddress::Kind::trigger && !std::isnan(value)) {
        TriggerSettings t = map.getTrigger();
        const std::string& setting = parsed->name;
        // Kept to an int's reach before the cut; keptInRange does the rest.
        const float whole = std::clamp(value, -1e6f, 1e6f);
        if (setting == "mode") {
            // Rounded to the nearest index and clamped, so 2.6 picks kTriggerModes[3] and -5 picks
            // the first mode.
            const int index = std::clamp(int(std::lround(whole)), 0, kTriggerModeCount - 1);
            t.mode = kTriggerModes[index];
        } else if (setting == "period") {
            t.periodMs = int(whole);
        } else if (setting == "chance") {
            // The unclamped value is passed on; only keptInRange limits it.
            t.chance = value;
        } else if (setting == "no-repeat") {
            t.noRepeat = int(whole);
        } else if (setting == "farthest-first") {
            // Only exactly 1 turns it on; 0.9 turns it off.
            t.farthestFirst = value == 1.0f;
        }
        setTrigger(t);
    }
    // The base handler runs for every address, including the ones taken above.
    MapPage<CBCS>::setControl(address, value);
}

void CBCSPage::applyMidiMapping(const std::string& port, int channel, int control, float value) {
    MapPage<CBCS>::applyMidiMapping(port, channel, control, value);
    // A toggle is ticked there without its event.
    if (const ofxDatGuiToggle* toggle = panel->getToggle(farthestItem))
        if (toggle->getChecked() != map.getTrigger().farthestFirst) {
            TriggerSettings t = map.getTrigger();
            t.farthestFirst = toggle->getChecked();
            map.setTrigger(t);
        }
}

void CBCSPage::listControls(std::vector<ControlState>& out) const {
    MapPage<CBCS>::listControls(out);
    // 0 is refused by setControl; the range says where it takes values.
    out.push_back({ControlAddress::radius(), radius, 0, 1, false, "the search radius, above 0"});
    const TriggerSettings& t = map.getTrigger();
    // Stays at 0 if the current mode is not listed.
    int modeIndex = 0;
    for (int i = 0; i < kTriggerModeCount; ++i)
        if (kTriggerModes[i] == t.mode) modeIndex = i;
    out.push_back({ControlAddress::trigger("mode"), float(modeIndex), 0,
                   float(kTriggerModeCount - 1), false,
                   "0 move, 1 metronome, 2 random, 3 fence, 4 chance"});
    out.push_back({ControlAddress::trigger("period"), float(t.periodMs), float(kTriggerMinPeriod),
                   float(kTriggerMaxPeriod), false, "the period in ms"});
    out.push_back({ControlAddress::trigger("chance"), t.chance, 0, 100, false,
                   "the chance of each period to send, in percent"});
    out.push_back({ControlAddress::trigger("no-repeat"), float(t.noRepeat), 0,
                   float(kTriggerMaxNoRepeat), false, "random leaves out the last units played"});
    out.push_back({ControlAddress::trigger("farthest-first"), t.farthestFirst ? 1.0f : 0.0f, 0, 1,
                   false, "the farthest units first, on at 1"});
}

void CBCSPage::applyExport(const ofJson& json) {
    const int placed = applyExportResult(map, json);
    // A failed run's "error" was logged by the runner.
    if (!json.is_object() || json.contains("error")) return;
    const std::string folder = exportTarget();
    ofLogNotice("CBCSPage") << "exported " << placed << (placed == 1 ? " file" : " files")
                            << " into one sound file, orvane_single_file.wav, in "
                            << (folder.empty() ? std::string("the analysis program's export folder")
                                               : folder);
}

ofJson CBCSPage::fileListJson() const {
    return ::fileListJson(map);
}

void CBCSPage::exportFileList() {
    ofFileDialogRequest request;
    request.kind = ofFileDialogRequest::Save;
    request.title = "Export list of files";
    request.defaultName = "untitled.cbcs";
    request.filters = {{"File lists (*.cbcs)", {"*.cbcs"}}, {"All files", {"*"}}};
    request.purpose = "file lists";
    ofFileDialogResult chosen = ofSystemFileDialog(request);
    // A cancelled dialog, or one with an empty path, writes nothing.
    if (!chosen.bSuccess || chosen.filePath.empty()) return;
    // A failed write is logged by the writer.
    const std::string path = fileListPath(chosen.filePath);
    if (ofSavePrettyJson(path, fileListJson()))
        ofLogNotice("CBCSPage") << "exported the list of files to " << path;
}

std::string CBCSPage::exportTarget() const {
    // The page's own folder if one was chosen, otherwise the shared default from PythonML.
    return exportFolder.empty() ? PythonML::exportFolder() : exportFolder;
}

void CBCSPage::exportSingleFile() {
    // Not while either run is going or when there is no corpus to export.
    if (analysis.isRunning() || exporter.isRunning() || map.points.empty()) return;
    ofJson request = fileListJson();
    // The request names a folder only when there is one; otherwise the key is left out.
    if (const std::string folder = exportTarget(); !folder.empty())
        request["export_folder"] = folder;
    exporter.run(request);
}

void CBCSPage::chooseExportFolder() {
    // A folder chooser: the page's export folder, else where one was last
    // chosen.
    ofFileDialogRequest request;
    request.title = "Export folder";
    request.folderSelection = true;
    request.startFolder = exportTarget();
    request.purpose = "export folders";
    const ofFileDialogResult chosen = ofSystemFileDialog(request);
    // A cancelled chooser keeps the folder as it was.
    if (chosen.bSuccess && !chosen.filePath.empty()) exportFolder = chosen.filePath;
}

void CBCSPage::startAnalysis() {
    // One run at a time: neither an analysis nor an export may be going.
    if (!analysis.isRunning() && !exporter.isRunning()) analysis.launch();
}

void CBCSPage::onButtonEvent(ofxDatGuiButtonEvent e) {
    noteDataChanged();
    // The shared buttons are handled first; the rest are told apart by name.
    if (takeCommonButton(e)) return;
    const std::string& name = e.target->getName();
    if (name == "Normalize") {
        map.normalize();
    } else if (name == "Export_list") {
        exportFileList();
    } else if (name == "Export_file") {
        exportSingleFile();
    } else if (name == "Export_folder") {
        chooseExportFolder();
    }
}

void CBCSPage::onToggleEvent(ofxDatGuiToggleEvent e) {
    noteDataChanged();
    if (takeCommonToggle(e)) return;
    const std::string& name = e.target->getName();
    if (name == "complete") {
        // The "complete" toggle sets "--cbcs_mode" to 1 when checked and 0 when not.
        analysis.setArg("--cbcs_mode", e.checked ? 1.0f : 0.0f);
    } else if (name == farthestItem) {
        // While learning, a click only picks the toggle, and its tick is put back without an
        // event.
        if (controlLearn) {
            // Picked to be learnt: it stays as it was.
            selectedControl = formatControlKey(ControlKey::toggle(name));
            e.target->setChecked(!e.checked, false);
            return;
        }
        TriggerSettings t = map.getTrigger();
        t.farthestFirst = e.checked;
        setTrigger(t);
    }
}

void CBCSPage::onSliderEvent(ofxDatGuiSliderEvent e) {
    const std::string& name = e.target->getName();
    const float v = float(e.value);
    // The cursor is not saved; every other slider may be.
    if (name != "x" && name != "y") noteDataChanged();
    if (name == "--unit_length") {
        analysis.setArg("--unit_length", v);
    } else if (name == "x" || name == "y") {
        // Set before the learn check, so clicking x or y picks it for learning even while learning
        // is on.
        selectedControl = formatControlKey(ControlKey::slider(name));
        if (controlLearn) return;
        glm::vec2 c = map.getCursor();
        (name == "x" ? c.x : c.y) = v;
        // Not inverted: 0 is the top of the square.
        map.setCursor(c);
    } else if (name == "radius") {
        setRadius(v);
    } else if (name == "units") {
        // Truncated, so 3.9 gives 3; the slider shows whole numbers (precision 0).
        map.setMaxUnits(int(v));
    } else if (midiSpansRange(name)) {
        if (controlLearn) {
            // Picked to be learnt: the slider goes back to the setting.
            selectedControl = formatControlKey(ControlKey::slider(name));
            // While learning, the slider shows the setting as it stands again, so moving it to
            // pick it changes nothing.
            showTrigger();
            return;
        }
        TriggerSettings t = map.getTrigger();
        if (name == periodItem)
            t.periodMs = int(v);
        else if (name == chanceItem)
            t.chance = v;
        else
            t.noRepeat = int(v);
        setTrigger(t);
    }
}

void CBCSPage::onDropdownEvent(ofxDatGuiDropdownEvent e) {
    noteDataChanged();
    const std::string& name = e.target->getName();
    if (name == modeItem) {
        // A mode name that cannot be parsed is ignored.
        if (std::optional<TriggerMode> mode = parseTriggerMode(e.option)) {
            TriggerSettings t = map.getTrigger();
            t.mode = *mode;
            setTrigger(t);
        }
    } else if (name == "sort-x") {
        e.target->setLabel("x:" + e.option);
        // Only the x axis changes; the map's current y feature is kept.
        map.setAxes(e.option, map.yFeature);
    } else if (name == "sort-y") {
        e.target->setLabel("y:" + e.option);
        map.setAxes(map.xFeature, e.option);
    }
}

void CBCSPage::onTextInputEvent(ofxDatGuiTextInputEvent e) {
    noteDataChanged();
    // Every text input event of the panel sets the address; "address" is the panel's only text
    // input.
    setAddress(e.text);
}
