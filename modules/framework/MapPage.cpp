#include "MapPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "Digits.h"
#include "ofUtils.h"

std::vector<std::string> splitControlAddress(const std::string& address) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = address.find('/', start);
        parts.push_back(address.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

int leadingPointNumber(const std::string& part) {
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9')
        ++digits;
    // A negative number names no point (rather than point 0).
    if (digits == 0) return part.size() > 1 && part[0] == '-' && std::isdigit(part[1]) ? -1 : 0;
    int n = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + digits, n);
    // So many digits name no point; they must not wrap round to one.
    return error == std::errc() ? n : -1;
}

bool offeredFeature(const std::string& feature) {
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

MapPanels buildMapPanels(const std::string& name, bool mouseControl, const ofRectangle& square,
                         const std::shared_ptr<const PageTheme>& theme) {
    MapPanels built;
    built.panel = std::make_unique<PagePanel>();
    PagePanel& panel = *built.panel;
    panel.addHeader(name, false);
    panel.addToggle("active", false);

    ofxDatGuiFolder* control = panel.addFolder("Control");
    control->addToggle("Mouse Control", mouseControl);
    control->addSlider("x", 0, 1, 0.5);
    control->addSlider("y", 0, 1, 0.5);
    control->addToggle("MIDI learn", false)->setName("controlLearn");
    control->addButton("clear MIDI")->setName("clearMIDI");

    ofxDatGuiFolder* arrange = panel.addFolder("Arrange");
    arrange->addButton("Analyze")->setName("analyze");
    arrange->addToggle("Select features", false)->setName("showSortGui");

    control->collapse();
    arrange->collapse();
    panel.setPosition(int(square.x + square.width), 0);
    built.controlFolder = control;
    built.arrangeFolder = arrange;

    built.sortPanel = Page::makeSortPanel(theme, square);
    return built;
}

void addParameterSlider(PagePanel& panel, const std::string& key, const std::string& label,
                        float value, const std::shared_ptr<const PageTheme>& theme, int width) {
    ofxDatGuiSlider* slider = panel.addSlider(label, 0, 1, value);
    slider->setName(key);
    panel.cacheRect(key);
    slider->setTheme(theme);
    panel.setWidth(width, 0.3f);
    panel.setOpacity(0.5f);
    panel.layout();
}

bool typedMidiSource(const std::string& text, int& channel, int& control) {
    const std::vector<std::string> parts = splitControlAddress(text);
    if (parts.size() > 2) return false;
    for (const std::string& part : parts)
        if (!digitsOnly(part)) return false;
    auto number = [](const std::string& part) {
        int n = 0;
        if (part.empty()) return 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
        return error == std::errc() ? n : std::numeric_limits<int>::max();
    };
    channel = parts.size() == 1 ? 1 : number(parts[0]);
    control = number(parts.back());
    return true;
}
