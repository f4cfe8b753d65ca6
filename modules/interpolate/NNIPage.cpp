/*
 * Reads and writes the Interpolate page's saved JSON, and wires its panel, sliders, toggles and
 * control addresses to the NNI map. Loading parses everything into an NniPageData first, so a
 * malformed file leaves the page as it was; only then are the old parameters, lock toggles, points
 * and sliders replaced. Each parameter slider gets a "lock/<name>" toggle, and one "excludePoint"
 * toggle follows the selected point. Toggles, control addresses and loading all reach the map
 * through setParameterLocked and setPointExcluded, which also keep the panel in step. saveJson
 * writes the keys that readNniPageData reads, so a saved page loads back as it stands.
 */
#include "NNIPage.h"

#include <algorithm>
#include <cmath>

#include "PageDataRead.h"
#include "ofMath.h"
#include "ofTime.h"

using namespace pagedata;

// Returns false on the first malformed part and writes out only on success, since data is built
// locally and moved in at the end.
bool readNniPageData(const ofJson& json, NniPageData& out) {
    if (!json.is_object()) return false;
    NniPageData data;
    if (!readOptionalBool(json, "active", data.hasActive, data.active)) return false;
    if (const ofJson* parameters = member(json, "parameters")) {
        std::vector<std::string> names;
        if (!readStrings(*parameters, names)) return false;
        // A name listed twice is one parameter with one slider.
        for (const std::string& name : names)
            if (std::find(data.parameters.begin(), data.parameters.end(), name) ==
                data.parameters.end())
                data.parameters.push_back(name);
    }
    // Runs before the points so that readPoint can check each point against the features just
    // read.
    if (!readFeaturesWithAxes(json, data.hasFeatures, data.features, data.xFeature, data.yFeature))
        return false;
    if (const ofJson* points = member(json, "points")) {
        if (!points->is_array()) return false;
        for (const ofJson& element : *points) {
            Point point;
            if (!readPoint(element, data.parameters, data.hasFeatures ? &data.features : nullptr,
                           point))
                return false;
            bool hasExcluded = false;
            if (!readOptionalBool(element, "excluded", hasExcluded, point.excluded)) return false;
            data.points.push_back(point);
        }
    }
    // A locked name must be a float even when it is not among the parameters; such a name is then
    // dropped rather than failing the load.
    if (const ofJson* locked = member(json, "locked")) {
        if (!locked->is_object()) return false;
        for (auto it = locked->begin(); it != locked->end(); ++it) {
            float value = 0;
            if (!readFloat(&it.value(), value)) return false;
            if (std::find(data.parameters.begin(), data.parameters.end(), it.key()) !=
                data.parameters.end())
                data.locked[it.key()] = value;
        }
    }
    if (!Page::midiLoadable(json)) return false;
    out = std::move(data);
    return true;
}

NNIPage::NNIPage() {
    sendSingleValues(true);
    removalSelectsFrom = 1;
}

void NNIPage::setup(const std::string& name, int mapWidth, int mapHeight, int width,
                    ofTrueTypeFont pageFont, int bound) {
    // Order matters: the map exists before the page is built, and the cursor is then set from the
    // x and y sliders that setupMapPage creates.
    setupMap(mapWidth, mapHeight);
    map.setShowCursorCell(true);
    setupMapPage(name, width, std::move(pageFont), bound);
    map.setCursor(controlSliders());
    setupMapAnalysis("nni");
    addGui();
}

void NNIPage::addGui() {
    addGenerateItems();
    ofxDatGuiFolder* glideFolder = addGlideItems();
    // The name "excludePoint" is what mappedToggle, showPoint and setPointExcluded look the toggle
    // up by.
    ofxDatGuiToggle* exclude = panel->addToggle("Exclude point", false);
    exclude->setName("excludePoint");
    ofxDatGuiLabel* label = addParametersLabel(*panel);
    finishParameterPanel({glideFolder, exclude, label});
}

