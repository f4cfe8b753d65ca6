/*
 * Reads, checks and writes the trigger page's data, and carries the page's GUI events to the map.
 * readTriggerPageData checks a whole document into a TriggerPageData before anything reaches the
 * page, so loadJson can refuse malformed data and leave the map as it was. triggerPageDataJson
 * writes the same shape back; saveJson returns it, and startAnalysis sends it as the request.
 * Slider and toggle events act on map.selected, except "x" and "y", which move control 0.
 */
#include "TriggerPage.h"

#include <algorithm>
#include <cmath>

#include "PageDataRead.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofTime.h"

using namespace pagedata;

namespace {

// Any missing or mistyped field fails the whole point, and the trigger may then be partly set,
// which the caller discards. "parameters" may be absent, but while the page data lists features
// every listed one must be a number under "features".
bool readTrigger(const ofJson& element, const TriggerPageData& data, Trigger& trigger) {
    if (!element.is_object()) return false;
    const ofJson* pos = member(element, "pos");
    if (!pos || !pos->is_object()) return false;
    glm::vec2 p;
    if (!readFloat(member(*pos, "x"), p.x) || !readFloat(member(*pos, "y"), p.y)) return false;
    trigger.setPosition(p);
    float value = 0;
    if (!readFloat(member(element, "radius"), value)) return false;
    trigger.setRadius(value);
    if (!readFloat(member(element, "threshold"), value)) return false;
    trigger.setThreshold(value);
    const ofJson* switchMode = member(element, "switch");
    if (!switchMode || !switchMode->is_boolean()) return false;
    trigger.setSwitchMode(switchMode->get<bool>());
    if (const ofJson* parameters = member(element, "parameters")) {
        if (!parameters->is_object()) return false;
        for (auto it = parameters->begin(); it != parameters->end(); ++it) {
            if (!readFloat(&it.value(), value)) return false;
            trigger.setParameter(it.key(), value);
        }
    }
    if (data.hasFeatures && !data.features.empty()) {
        const ofJson* features = member(element, "features");
        if (!features || !features->is_object()) return false;
        for (const std::string& name : data.features) {
            if (!readFloat(member(*features, name.c_str()), value)) return false;
            trigger.setFeature(name, value);
        }
    }
    return true;
}

// Features in featureNames that the trigger lacks are added with getFeature's value (emplace keeps
// the ones it has), so the reader finds every listed feature; features outside the list are
// written too.
ofJson triggerJson(int index, const Trigger& t, const std::vector<std::string>& featureNames) {
    ofJson json = {{"id", index},
                   {"pos", {{"x", t.position.x}, {"y", t.position.y}}},
                   {"radius", t.getRadius()},
                   {"threshold", t.getThreshold()},
                   {"switch", t.getSwitchMode()}};
    if (!t.parameters.empty()) json["parameters"] = t.parameters;
    std::map<std::string, float> features = t.features;
    for (const std::string& name : featureNames)
        features.emplace(name, t.getFeature(name));
    if (!features.empty()) json["features"] = features;
    return json;
}

}  // namespace

bool readTriggerPageData(const ofJson& input, TriggerPageData& out) {
    // Null reads as an empty object, so an analysis run without a result passes as data that holds
    // nothing.
    const ofJson json = input.is_null() ? ofJson::object() : input;
    if (!json.is_object()) return false;
    TriggerPageData data;
    if (!readOptionalBool(json, "active", data.hasActive, data.active)) return false;
    if (!readFeaturesWithAxes(json, data.hasFeatures, data.features, data.xFeature, data.yFeature))
        return false;
    if (const ofJson* points = member(json, "points")) {
        if (!points->is_array()) return false;
        // The count is checked before any point is read, so an oversized list is refused without
        // parsing its elements.
        if (points->size() > std::size_t(TriggerMap::maxTriggers)) {
            ofLogWarning("TriggerPage")
                << "page data refused: " << points->size() << " triggers, more than the "
                << TriggerMap::maxTriggers << " a map holds";
            return false;
        }
        for (const ofJson& element : *points) {
            Trigger trigger;
            if (!readTrigger(element, data, trigger)) return false;
            data.triggers.push_back(trigger);
        }
    }
    // The MIDI part is checked here as well, so out is assigned only once every part has passed.
    if (!Page::midiLoadable(json)) return false;
    out = std::move(data);
    return true;
}

