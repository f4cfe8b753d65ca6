#include "NNIPage.h"

#include <algorithm>
#include <cmath>

#include "PageDataRead.h"
#include "ofMath.h"
#include "ofTime.h"

using namespace pagedata;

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
    if (!readFeaturesWithAxes(json, data.hasFeatures, data.features, data.xFeature, data.yFeature))
        return false;
    if (const ofJson* points = member(json, "points")) {
        if (!points->is_array()) return false;
        for (const ofJson& element : *points) {
            Point point;
            if (!readPoint(element, data.parameters, data.hasFeatures ? &data.features : nullptr,
                           point))
                return false;
            data.points.push_back(point);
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
    ofxDatGuiLabel* label = addParametersLabel(*panel);
    finishParameterPanel({glideFolder, label}, "Learn Parameters");
}

void NNIPage::update() {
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
    map.removeParameter(name);
}

// Only sliders of the parameter table arrange an axis.
bool NNIPage::arrangesBy(const std::string& name) const {
    return map.parameterTable.count(name) != 0;
}

void NNIPage::showPoint(int index, const Point& point) {
    if (ofxDatGuiLabel* label = panel->getLabel("Parameters"))
        label->setLabel("Parameters: " + std::to_string(index));
    std::vector<ValueMessage> values;
    for (const auto& [name, value] : point.parameters) {
        // The slider rounds to its precision and keeps to its range, and
        // takes nothing when that equals what it shows.
        if (ofxDatGuiSlider* slider = panel->getSlider(name)) slider->setValue(value, false);
        values.push_back({name, value});
    }
    pushValues(values, valueQueue);
    pushValues(values, editQueue);
}

void NNIPage::startAnalysis() {
    const float perplexity = analysis.getArg("--perplexity");
    const float count = float(map.points.size());
    // Topped up to three more points than the perplexity, which the layout
    // needs; generate makes at least one whenever it can.
    if (perplexity + 3 >= count) map.generate(std::max(0, int(perplexity - count + 3)));
    if (!analysis.isRunning()) analysis.run(saveJson());
}

void NNIPage::onSliderEvent(ofxDatGuiSliderEvent e) {
    if (takeCommonSlider(e)) return;
    const std::string& name = e.target->getName();
    const float v = float(e.value);
    if (name == "x" || name == "y") {
        selectedControl = formatControlKey(ControlKey::slider(name));
        if (controlLearn) return;
        glm::vec2 c = map.getCursor();
        (name == "x" ? c.x : c.y) = v;
        map.setCursor(c);
        return;
    }
    map.setParameter(name, v);
    map.setPointParameter(map.selected, name, v);
    pushValue({name, v}, editQueue);
    pushValue({name, v}, valueQueue);
}

void NNIPage::addLoadedParameterSlider(const std::string& name) {
    // A name without "/" has no control part: "ch<name>/cc".
    const std::optional<SourceKey> source = parseSourceKey(name);
    const std::string label = sourceLabel(source ? *source : SourceKey{name, ""});
    // The middle of the range until a point is shown.
    addParameterSlider(*panel, name, label, 0.5f, theme, panelWidth);
}

void NNIPage::dropStaleSelection() {
    if (selectedPoint >= int(map.points.size())) selectedPoint = -1;
    map.dropStaleSelection();
}

bool NNIPage::loadJson(const ofJson& json) {
    // An analysis that failed says so under "error": the page keeps what it has.
    if (json.is_object() && json.contains("error")) return true;
    NniPageData data;
    GlideSettings glideData;
    if (!readNniPageData(json, data) || !readGlideSettings(json, glideData)) return false;

    map.clearPoints();
    map.parameterTable.clear();
    panel->removeAllSliders();
    const bool hadFeatures = !map.featureNames.empty();
    for (const std::string& name : data.parameters) {
        map.addParameter(name, 0);
        addLoadedParameterSlider(name);
    }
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
    json["selected"] = ofJson::array({xFeature, yFeature});
    if (!map.points.empty()) {
        ofJson points = ofJson::array();
        for (std::size_t i = 0; i < map.points.size(); ++i) {
            ofJson point = map.points[i];
            point["id"] = int(i);
            points.push_back(std::move(point));
        }
        json["points"] = std::move(points);
    }
    saveGlideSettings(json);
    saveMidi(json);
    return json;
}
