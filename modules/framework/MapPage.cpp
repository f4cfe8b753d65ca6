/*
 * Provides the non-template helpers that MapPage<T> calls from setup, update and its handlers.
 * They compare and convert output lists, read and write glide settings in page data, build the
 * common panels and parameter sliders, and read a MIDI source typed into the learn box.
 */
#include "MapPage.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "Digits.h"
#include "PageDataRead.h"
#include "ofUtils.h"

bool offeredFeature(const std::string& feature) {
    // "1/20" has one "/" and is hidden, while "mfcc" and "a/b/c" are offered.
    return std::count(feature.begin(), feature.end(), '/') != 1;
}

std::vector<std::string> outputStrings(const std::vector<ValueMessage>& out) {
    std::vector<std::string> strings;
    strings.reserve(out.size());
    for (const ValueMessage& m : out)
        strings.push_back(m.name + ";" + ofToString(m.value));
    return strings;
}

bool sameOutput(const std::vector<ValueMessage>& a, const std::vector<ValueMessage>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !(a[i].value == b[i].value)) return false;
    return true;
}

bool readGlideSettings(const ofJson& json, GlideSettings& out) {
    // The keys are read into a local copy, so out is left untouched when a key fails. A non-object
    // json gives the defaults.
    GlideSettings settings;
    if (json.is_object()) {
        if (const ofJson* time = pagedata::member(json, "glide time")) {
            float ms = 0;
            if (!pagedata::readFloat(time, ms)) return false;
            // A time of 9000 ms becomes 5000, and -3 becomes 0.
            settings.timeMs = std::clamp(double(ms), 0.0, Glide::kMaxTimeMs);
        }
        if (const ofJson* curve = pagedata::member(json, "glide curve"))
            if (!curve->is_string() || !parseGlideCurve(curve->get<std::string>(), settings.curve))
                return false;
    }
    out = settings;
    return true;
}

void writeGlideSettings(const GlideSettings& settings, ofJson& json) {
    // A zero time and the exponential curve are the defaults and write no key.
    if (settings.timeMs > 0) json["glide time"] = settings.timeMs;
    if (settings.curve != GlideCurve::exponential)
        json["glide curve"] = glideCurveName(settings.curve);
}

ofxDatGuiFolder* addGlideFolder(PagePanel& panel) {
    ofxDatGuiFolder* folder = panel.addFolder("Glide");
    // The slider spans 0 to Glide::kMaxTimeMs and starts at 0, which means no glide.
    folder->addSlider("Glide time", 0, Glide::kMaxTimeMs, 0)->setName("glideTime");
    folder->addToggle("Linear curve", false)->setName("glideLinear");
    folder->collapse();
    return folder;
}

MapPanels buildMapPanels(const std::string& name, bool mouseControl, const ofRectangle& square,
                         const std::shared_ptr<const PageTheme>& theme) {
    MapPanels built;
    built.panel = std::make_unique<PagePanel>();
    PagePanel& panel = *built.panel;
    panel.addHeader(name, false);
    panel.addToggle("Active", false)->setName("active");

    ofxDatGuiFolder* control = panel.addFolder("Control");
    // The name "Mouse Control" is the one that takeCommonToggle matches.
    control->addToggle("Mouse control", mouseControl)->setName("Mouse Control");
    control->addSlider("x", 0, 1, 0.5);
    control->addSlider("y", 0, 1, 0.5);
    control->addToggle("MIDI learn", false)->setName("controlLearn");
    control->addButton("Clear MIDI mappings")->setName("clearMIDI");

    ofxDatGuiFolder* arrange = panel.addFolder("Arrange");
    arrange->addButton("Analyze")->setName("analyze");
    arrange->addToggle("Select features", false)->setName("showSortGui");

    control->collapse();
    arrange->collapse();
    // The panel starts at the square's right edge, at the top of the window.
    panel.setPosition(int(square.x + square.width), 0);
    built.controlFolder = control;
    built.arrangeFolder = arrange;

    built.sortPanel = Page::makeSortPanel(theme, square);
    return built;
}

ofxDatGuiLabel* addParametersLabel(PagePanel& panel) {
    ofxDatGuiLabel* label = panel.addLabel("Parameters");
    label->setLabelAlignment(ofxDatGuiAlignment::CENTER);
    return label;
}

void addParameterSlider(PagePanel& panel, const std::string& key, const std::string& label,
                        float value, const std::shared_ptr<const PageTheme>& theme, int width) {
    ofxDatGuiSlider* slider = panel.addSlider(label, 0, 1, value);
    slider->setName(key);
    panel.cacheRect(key);
    slider->setTheme(theme);
    panel.setWidth(width, PagePanel::labelShare);
    panel.setOpacity(0.5f);
    panel.layout();
}

bool typedMidiSource(const std::string& text, int& channel, int& control) {
    // One part, or two around a single "/".
    const std::size_t slash = text.find('/');
    // A second "/" makes the text three or more parts, which is refused.
    if (slash != std::string::npos && text.find('/', slash + 1) != std::string::npos) return false;
    const std::string_view first = std::string_view(text).substr(0, slash);
    const std::string_view last =
        slash == std::string::npos ? first : std::string_view(text).substr(slash + 1);
    // digitsOnly lets an empty part through, which number then reads as 0: "/7" gives channel 0,
    // control 7.
    if (!digitsOnly(first) || !digitsOnly(last)) return false;
    auto number = [](std::string_view part) {
        int n = 0;
        if (part.empty()) return 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
        // A part too long for an int becomes the largest int instead of failing.
        return error == std::errc() ? n : std::numeric_limits<int>::max();
    };
    // "7" gives channel 1, control 7, and "2/7" gives channel 2, control 7. An empty text also
    // passes, as channel 1, control 0.
    channel = slash == std::string::npos ? 1 : number(first);
    control = number(last);
    return true;
}
