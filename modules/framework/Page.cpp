/*
 * Keeps a page's MIDI mappings (control name to source key), their modes, the takeover state and
 * the last value sent back for each mapping, and its panels laid out beside a square drawing area.
 * midiInput checks each message and then either learns a mapping or hands the message to
 * applyMappings. applyMappings drives applyMidiMapping once for the plain mappings and once for
 * each moded mapping; applyingOnly tells forMappedControls which mappings a pass covers.
 * collectMidiFeedback queues a value only when it differs from fedBack, so each caller that clears
 * fedBack makes every feedback mapping send again. Loading checks its data with midiLoadable
 * before any mapping changes.
 */
#include "Page.h"

#include <algorithm>
#include <cmath>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {

// Keeps the newest `bound` messages by dropping from the front. With size 5 and bound 3, the first
// two go; a negative bound empties the queue.
void enforceBound(std::vector<ValueMessage>& queue, int bound) {
    std::size_t keep = std::size_t(std::max(bound, 0));
    if (queue.size() > keep) queue.erase(queue.begin(), queue.end() - std::ptrdiff_t(keep));
}

}  // namespace

void Page::pushValue(const ValueMessage& message, std::vector<ValueMessage>& queue) const {
    queue.push_back(message);
    enforceBound(queue, queueBound);
}

// The bound applies after the whole batch, so a batch longer than the bound keeps only its last
// messages.
void Page::pushValues(const std::vector<ValueMessage>& messages,
                      std::vector<ValueMessage>& queue) const {
    queue.insert(queue.end(), messages.begin(), messages.end());
    enforceBound(queue, queueBound);
}

// Gives the largest square centred in w by h. For 800 by 600, the square is at x 100, y 0, with
// side 600.
ofRectangle Page::fitSquare(int w, int h) {
    int side = std::min(w, h);
    return ofRectangle(float(w - side) * 0.5f, float(h - side) * 0.5f, float(side), float(side));
}

// The panel's width is taken off the right of the window first. With w 1000, panelWidth 300 and h
// 600: available is 700, side 600, the square sits at x 50 and the panel at x 650.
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

// Expects panel to exist. It sits at the square's right edge, and the page draws it rather than
// the library.
void Page::finishMainPanel(const std::shared_ptr<const ofxDatGuiTheme>& theme) {
    panel->setAutoDraw(false);
    panel->setOpacity(0.5f);
    panel->setTheme(theme);
    panel->setWidth(panelWidth, PagePanel::labelShare);
    panel->setPosition(int(square.x + square.width), 0);
    panel->setVisible(false);
    panel->setEnabled(false);
}

// The sort panel sits at the square's left edge, hidden and disabled like the main panel.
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

// Matching controls are collected before apply runs, so apply cannot disturb the walk over
// midiMappings. An unset applyingOnly lets every mapping through. An empty one lets only mappings
// with no mode, or a plain mode, through. A name lets that control alone through.
void Page::forMappedControls(const std::string& key,
                             const std::function<void(const ControlKey& control)>& apply) const {
    std::vector<ControlKey> controls;
    for (const auto& [control, source] : midiMappings) {
        if (applyingOnly) {
            const bool plain = !mappingModes.count(control) || mappingModes.at(control).isPlain();
            if (applyingOnly->empty() ? !plain : *applyingOnly != control) continue;
        }
        if (source == key)
            if (std::optional<ControlKey> parsed = parseControlKey(control))
                controls.push_back(std::move(*parsed));
    }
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
    feedbackQueue.clear();
    valueQueue.clear();
    editQueue.clear();
    multiValueQueue.clear();
    stringOutputs.clear();
}