ofJson triggerPageDataJson(const TriggerMap& map) {
    ofJson json = {{"active", map.active}};
    if (!map.featureNames.empty()) json["features"] = map.featureNames;
    auto [xFeature, yFeature] = map.getAxes();
    // Written even when there are no feature names.
    json["selected"] = ofJson::array({xFeature, yFeature});
    // The table's names joined with every trigger's parameter names; std::map keeps them unique
    // and in name order, which is the order of the top-level "parameters" list.
    std::map<std::string, float> names = map.parameterTable;
    if (!map.points.empty()) {
        ofJson points = ofJson::array();
        for (std::size_t i = 0; i < map.points.size(); ++i) {
            points.push_back(triggerJson(int(i), map.points[i], map.featureNames));
            names.insert(map.points[i].parameters.begin(), map.points[i].parameters.end());
        }
        json["points"] = points;
    }
    if (!names.empty()) {
        ofJson list = ofJson::array();
        for (const auto& entry : names)
            list.push_back(entry.first);
        json["parameters"] = list;
    }
    return json;
}

// For example "1/74" gives "ch1/cc74", while "volume" and "1/2/3" come back unchanged.
std::string triggerParameterLabel(const std::string& name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos || name.find('/', slash + 1) != std::string::npos) return name;
    return "ch" + name.substr(0, slash) + "/cc" + name.substr(slash + 1);
}

TriggerPage::TriggerPage() {
    sendSingleValues(false);
}

void TriggerPage::setup(const std::string& name, int mapWidth, int mapHeight, int width,
                        ofTrueTypeFont pageFont, int bound) {
    radius = 0.05f;
    threshold = 0.75f;
    setupMap(mapWidth, mapHeight);
    // Control 0 exists from setup on; the "x" and "y" sliders and the exit test work on it.
    map.setControls({{0, 0}});
    setupMapPage(name, width, std::move(pageFont), bound);
    setupMapAnalysis("trg");
    setupModuleGui();
}

void TriggerPage::setupModuleGui() {
    addGenerateItems();
    ofxDatGuiLabel* label = addParametersLabel(*panel);
    settingsFolder = panel->addFolder("Settings", ofColor(255));
    settingsFolder->setName("settings");
    settingsFolder->addToggle("Switch", false);
    settingsFolder->addSlider("Radius", 0, 1, radius);
    settingsFolder->addSlider("Threshold", 0, 1, threshold);
    settingsFolder->collapse();
    ofxDatGuiFolder* glideFolder = addGlideItems();
    finishParameterPanel({settingsFolder, glideFolder, label});
}

void TriggerPage::update() {
    loadFinishedAnalysis();
    // The map's buffers are drawn only for a frame that shows them.
    map.drawing = isOnScreen();
    MapPage<TriggerMap>::update();
}

void TriggerPage::addAt(glm::vec2 p) {
    map.createTrigger(p, radius, threshold, true);
}

void TriggerPage::showPicked(int index) {
    // The index is the mouse pick, which the template passes only for an existing trigger.
    showPointParameters(index, map.points[std::size_t(index)]);
}

void TriggerPage::showPointParameters(int index, const Trigger& trigger) {
    panel->removeAllSliders();
    for (const auto& [name, value] : trigger.parameters)
        addParameterSlider(*panel, name, triggerParameterLabel(name), value, theme, panelWidth);
    if (ofxDatGuiLabel* label = panel->getLabel("Parameters"))
        label->setLabel("Parameters: " + std::to_string(index));
    // The switch toggle reads the map's own trigger and only for an index in range, while radius
    // and threshold come from the trigger passed in; the false arguments set the items without
    // raising events.
    if (index >= 0 && index < int(map.points.size()))
        if (ofxDatGuiToggle* t = panel->getToggle("Switch"))
            t->setChecked(map.points[std::size_t(index)].getSwitchMode(), false);
    if (ofxDatGuiSlider* s = panel->getSlider("Radius")) s->setValue(trigger.getRadius(), false);
    if (ofxDatGuiSlider* s = panel->getSlider("Threshold"))
        s->setValue(trigger.getThreshold(), false);
    panel->setWidth(panelWidth, PagePanel::labelShare);
    panel->setOpacity(0.5f);
    panel->update();
}