void NNIPage::update() {
    // Loads a finished analysis before the base update, so the points it brings are used in this
    // frame's interpolation.
    loadFinishedAnalysis();
    MapPage<NNI>::update();
}

void NNIPage::setPalette(std::vector<ofColor> colors) {
    map.setPalette(colors);
}

void NNIPage::addAt(glm::vec2 p) {
    map.addPointAt(p);
}

void NNIPage::showPicked(int index) {
    showPoint(index, map.getPoint(index));
}

void NNIPage::forgetParameter(const std::string& name) {
    // Unlocks and removes the toggle before the map forgets the parameter, so no lock outlives its
    // name.
    map.setLocked(name, false);
    removeLockToggle(name);
    map.removeParameter(name);
}

void NNIPage::parameterSliderAdded(const std::string& key, const std::string& label) {
    addLockToggle(key, label);
}

void NNIPage::addLockToggle(const std::string& name, const std::string& label) {
    ofxDatGuiToggle* toggle = panel->addToggle("Lock " + label, map.isLocked(name));
    // The "lock/" prefix is five characters, which mappedToggle strips with substr(5) to get the
    // parameter back.
    toggle->setName("lock/" + name);
    toggle->setTheme(theme);
    toggle->setBorder(borderColor, 0);
    panel->setWidth(panelWidth, PagePanel::labelShare);
    panel->setOpacity(0.5f);
    panel->layout();
}

void NNIPage::removeLockToggle(const std::string& name) {
    if (ofxDatGuiToggle* toggle = panel->getToggle("lock/" + name)) panel->removeItem(toggle);
}

void NNIPage::setParameterLocked(const std::string& name, bool locked) {
    // Names outside the parameter table are ignored, so no lock can exist for a parameter without
    // a slider.
    if (!map.parameterTable.count(name)) return;
    // On locking, the table takes the last interpolated output, so the value the receivers hold
    // does not jump; the slider then shows it. Unlocking leaves the table as it is.
    if (locked && !map.isLocked(name)) {
        // Where the receivers have it: the last interpolated value.
        for (const ValueMessage& m : map.output)
            if (m.name == name) map.setParameter(name, m.value);
        if (ofxDatGuiSlider* slider = panel->getParameterSlider(name))
            slider->setValue(map.parameterTable.at(name), false);
    }
    map.setLocked(name, locked);
    if (ofxDatGuiToggle* toggle = panel->getToggle("lock/" + name))
        toggle->setChecked(locked, false);
}

void NNIPage::setPointExcluded(int index, bool excluded) {
    map.setExcluded(index, excluded);
    // Only the selected point's state is shown by the toggle, so other points change silently.
    if (index == map.selected)
        if (ofxDatGuiToggle* toggle = panel->getToggle("excludePoint"))
            toggle->setChecked(map.isExcluded(index), false);
}

void NNIPage::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (takeCommonToggle(e)) return;
    const std::string& name = e.target->getName();
    const bool lock = name.rfind("lock/", 0) == 0;
    if (name != "excludePoint" && !lock) return;
    // In learn mode the click only picks this toggle as the control to learn; its state is
    // restored at once and nothing is locked or excluded.
    if (controlLearn) {
        // Picked to be learnt; it goes back to what it shows.
        selectedControl = formatControlKey(ControlKey::toggle(name));
        e.target->setChecked(!e.checked, false);
        return;
    }
    mappedToggle(name, e.checked);
}

void NNIPage::mappedToggle(const std::string& name, bool on) {
    if (name == "excludePoint") {
        // With no selected point the toggle is reset, so it never shows an exclusion that was not
        // applied.
        if (map.selected < 0) {
            // No point to exclude: the toggle shows none.
            if (ofxDatGuiToggle* t = panel->getToggle(name)) t->setChecked(false, false);
            return;
        }
        setPointExcluded(map.selected, on);
    } else if (name.rfind("lock/", 0) == 0) {
        setParameterLocked(name.substr(5), on);
    }
}