// A page that was already shown and is selected again only refreshes the mode toggles. A page
// deselected while already hidden is left as it is.
void Page::setSelected(bool selected) {
    // Shown again: the controllers learn where its controls stand.
    if (selected && !shown) fedBack.clear();
    if (selected) showMappingMode();
    if (!shown || selected) {
        shown = selected;
        mouseInside = selected;
        return;
    }
    // The page leaves the screen: learning stops with it, and the learn
    // toggles ("controlLearn" on map pages, "Learn" on the generators) show
    // it without firing their events.
    if (panel) {
        // The learn toggles are unchecked only for the kind of learning that was on.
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

// Channels 0 through 16 are accepted. The page is marked changed even for a message that is then
// refused.
void Page::midiInput(const std::string& port, int channel, int control, float value) {
    // A mapped control may move, a mapping be learned, a parameter taken.
    noteDataChanged();
    // NaN fails both comparisons and is refused with the rest.
    if (channel < 0 || channel > 16 || control < 0 || control > 127 ||
        !(value >= 0.0f && value <= 1.0f))
        return;
    std::string key = sourceKey(channel, control);
    if (!controlLearn) {
        applyMappings(port, channel, control, key, value);
        learnParameter(port, channel, control, value);
        return;
    }
    // A source that any mapping already uses is not learned again, so learning never maps one
    // source to two controls. Loaded data can still do so.
    bool used = std::any_of(midiMappings.begin(), midiMappings.end(),
                            [&](const auto& mapping) { return mapping.second == key; });
    if (!used && !selectedControl.empty()) {
        midiMappings[selectedControl] = key;
        noteEdited();
        // A newly learned source starts without a takeover, so a pickup must catch the control
        // afresh.
        takeovers.erase(selectedControl);
        if (std::optional<ControlKey> picked = parseControlKey(selectedControl))
            if (ofxDatGuiComponent* learned = findControl(*picked))
                learned->setLabelNote(mappingNote(SourceKey::of(channel, control)));
    }
    learnParameter(port, channel, control, value);
}

void Page::applyMappings(const std::string& port, int channel, int control, const std::string& key,
                         float value) {
    // No stored modes means every mapping is plain and none sends feedback, so one pass covers all
    // of them.
    if (mappingModes.empty()) {
        applyMidiMapping(port, channel, control, value);
        return;
    }
    // The plain mappings first, all at once, as ever; then each other one
    // with the value its mode makes of the incoming one.
    std::vector<std::string> moded;
    for (const auto& [name, mode] : mappingModes) {
        auto mapping = midiMappings.find(name);
        if (!mode.isPlain() && mapping != midiMappings.end() && mapping->second == key)
            moded.push_back(name);
    }
    applyingOnly = std::string();
    applyMidiMapping(port, channel, control, value);
    for (const std::string& name : moded) {
        std::optional<ControlKey> parsed = parseControlKey(name);
        // A mode that is not plain acts on sliders only; toggles and buttons mapped with such a
        // mode are skipped here.
        if (!parsed || parsed->kind != ControlKey::Kind::slider) continue;
        std::optional<float> current = mappedControlValue(*parsed);
        if (!current) continue;
        std::optional<float> next =
            resolveMidiValue(mappingModes.at(name), takeovers[name], value, *current);
        if (!next) continue;
        applyingOnly = name;
        applyMidiMapping(port, channel, control, *next);
        // What the control made of it, so that a pickup knows its own move.
        if (std::optional<float> now = mappedControlValue(*parsed)) takeovers[name].lastSet = *now;
    }
    // Reset so that later calls through forMappedControls see every mapping again.
    applyingOnly.reset();
    // What the mappings did is what the controller shows: not sent back.
    for (const auto& [name, mode] : mappingModes) {
        auto mapping = midiMappings.find(name);
        if (!mode.feedback || mapping == midiMappings.end() || mapping->second != key) continue;
        if (std::optional<ControlKey> parsed = parseControlKey(name))
            if (std::optional<float> now = mappedControlValue(*parsed))
                fedBack[name] = int(std::lround(std::clamp(*now, 0.0f, 1.0f) * 127.0f));
    }
}

// Only appends to feedbackQueue; the queue empties in clearQueues. A slider at 0.5 gives
// lround(63.5), which is 64.
const std::vector<MidiFeedback>& Page::collectMidiFeedback() {
    for (const auto& [name, mode] : mappingModes) {
        if (!mode.feedback) continue;
        auto mapping = midiMappings.find(name);
        if (mapping == midiMappings.end()) continue;
        std::optional<SourceKey> source = parseSourceKey(mapping->second);
        std::optional<ControlKey> control = parseControlKey(name);
        if (!source || !control) continue;
        std::optional<float> now = mappedControlValue(*control);
        if (!now || !std::isfinite(*now)) continue;
        const int value = int(std::lround(std::clamp(*now, 0.0f, 1.0f) * 127.0f));
        auto sent = fedBack.find(name);
        if (sent != fedBack.end() && sent->second == value) continue;
        fedBack[name] = value;
        feedbackQueue.push_back({ofToInt(source->channel), ofToInt(source->control), value});
    }
    return feedbackQueue;
}

namespace {

// The step slider counts in MIDI steps: 1/127 of the control's range each.
constexpr double kStepsPerRange = 127.0;

}  // namespace

void Page::addMappingItems(ofxDatGuiItems& items) {
    items.addToggle("MIDI feedback", false)->setName("midiFeedback");
    items.addToggle("Pickup", false)->setName("midiPickup");
    items.addToggle("Relative 1", false)->setName("midiRelative1");
    items.addToggle("Relative 2", false)->setName("midiRelative2");
    // 0.1 to 16 MIDI steps an encoder tick: from fine to coarse, the plain
    // step 1 near the track's start. A mode given a step beyond them by page
    // data keeps it until the slider moves.
    ofxDatGuiSlider* step =
        items.addSlider("Step", 0.1, 16, MidiMappingMode::kDefaultStep * kStepsPerRange);
    step->setName("midiStep");
    step->setPrecision(1);
    items.addDropdown("Feedback out: none", {})->setName("midiFeedbackOutput");
    items.onDropdownEvent([this](ofxDatGuiDropdownEvent e) { takeFeedbackOutput(e); });
    showFeedbackOutput();
}

// Returns whether the event belonged to the step slider. With no control selected, the slider is
// put back to the default without firing an event.
bool Page::takeMappingSlider(const ofxDatGuiSliderEvent& e) {
    if (e.target->getName() != "midiStep") return false;
    if (selectedControl.empty()) {
        e.target->setValue(MidiMappingMode::kDefaultStep * kStepsPerRange, false);
        return true;
    }
    MidiMappingMode mode = getMappingMode(selectedControl);
    // The slider's least value keeps the step above 0.
    mode.step = float(std::clamp(e.value / kStepsPerRange, 1e-4, 1.0));
    // The plain step exactly, as it was before the slider moved.
    if (std::abs(e.value - MidiMappingMode::kDefaultStep * kStepsPerRange) < 1e-9)
        mode.step = MidiMappingMode::kDefaultStep;
    setMappingMode(selectedControl, mode);
    return true;
}

void Page::takeFeedbackOutput(const ofxDatGuiDropdownEvent& e) {
    if (!e.target || e.target->getName() != "midiFeedbackOutput") return;
    // Index 0 is the empty device, shown as "none".
    if (e.child < 0 || std::size_t(e.child) >= feedbackChoices.size()) return;
    setFeedbackDevice(feedbackChoices[std::size_t(e.child)]);
}

void Page::setFeedbackDevice(std::string device) {
    noteDataChanged();
    // Another output: the controller there learns where the controls stand.
    if (device != feedbackDevice) fedBack.clear();
    feedbackDevice = std::move(device);
    showFeedbackOutput();
}

void Page::setMidiOutputChoices(const std::vector<std::string>& devices) {
    // An unchanged list leaves the dropdown untouched.
    if (devices == knownOutputs) return;
    knownOutputs = devices;
    showFeedbackOutput();
}

void Page::showFeedbackOutput() {
    ofxDatGuiDropdown* dropdown = panel ? panel->getDropdown("midiFeedbackOutput") : nullptr;
    if (!dropdown) return;
    // Known outputs follow the empty choice. A chosen device that is not among them is added at
    // the end, so a saved device that is not connected still shows. For example, known {"A"} with
    // device "B" gives choices {"", "A", "B"}, shown as none, A, B, with B selected.
    std::vector<std::string> choices = {""};
    choices.insert(choices.end(), knownOutputs.begin(), knownOutputs.end());
    if (std::find(choices.begin(), choices.end(), feedbackDevice) == choices.end())
        choices.push_back(feedbackDevice);
    // Options are rebuilt only when the choices change, or when the dropdown holds a different
    // number of options.
    if (choices != feedbackChoices || dropdown->size() != int(choices.size())) {
        feedbackChoices = std::move(choices);
        std::vector<std::string> labels = feedbackChoices;
        labels.front() = "none";
        dropdown->setOptions(labels);
    }
    const auto chosen = std::find(feedbackChoices.begin(), feedbackChoices.end(), feedbackDevice);
    dropdown->select(int(chosen - feedbackChoices.begin()));
    dropdown->setLabel("Feedback out: " + (feedbackDevice.empty() ? "none" : feedbackDevice));
}

// Returns whether the event belonged to one of the four mode toggles. The two relative toggles
// share the one encoding field, so checking one replaces the other. Unchecking the toggle that is
// not in use leaves the encoding as it was.
bool Page::takeMappingToggle(const ofxDatGuiToggleEvent& e) {
    const std::string& name = e.target->getName();
    if (name != "midiFeedback" && name != "midiPickup" && name != "midiRelative1" &&
        name != "midiRelative2")
        return false;
    if (selectedControl.empty()) {
        e.target->setChecked(false, false);
        return true;
    }
    MidiMappingMode mode = getMappingMode(selectedControl);
    if (name == "midiFeedback") {
        mode.feedback = e.checked;
    } else if (name == "midiPickup") {
        mode.pickup = e.checked;
    } else {
        const MidiEncoding encoding =
            name == "midiRelative1" ? MidiEncoding::relative1 : MidiEncoding::relative2;
        if (e.checked)
            mode.encoding = encoding;
        else if (mode.encoding == encoding)
            mode.encoding = MidiEncoding::absolute;
    }
    setMappingMode(selectedControl, mode);
    // showMappingMode skips a control it has already shown. Clearing modeShownFor makes it redraw
    // every toggle, including the other relative toggle.
    modeShownFor.clear();
    showMappingMode();
    return true;
}

void Page::showMappingMode() {
    if (!panel || selectedControl == modeShownFor) return;
    modeShownFor = selectedControl;
    const MidiMappingMode mode = getMappingMode(selectedControl);
    auto show = [this](const char* name, bool on) {
        if (ofxDatGuiToggle* t = panel->getToggle(name)) t->setChecked(on, false);
    };
    show("midiFeedback", mode.feedback);
    show("midiPickup", mode.pickup);
    show("midiRelative1", mode.encoding == MidiEncoding::relative1);
    show("midiRelative2", mode.encoding == MidiEncoding::relative2);
    if (ofxDatGuiSlider* step = panel->getSlider("midiStep"))
        step->setValue(double(mode.step) * kStepsPerRange, false);
}

MidiMappingMode Page::getMappingMode(const std::string& control) const {
    auto mode = mappingModes.find(control);
    return mode == mappingModes.end() ? MidiMappingMode{} : mode->second;
}

// A mode equal to the default is removed rather than stored, which is what lets applyMappings take
// mappingModes.empty() to mean that all mappings are plain. The takeover is dropped so that a
// pickup starts afresh under the new mode.
void Page::setMappingMode(const std::string& control, const MidiMappingMode& mode) {
    noteDataChanged();
    takeovers.erase(control);
    // Feedback turned on sends the value at once.
    fedBack.erase(control);
    if (mode.isDefault())
        mappingModes.erase(control);
    else
        mappingModes[control] = mode;
}

// A button has no value, and neither has a control missing from the panel; both give nothing.
std::optional<float> Page::mappedControlValue(const ControlKey& control) const {
    if (!panel) return std::nullopt;
    if (control.kind == ControlKey::Kind::slider) {
        if (const ofxDatGuiSlider* slider = panel->getSlider(control.name))
            return float(slider->getValue());
    } else if (control.kind == ControlKey::Kind::toggle) {
        if (const ofxDatGuiToggle* toggle = panel->getToggle(control.name))
            return toggle->getChecked() ? 1.0f : 0.0f;
    }
    return std::nullopt;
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

// Data that midiLoadable refuses leaves everything as it was. Otherwise all MIDI data, the
// feedback device included, is cleared before loadJson runs.
bool Page::restoreJson(const ofJson& json) {
    noteDataChanged();
    if (!midiLoadable(json)) return false;
    clearMidiData();
    return loadJson(json);
}

void Page::clearMidiData() {
    clearMidiMappings();
    setFeedbackDevice({});
}

void Page::clearMidiMappings() {
    noteDataChanged();
    // Label notes are cleared while the mapped names are still at hand.
    for (const auto& mapping : midiMappings) {
        std::optional<ControlKey> key = parseControlKey(mapping.first);
        if (!key) continue;
        if (ofxDatGuiComponent* control = findControl(*key)) control->setLabelNote("");
    }
    midiMappings.clear();
    mappingModes.clear();
    takeovers.clear();
    fedBack.clear();
}

void Page::saveMidi(ofJson& data) const {
    // Data that is neither an object nor null is left untouched. Null becomes an object once a key
    // is written. "midi" is created only when there is at least one mapping.
    if (!data.is_object() && !data.is_null()) return;
    // Chosen before the mappings it serves are learned, it is kept too.
    if (!feedbackDevice.empty()) data["midi feedback output"] = feedbackDevice;
    for (const auto& [control, source] : midiMappings) {
        ofJson& midi = data["midi"];
        // Whatever else stood under "midi" gives way to the mappings.
        if (!midi.is_array()) midi = ofJson::array();
        ofJson entry = {{"name", control}, {"value", source}};
        if (auto mode = mappingModes.find(control); mode != mappingModes.end())
            writeMidiMappingMode(mode->second, entry);
        midi.push_back(std::move(entry));
    }
}

bool Page::midiLoadable(const ofJson& data) {
    // Data that is not an object counts as loadable, with nothing in it to take.
    if (!data.is_object()) return true;
    if (auto out = data.find("midi feedback output"); out != data.end() && !out->is_string())
        return false;
    if (!data.contains("midi")) return true;
    const ofJson& midi = data["midi"];
    if (!midi.is_array()) return false;
    for (const ofJson& element : midi) {
        if (!element.is_object()) return false;
        auto name = element.find("name");
        auto value = element.find("value");
        if (name == element.end() || value == element.end() || !name->is_string() ||
            !value->is_string() || !parseSourceKey(value->get_ref<const std::string&>()) ||
            !readMidiMappingMode(element))
            return false;
    }
    return true;
}

// Adds to the mappings already held rather than replacing them; restoreJson clears them first. The
// feedback output is taken even when there is no "midi" key.
bool Page::loadMidi(const ofJson& data) {
    noteDataChanged();
    // Checked whole before anything is taken, so that a bad element leaves
    // the mappings as they were rather than half loaded.
    if (!midiLoadable(data)) return false;
    if (!data.is_object()) return true;
    if (auto out = data.find("midi feedback output"); out != data.end())
        setFeedbackDevice(out->get<std::string>());
    if (!data.contains("midi")) return true;
    // Every mapping with feedback sends where its control stands.
    fedBack.clear();
    for (const ofJson& element : data.at("midi")) {
        const std::string& name = element["name"].get_ref<const std::string&>();
        const std::string& value = element["value"].get_ref<const std::string&>();
        // midiLoadable has checked that every value reads as a source key.
        const SourceKey source = *parseSourceKey(value);
        // The source is stored as formatSourceKey writes it, not as the file spelled it. A name
        // that repeats keeps its last entry.
        midiMappings[name] = formatSourceKey(source);
        // setMappingMode also drops the takeover and stores only a mode that is not the default.
        setMappingMode(name, *readMidiMappingMode(element));
        std::optional<ControlKey> control = parseControlKey(name);
        if (!control) continue;
        if (ofxDatGuiComponent* mapped = findControl(*control))
            mapped->setLabelNote(mappingNote(source));
    }
    return true;
}

// The box is capped at the square's width, centred across the square and centred on y vertically.
// At scale 1 the pad is 8, so a line height of 20 gives a box 36 high.
void Page::drawSquareNote(const std::string& text, float y) {
    if (text.empty() || square.width <= 0) return;
    const float scale = std::max(1.0f, ofGetWindowContentScale());
    const float pad = 8 * scale;
    const ofRectangle bounds = font.getStringBoundingBox(text, 0, 0);
    const float w = std::min(bounds.width + 2 * pad, square.width);
    const float h = font.getLineHeight() + 2 * pad;
    const float x = square.x + (square.width - w) * 0.5f;
    const float top = y - h * 0.5f;
    ofPushStyle();
    ofFill();
    ofSetColor(0x6E, 0x6E, 0x6E);
    ofDrawRectangle(x - 1, top - 1, w + 2, h + 2);
    ofSetColor(0xD8, 0xD8, 0xDB);
    ofDrawRectangle(x, top, w, h);
    ofSetColor(0x3C, 0x3C, 0x3C);
    font.drawString(text, x + pad, top + (h + 0.75f * font.getLineHeight()) * 0.5f);
    ofPopStyle();
}

// Draws a strip 3 pixels high (times the scale) along the square's top, with the note centred 12
// pixels (times the scale) below it.
void Page::drawActiveNote() {
    const float scale = std::max(1.0f, ofGetWindowContentScale());
    ofPushStyle();
    ofFill();
    ofSetColor(0x6E, 0x6E, 0x6E);
    ofDrawRectangle(square.x, square.y, square.width, 3 * scale);
    ofPopStyle();
    drawSquareNote("Active: untick \"Active\" to edit the map",
                   square.y + 3 * scale + font.getLineHeight() * 0.5f + 12 * scale);
}
