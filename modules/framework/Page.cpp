#include "Page.h"

#include <algorithm>
#include <cmath>

namespace {

void enforceBound(std::vector<ValueMessage>& queue, int bound) {
    std::size_t keep = std::size_t(std::max(bound, 0));
    if (queue.size() > keep) queue.erase(queue.begin(), queue.end() - std::ptrdiff_t(keep));
}

}  // namespace

void Page::pushValue(const ValueMessage& message, std::vector<ValueMessage>& queue) const {
    queue.push_back(message);
    enforceBound(queue, queueBound);
}

void Page::pushValues(const std::vector<ValueMessage>& messages,
                      std::vector<ValueMessage>& queue) const {
    queue.insert(queue.end(), messages.begin(), messages.end());
    enforceBound(queue, queueBound);
}

ofRectangle Page::fitSquare(int w, int h) {
    int side = std::min(w, h);
    return ofRectangle(float(w - side) * 0.5f, float(h - side) * 0.5f, float(side), float(side));
}

void Page::resize(int w, int h) {
    int available = w - panelWidth;
    int side = std::min(available, h);
    square = ofRectangle(float(available - side) * 0.5f, float(h - side) * 0.5f, float(side),
                         float(side));
    // Placing a panel fixes it there; it no longer follows an anchor.
    if (panel) {
        panel->setPosition(int(square.x + square.width), 0);
        panel->layout();
    }
    if (sortPanel) {
        sortPanel->setPosition(int(square.x), 0);
        sortPanel->layout();
    }
}

void Page::finishMainPanel(const std::shared_ptr<const ofxDatGuiTheme>& theme) {
    panel->setAutoDraw(false);
    panel->setOpacity(0.5f);
    panel->setTheme(theme);
    panel->setWidth(panelWidth, 0.3f);
    panel->setPosition(int(square.x + square.width), 0);
    panel->setVisible(false);
    panel->setEnabled(false);
}

std::unique_ptr<PagePanel> Page::makeSortPanel(const std::shared_ptr<const ofxDatGuiTheme>& theme,
                                               const ofRectangle& square) {
    auto sort = std::make_unique<PagePanel>();
    sort->addHeader("Select features", false);
    sort->setTheme(theme);
    sort->setAutoDraw(false);
    sort->setVisible(false);
    sort->setEnabled(false);
    sort->setPosition(int(square.x), 0);
    sort->update();
    return sort;
}

void Page::forMappedControls(const std::string& key,
                             const std::function<void(const ControlKey& control)>& apply) const {
    std::vector<ControlKey> controls;
    for (const auto& [control, source] : midiMappings)
        if (source == key)
            if (std::optional<ControlKey> parsed = parseControlKey(control))
                controls.push_back(std::move(*parsed));
    for (const ControlKey& control : controls)
        apply(control);
}

void Page::setHeaderLabel(const std::string& label) {
    if (panel && panel->getHeader()) panel->getHeader()->setLabel(label);
}

std::string Page::getHeaderLabel() const {
    return panel && panel->getHeader() ? panel->getHeader()->getLabel() : std::string();
}

void Page::clearQueues() {
    valueQueue.clear();
    editQueue.clear();
    multiValueQueue.clear();
    stringOutputs.clear();
}

void Page::setSelected(bool selected) {
    if (!shown || selected) {
        shown = selected;
        mouseInside = selected;
        return;
    }
    // The page leaves the screen: learning stops with it, and the learn
    // toggles ("controlLearn" on map pages, "Learn" on the generators) show
    // it without firing their events.
    if (panel) {
        if (controlLearn) {
            for (const char* name : {"controlLearn", "Learn"})
                if (ofxDatGuiToggle* toggle = panel->getToggle(name))
                    toggle->setChecked(false, false);
        }
        if (parameterLearn) {
            if (ofxDatGuiToggle* toggle = panel->getToggle("parameterLearn"))
                toggle->setChecked(false, false);
        }
    }
    controlLearn = false;
    parameterLearn = false;
    shown = false;
    mouseInside = false;
}