void NNIPage::setControl(const std::string& address, float value) {
    const std::optional<ControlAddress> parsed = parseControlAddress(address);
    if (parsed && parsed->kind == ControlAddress::Kind::lock) {
        // Only exactly 1 locks; any other value, such as 0.5, unlocks.
        setParameterLocked(parsed->name, value == 1.0f);
        return;
    }
    if (parsed && parsed->kind == ControlAddress::Kind::point && parsed->name == "exclude") {
        // Indices at or past the point count are dropped here; a negative one reaches setExcluded,
        // which ignores indices outside the points.
        if (parsed->point < int(map.points.size())) setPointExcluded(parsed->point, value == 1.0f);
        return;
    }
    MapPage<NNI>::setControl(address, value);
}

void NNIPage::listControls(std::vector<ControlState>& out) const {
    MapPage<NNI>::listControls(out);
    for (const auto& entry : map.parameterTable)
        out.push_back({ControlAddress::lock(entry.first), map.isLocked(entry.first) ? 1.0f : 0.0f,
                       0, 1, false, "a parameter kept out of the interpolation at 1"});
    // Exclusion addresses are listed for at most kListedPointLimit points, though setControl
    // accepts any index below the point count.
    const int points = std::min(int(map.points.size()), kListedPointLimit);
    for (int n = 0; n < points; ++n)
        out.push_back({ControlAddress::pointAxis(n, "exclude"),
                       map.points[std::size_t(n)].excluded ? 1.0f : 0.0f, 0, 1, false,
                       "a point left out of the interpolation at 1"});
}

// Only sliders of the parameter table arrange an axis.
bool NNIPage::arrangesBy(const std::string& name) const {
    return map.parameterTable.count(name) != 0;
}

void NNIPage::showPoint(int index, const Point& point) {
    if (ofxDatGuiLabel* label = panel->getLabel("Parameters"))
        label->setLabel("Parameters: " + std::to_string(index));
    if (ofxDatGuiToggle* exclude = panel->getToggle("excludePoint"))
        exclude->setChecked(point.excluded, false);
    std::vector<ValueMessage> values;
    for (const auto& [name, value] : point.parameters) {
        // A locked parameter stays where it stands, and so does its slider.
        if (map.isLocked(name)) continue;
        // The slider rounds to its precision and keeps to its range, and
        // takes nothing when that equals what it shows.
        if (ofxDatGuiSlider* slider = panel->getSlider(name)) slider->setValue(value, false);
        values.push_back({name, value});
    }
    // The same values go to valueQueue and editQueue.
    pushValues(values, valueQueue);
    pushValues(values, editQueue);
}

void NNIPage::startAnalysis() {
    const float perplexity = analysis.getArg("--perplexity");
    const float count = float(map.points.size());
    // Topped up to three more points than the perplexity, which the layout
    // needs; generate makes at least one whenever it can.
    if (perplexity + 3 >= count) map.generate(std::max(0, int(perplexity - count + 3)));
    // The points are topped up even when an analysis is already running; only the new run is
    // skipped.
    if (!analysis.isRunning()) analysis.run(saveJson());
}

void NNIPage::onSliderEvent(ofxDatGuiSliderEvent e) {
    if (takeCommonSlider(e)) return;
    const std::string& name = e.target->getName();
    const float v = float(e.value);
    if (name == "x" || name == "y") {
        // The x and y sliders are recorded as the control to learn even when the cursor moves, but
        // in learn mode the cursor stays put.
        selectedControl = formatControlKey(ControlKey::slider(name));
        if (controlLearn) return;
        glm::vec2 c = map.getCursor();
        (name == "x" ? c.x : c.y) = v;
        map.setCursor(c);
        return;
    }
    map.setParameter(name, v);
    // A locked parameter's slider sets the value it stands at, not the
    // selected point's.
    if (!map.isLocked(name)) map.setPointParameter(map.selected, name, v);
    pushValue({name, v}, editQueue);
    pushValue({name, v}, valueQueue);
}