void TriggerPage::startAnalysis() {
    const float perplexity = analysis.getArg("--perplexity");
    // Example: a perplexity of 30 with 10 triggers asks generate for 23, giving 33 when
    // maxTriggers leaves room; int() drops any fraction of the perplexity.
    const float count = float(map.points.size());
    // Topped up to three more triggers than the perplexity, which the layout
    // needs; generate makes at least one whenever it can.
    if (perplexity + 3 >= count) map.generate(int(perplexity - count + 3));
    // The topping-up happens even when a run is already going; only the run itself is skipped.
    if (!analysis.isRunning()) analysis.run(saveJson());
}

void TriggerPage::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (takeCommonToggle(e)) return;
    // Ignored while map.selected names no trigger.
    if (e.target->getName() == "Switch" && selectedTrigger())
        map.setSwitch(map.selected, e.checked);
}

void TriggerPage::onSliderEvent(ofxDatGuiSliderEvent e) {
    if (takeCommonSlider(e)) return;
    const std::string& name = e.target->getName();
    const float v = float(e.value);
    if (name == "x" || name == "y") {
        // The key is recorded before the learn check, so in learn mode the slider picks a mapping
        // target and control 0 stays where it is.
        selectedControl = formatControlKey(ControlKey::slider(name));
        if (controlLearn) return;
        std::vector<glm::vec2> controls = map.getControls();
        if (controls.empty()) return;
        // The slider's top is the square's top edge.
        if (name == "x")
            controls[0].x = v;
        else
            controls[0].y = 1 - v;
        map.setControl(controls[0], 0);
        return;
    }
    if (name == "Radius" || name == "Threshold") {
        if (!selectedTrigger()) return;
        if (name == "Radius") {
            // Kept as the page's defaults for the next double-click, but only while a trigger is
            // selected.
            radius = v;
            map.setRadius(map.selected, v);
        } else {
            threshold = v;
            map.setThreshold(map.selected, v);
        }
        return;
    }
    // The value is queued even with no trigger selected, so the slider still sends.
    if (selectedTrigger()) map.setPointParameter(map.selected, name, v);
    pushValue({name, v}, valueQueue);
    pushValue({name, v}, editQueue);
}

bool TriggerPage::loadJson(const ofJson& json) {
    // An analysis that failed says so under "error": the page keeps what it has.
    if (json.is_object() && json.contains("error")) return true;
    TriggerPageData data;
    GlideSettings glideData;
    if (!readTriggerPageData(json, data) || !readGlideSettings(json, glideData)) return false;

    // The receivers would keep the values of zones that are gone.
    if (map.active) {
        std::vector<ValueMessage> exits = map.exitOutput();
        if (!exits.empty()) {
            // Queued as the template queues an output, and remembered as the
            // last one sent.
            if (sendsStrings) setStringOutputs(outputStrings(exits));
            if (sendsMultiValues) pushValues(exits, multiValueQueue);
            if (sendsValues) pushValues(exits, valueQueue);
            lastOutput = std::move(exits);
        }
    }
    // Points are cleared only after the data has passed and the exits have been queued, so refused
    // data leaves the map intact.
    map.clearPoints();
    panel->removeAllSliders();
    if (data.hasFeatures) map.setFeatureNames(data.features);
    for (const Trigger& trigger : data.triggers)
        map.addTrigger(trigger);
    const int count = int(map.points.size());
    // Triggers are appended in data order, so a mouse pick at or beyond the new count no longer
    // names one and is dropped.
    if (selectedPoint >= count) selectedPoint = -1;
    map.dropStaleSelection();
    removeSortItems();
    // Sort items are removed whatever the data holds and rebuilt only when it carries features.
    if (data.hasFeatures) {
        map.setAxes(data.xFeature, data.yFeature);
        buildSortItems(offeredFeature, true);
    }
    // The first trigger becomes the selection and fills the panel; with no triggers the sliders
    // stay removed.
    if (count > 0) {
        map.select(0);
        showPointParameters(0, map.points.front());
    }
    // Null goes to loadMidi as an empty object, matching how readTriggerPageData read it.
    loadMidi(json.is_null() ? ofJson::object() : json);
    applyGlideSettings(glideData);
    // "active" is changed only when the data holds it.
    if (data.hasActive) showActive(data.active);
    return true;
}

ofJson TriggerPage::saveJson() {
    // MIDI and glide settings are added on top of the map's data here, so the page's save and its
    // analysis request both carry them.
    ofJson json = triggerPageDataJson(map);
    saveGlideSettings(json);
    saveMidi(json);
    return json;
}