std::string Page::sourceKey(int channel, int control) {
    return formatSourceKey(SourceKey::of(channel, control));
}

void Page::midiInput(const std::string& port, int channel, int control, float value) {
    // A mapped control may move, a mapping be learned, a parameter taken.
    noteDataChanged();
    // NaN fails both comparisons and is refused with the rest.
    if (channel < 0 || channel > 16 || control < 0 || control > 127 ||
        !(value >= 0.0f && value <= 1.0f))
        return;
    std::string key = sourceKey(channel, control);
    if (!controlLearn) {
        applyMidiMapping(port, channel, control, value);
        learnParameter(port, channel, control, value);
        return;
    }
    bool used = std::any_of(midiMappings.begin(), midiMappings.end(),
                            [&](const auto& mapping) { return mapping.second == key; });
    if (!used && !selectedControl.empty()) {
        midiMappings[selectedControl] = key;
        noteEdited();
        if (std::optional<ControlKey> control = parseControlKey(selectedControl))
            if (ofxDatGuiComponent* learned = findControl(*control))
                learned->setLabel(control->name + " (" + key + ")");
    }
    learnParameter(port, channel, control, value);
}

ofxDatGuiComponent* Page::findControl(const ControlKey& control) const {
    if (!panel) return nullptr;
    switch (control.kind) {
        case ControlKey::Kind::toggle:
            return panel->getToggle(control.name);
        case ControlKey::Kind::slider:
            return panel->getSlider(control.name);
        case ControlKey::Kind::button:
            return panel->getButton(control.name);
    }
    return nullptr;
}

bool Page::restoreJson(const ofJson& json) {
    noteDataChanged();
    if (!midiLoadable(json)) return false;
    clearMidiMappings();
    return loadJson(json);
}

void Page::clearMidiMappings() {
    noteDataChanged();
    for (const auto& mapping : midiMappings) {
        std::optional<ControlKey> key = parseControlKey(mapping.first);
        if (!key) continue;
        if (ofxDatGuiComponent* control = findControl(*key)) control->setLabel(key->name);
    }
    midiMappings.clear();
}

void Page::saveMidi(ofJson& data) const {
    if (!data.is_object() && !data.is_null()) return;
    for (const auto& [control, source] : midiMappings) {
        ofJson& midi = data["midi"];
        // Whatever else stood under "midi" gives way to the mappings.
        if (!midi.is_array()) midi = ofJson::array();
        midi.push_back({{"name", control}, {"value", source}});
    }
}

bool Page::midiLoadable(const ofJson& data) {
    if (!data.is_object() || !data.contains("midi")) return true;
    const ofJson& midi = data["midi"];
    if (!midi.is_array()) return false;
    for (const ofJson& element : midi) {
        if (!element.is_object()) return false;
        auto name = element.find("name");
        auto value = element.find("value");
        if (name == element.end() || value == element.end() || !name->is_string() ||
            !value->is_string() || !parseSourceKey(value->get_ref<const std::string&>()))
            return false;
    }
    return true;
}

bool Page::loadMidi(const ofJson& data) {
    noteDataChanged();
    // Checked whole before anything is taken, so that a bad element leaves
    // the mappings as they were rather than half loaded.
    if (!midiLoadable(data)) return false;
    if (!data.is_object() || !data.contains("midi")) return true;
    for (const ofJson& element : data.at("midi")) {
        const std::string& name = element["name"].get_ref<const std::string&>();
        const std::string& value = element["value"].get_ref<const std::string&>();
        // midiLoadable has checked that every value reads as a source key.
        const SourceKey source = *parseSourceKey(value);
        midiMappings[name] = formatSourceKey(source);
        std::optional<ControlKey> control = parseControlKey(name);
        if (!control) continue;
        if (ofxDatGuiComponent* mapped = findControl(*control))
            mapped->setLabel(control->name + "(" + sourceLabel(source) + ")");
    }
    return true;
}