void NNIPage::addLoadedParameterSlider(const std::string& name) {
    // A name without "/" has no control part: "ch<name>/cc".
    const std::optional<SourceKey> source = parseSourceKey(name);
    const std::string label = sourceLabel(source ? *source : SourceKey{name, ""});
    // The middle of the range until a point is shown.
    addParameterSlider(*panel, name, label, 0.5f, theme, panelWidth);
    addLockToggle(name, label);
}

void NNIPage::dropStaleSelection() {
    // The page's own selection is cleared when it points past the points, as the map's is.
    if (selectedPoint >= int(map.points.size())) selectedPoint = -1;
    map.dropStaleSelection();
}

bool NNIPage::loadJson(const ofJson& json) {
    // An analysis that failed says so under "error": the page keeps what it has.
    if (json.is_object() && json.contains("error")) return true;
    NniPageData data;
    GlideSettings glideData;
    // Both parts are parsed before anything is cleared, so a failure leaves the current page
    // intact.
    if (!readNniPageData(json, data) || !readGlideSettings(json, glideData)) return false;

    // The old locks and toggles go before the table is cleared, since this loop walks the table's
    // names.
    for (const auto& entry : map.parameterTable) {
        map.setLocked(entry.first, false);
        removeLockToggle(entry.first);
    }
    map.clearPoints();
    map.parameterTable.clear();
    panel->removeAllSliders();
    // Taken before the new feature names are set, to know whether old sort items need removing.
    const bool hadFeatures = !map.featureNames.empty();
    for (const std::string& name : data.parameters) {
        auto locked = data.locked.find(name);
        const bool isLocked = locked != data.locked.end();
        // A locked parameter starts at its saved value and the others at 0; the slider is then
        // moved to match a locked value.
        map.addParameter(name, isLocked ? locked->second : 0);
        map.setLocked(name, isLocked);
        addLoadedParameterSlider(name);
        if (isLocked)
            if (ofxDatGuiSlider* slider = panel->getParameterSlider(name))
                slider->setValue(locked->second, false);
    }
    // Feature names are set before the points are copied in, and the axes only after.
    if (data.hasFeatures) map.setFeatureNames(data.features);
    for (const Point& point : data.points)
        map.addPointCopy(point);
    dropStaleSelection();
    if (hadFeatures) removeSortItems();
    if (data.hasFeatures) {
        map.setAxes(data.xFeature, data.yFeature);
        buildSortItems(offeredFeature, true);
    }
    if (!map.points.empty()) {
        // The first point is selected and shown, so the sliders and exclude toggle show a point
        // after loading.
        map.select(0);
        showPoint(0, map.points.front());
    }
    loadMidi(json);
    applyGlideSettings(glideData);
    if (data.hasActive) showActive(data.active);
    return true;
}

ofJson NNIPage::saveJson() {
    ofJson json = {{"active", map.active}};
    if (!map.parameterTable.empty()) {
        ofJson names = ofJson::array();
        for (const auto& entry : map.parameterTable)
            names.push_back(entry.first);
        json["parameters"] = names;
    }
    if (!map.featureNames.empty()) json["features"] = map.featureNames;
    auto [xFeature, yFeature] = map.getAxes();
    // Written even without features, so every saved page has the axes.
    json["selected"] = ofJson::array({xFeature, yFeature});
    if (!map.points.empty()) {
        ofJson points = ofJson::array();
        for (std::size_t i = 0; i < map.points.size(); ++i) {
            ofJson point = map.points[i];
            // The id is the point's index in this save; "excluded" is written only when true, as
            // the reader treats a missing key as not excluded.
            point["id"] = int(i);
            if (map.points[i].excluded) point["excluded"] = true;
            points.push_back(std::move(point));
        }
        json["points"] = std::move(points);
    }
    if (!map.getLocked().empty()) {
        ofJson locked = ofJson::object();
        for (const std::string& name : map.getLocked())
            if (auto entry = map.parameterTable.find(name); entry != map.parameterTable.end())
                locked[name] = entry->second;
        json["locked"] = std::move(locked);
    }
    saveGlideSettings(json);
    saveMidi(json);
    return json;
}
