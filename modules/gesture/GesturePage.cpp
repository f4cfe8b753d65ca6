#include "GesturePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "BaseMap.h"
#include "PageTheme.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

// Scrubbing and the drawn preview follow the path at this many points.
constexpr int previewPoints = 20;

bool inRange(glm::vec2 p) {
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

const char* const xAddress = "/global/control/x";
const char* const yAddress = "/global/control/y";

}  // namespace

bool readGesturePageData(const ofJson& json, GesturePageData& out) {
    if (!json.is_object()) return false;
    GesturePageData data;
    auto list = json.find("gestures");
    if (list != json.end() && !list->is_null()) {
        if (!list->is_array()) return false;
        data.gestures.reserve(list->size());
        for (const ofJson& element : *list) {
            if (!element.is_object()) return false;
            auto name = element.find("name");
            if (name == element.end() || !name->is_string()) return false;
            GesturePageData::Entry entry;
            entry.name = name->get<std::string>();
            auto samples = element.find("data");
            if (samples != element.end() && !Gesture::readJson(*samples, entry.gesture))
                return false;
            data.gestures.push_back(std::move(entry));
        }
    }
    if (!Page::midiLoadable(json)) return false;
    out = std::move(data);
    return true;
}

GesturePage::GesturePage() {
    sendsValues = false;
    sendsMultiValues = true;
    sendsStrings = false;
    alwaysReceiveMouse = true;
}

std::string GesturePage::gestureName(int n) {
    std::string name = std::to_string(n);
    return name.size() == 1 ? "0" + name : name;
}

void GesturePage::setup(const std::string& name, int /*mapWidth*/, int /*mapHeight*/, int width,
                        ofTrueTypeFont pageFont, int /*queueBound*/) {
    // The queue bound is not kept: the queue never holds more than one
    // update's two values.
    panelWidth = width;
    square = fitSquare(ofGetWidth() - panelWidth, ofGetHeight());
    setupGui(name);
    font = std::move(pageFont);
}

void GesturePage::setupGui(const std::string& name) {
    theme = PageTheme::shared();
    panel = std::make_unique<PagePanel>();
    panel->addHeader(name, false);

    controlFolder = panel->addFolder("Control");
    controlFolder->addSlider("x", 0, 1, 0);
    controlFolder->addSlider("y", 0, 1, 0);
    controlFolder->addToggle("MIDI Learn", false)->setName("Learn");
    controlFolder->addButton("Clear mappings");

    transportFolder = panel->addFolder("Transport");
    ofxDatGuiToggle* record = transportFolder->addToggle("Record", false);
    transportFolder->addButton("Play");
    transportFolder->addToggle("Loop", false);
    transportFolder->addButton("Stop");
    transportFolder->addButton("Next");
    transportFolder->addButton("Previous");
    transportFolder->addButton("Random");
    transportFolder->addSlider("Scrub", 0, 1, 0);

    panel->addBreak();
    ofxDatGuiButton* remove = panel->addButton("Delete gesture");
    remove->setName("Delete");
    panel->addBreak();

    controlFolder->collapse();
    transportFolder->collapse();
    panel->onButtonEvent(this, &GesturePage::onButtonEvent);
    panel->onToggleEvent(this, &GesturePage::onToggleEvent);
    panel->onSliderEvent(this, &GesturePage::onSliderEvent);
    panel->setAutoDraw(false);
    panel->setOpacity(0.5f);
    panel->setTheme(theme);
    panel->setWidth(panelWidth, 0.3f);
    panel->setPosition(int(square.x + square.width), 0);
    panel->setVisible(false);
    panel->setEnabled(false);
    // After the theme, which sets stripes and borders back to its own.
    record->setStripeColor(ofColor(125, 30, 30));
    for (ofxDatGuiComponent* item : {static_cast<ofxDatGuiComponent*>(controlFolder),
                                     static_cast<ofxDatGuiComponent*>(transportFolder),
                                     static_cast<ofxDatGuiComponent*>(remove)})
        item->setBorder(borderColor, 0);
    panel->update();
    panelHeight = panel->getHeight();

    gestureList = std::make_unique<ofxDatGuiScrollView>("Gestures", 5);
    gestureList->onScrollViewEvent(this, &GesturePage::onScrollViewEvent);
    gestureList->setAutoDraw(false);
    gestureList->setOpacity(0.5f);
    gestureList->setTheme(theme);
    gestureList->setBackgroundColor(ofColor(140));
    gestureList->setWidth(panelWidth - 1, 0.3f);
    gestureList->setHeight(300);
    placeList();
    gestureList->setVisible(false);
    gestureList->setEnabled(false);

    // Page::resize places it; this page never shows it.
    sortPanel = std::make_unique<PagePanel>();
    sortPanel->addHeader("Select features", false);
    sortPanel->setTheme(theme);
    sortPanel->setAutoDraw(false);
    sortPanel->setVisible(false);
    sortPanel->setEnabled(false);
    sortPanel->setPosition(int(square.x), 0);
}

void GesturePage::placeList() {
    // Directly below the panel, one pixel in from its left edge.
    gestureList->setPosition(panel->getX() + 1, panelHeight);
}

void GesturePage::resize(int w, int h) {
    Page::resize(w, h);
    placeList();
    gestureList->update();
}

// --- Core ---------------------------------------------------------------

void GesturePage::startRecording() {
    recording = true;
    currentGesture.clear();
}

void GesturePage::finishRecording() {
    if (currentGesture.size() < 2) {
        recording = false;
        return;
    }
    const std::string name = gestureName(nameCounter);
    currentGesture.sortByTime();
    storeGesture(currentGesture, name);
    // Held at the largest int rather than overflowing: a loaded name may
    // have raised the counter that far.
    if (nameCounter < INT_MAX) ++nameCounter;
    recording = false;
    position = {-1, -1};
    previewLine = currentGesture.polyline().getResampledByCount(previewPoints);
}

void GesturePage::storeGesture(Gesture gesture, const std::string& name) {
    gestures[name] = std::move(gesture);
    if (std::find(gestureNames.begin(), gestureNames.end(), name) == gestureNames.end()) {
        gestureNames.push_back(name);
        gestureList->add("gesture " + name);
    }
    currentIndex = int(gestureNames.size()) - 1;
}

void GesturePage::selectGesture(int index) {
    if (index < 0 || index >= int(gestureNames.size())) return;
    auto stored = gestures.find(gestureNames[std::size_t(index)]);
    if (stored == gestures.end()) return;
    currentIndex = index;
    currentName = stored->first;
    currentGesture = stored->second;
    previewLine = currentGesture.polyline().getResampledByCount(previewPoints);
}

void GesturePage::next() {
    if (gestureNames.empty() || currentIndex < 0) return;
    int i = currentIndex + 1;
    if (i >= int(gestureNames.size())) i = 0;
    selectGesture(i);
}

void GesturePage::previous() {
    if (gestureNames.empty() || currentIndex < 0) return;
    int i = currentIndex - 1;
    if (i < 0) i = int(gestureNames.size()) - 1;
    selectGesture(i);
}

void GesturePage::random() {
    if (gestureNames.empty()) return;
    const int i = std::rand() % int(gestureNames.size());
    currentIndex = i;
    selectGesture(i);
}

void GesturePage::play() {
    if (currentGesture.size() < 1) return;
    playedLine.clear();
    playbackGesture = currentGesture;
    playing = true;
    playIndex = 0;
    lastPlayTime = 0;
    lastUpdateTime = ofGetElapsedTimeMillis();
}

void GesturePage::stop() {
    playedLine.clear();
    playIndex = 0;
    playing = false;
    position = {-1, -1};
}

void GesturePage::scrub(float f) {
    if (!(f >= 0 && f <= 1)) return;
    const int n = int(previewLine.size());
    if (n < 2) {
        position = {0, 0};
        return;
    }
    const float at = float(n - 1) * f;
    const int i = std::min(int(at), n - 2);
    const float t = at - float(i);
    const glm::vec3& a = previewLine[std::size_t(i)];
    const glm::vec3& b = previewLine[std::size_t(i + 1)];
    position = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

void GesturePage::deleteGesture() {
    currentGesture.clear();
    previewLine.clear();
    const std::string name = currentName;
    gestures.erase(name);
    if (ofxDatGuiButton* item = gestureList->getItemByName("gesture " + name))
        gestureList->remove(item);
    auto listed = std::find(gestureNames.begin(), gestureNames.end(), name);
    if (listed != gestureNames.end()) gestureNames.erase(listed);
    const int count = int(gestureNames.size());
    currentIndex = count - 1;
    // The next-to-last remaining entry, not the last.
    if (count > 0) selectGesture(count >= 2 ? count - 2 : 0);
}

// --- Per frame ----------------------------------------------------------

void GesturePage::update() {
    if (playing)
        playbackStep();
    else
        samplingStep();
    outputStep();
    upkeep();
}

void GesturePage::playbackStep() {
    const std::uint64_t now = ofGetElapsedTimeMillis();
    const double frame = double(now - lastUpdateTime);
    lastUpdateTime = now;
    if (playIndex < playbackGesture.size()) {
        const Point& sample = playbackGesture.sample(playIndex);
        const double elapsed = double(now) - lastPlayTime;
        const double dt = double(sample.getParameter("dt"));
        // At most one sample per update, and none before its "dt" has
        // passed since the one before it.
        if (playIndex > 0 && elapsed < dt) return;
        position = sample.position;
        playedLine.addVertex(position.x, position.y, 0);
        // The next sample's wait is counted from when this one was due, so
        // that waiting for whole frames does not add up over the samples,
        // but never from more than a frame ago: a playback held back (by
        // slow frames or the one sample per update) does not catch up, and
        // no pause is shortened by more than a frame.
        if (playIndex > 0)
            lastPlayTime = std::max(lastPlayTime + dt, double(now) - frame);
        else
            lastPlayTime = double(now);
        ++playIndex;
        return;
    }
    stop();
    if (loop) play();
}

void GesturePage::samplingStep() {
    if (!recording || !inRange(position)) return;
    currentGesture.addPoint(float(ofGetElapsedTimeMillis()), Point(position));
}

void GesturePage::outputStep() {
    if (position.x != lastPosition.x || position.y != lastPosition.y) {
        multiValueQueue.clear();
        if (inRange(position)) {
            multiValueQueue.push_back({xAddress, position.x});
            multiValueQueue.push_back({yAddress, position.y});
        }
    }
    lastPosition = position;
}

void GesturePage::upkeep() {
    panel->setEnabled(shown);
    panel->setVisible(shown);
    panel->update();
    if (panel->getHeight() != panelHeight) {
        // The list follows the panel's lower edge as folders open and close.
        panelHeight = panel->getHeight();
        placeList();
    }
    gestureList->setVisible(shown);
    gestureList->setEnabled(shown);
    gestureList->update();
}

// --- Input --------------------------------------------------------------

void GesturePage::mouseDragged(int x, int y, int button) {
    mouseInside = square.inside(float(x), float(y));
    if (button == 0 && mouseInside) position = normalizeInRect({float(x), float(y)}, square);
}

void GesturePage::mouseReleased(int x, int y, int button) {
    if (button == 0 && square.inside(float(x), float(y))) position = {-1, -1};
}

void GesturePage::applyMidiMapping(const std::string& /*port*/, int channel, int control, float v) {
    if (channel < 0 || channel > 16 || control < 0 || control > 127 || !(v >= 0 && v <= 1)) return;
    const std::string key = sourceKey(channel, control);
    // The controls first: what they do must not change the table under the loop.
    std::vector<std::string> controls;
    for (const auto& [controlKey, source] : midiMappings)
        if (source == key) controls.push_back(controlKey);
    for (const std::string& controlKey : controls) {
        const std::size_t slash = controlKey.find('/');
        // A bare kind without a control's name (only hand-edited data has
        // one) names nothing and is ignored.
        if (slash == std::string::npos) continue;
        const std::string kind = controlKey.substr(0, slash);
        const std::string name = controlKey.substr(slash + 1);
        if (kind == "toggle") {
            const bool on = v >= 0.75f;
            if (ofxDatGuiToggle* toggle = panel->getToggle(name)) toggle->setChecked(on, false);
            if (name == "Record") {
                if (on)
                    startRecording();
                else
                    finishRecording();
            } else if (name == "Loop") {
                loop = on;
            }
        } else if (kind == "button") {
            if (v < 0.75f) continue;
            if (name == "Next")
                next();
            else if (name == "Previous")
                previous();
            else if (name == "Random")
                random();
            else if (name == "Play")
                play();
            else if (name == "Stop")
                stop();
        } else if (kind == "slider") {
            if (ofxDatGuiSlider* slider = panel->getSlider(name)) slider->setValue(v, false);
            if (name == "x")
                position.x = v;
            else if (name == "y")
                position.y = 1 - v;
            else if (name == "Scrub")
                scrub(v);
        }
    }
}

void GesturePage::setControl(const std::string& address, float value) {
    // Not a number would stick in the position and be drawn and compared
    // as one; it is dropped like a MIDI value outside 0..1.
    if (std::isnan(value)) return;
    const std::vector<std::string> parts = splitAt(address, '/');
    if (parts.size() < 2) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const std::string& group = parts[0];
    const std::string& name = parts[1];
    if (group == "control") {
        if (name == "x")
            position.x = value;
        else if (name == "y")
            position.y = value;
    } else if (group == "transport") {
        if (name == "scrub") {
            scrub(value);
        } else if (name == "record") {
            if (value == 1)
                startRecording();
            else if (value == 0)
                finishRecording();
        } else if (name == "next") {
            next();
        } else if (name == "previous") {
            previous();
        } else if (name == "random") {
            random();
        } else if (name == "play") {
            play();
        } else if (name == "stop") {
            stop();
        }
    }
}

void GesturePage::onButtonEvent(ofxDatGuiButtonEvent e) {
    const std::string& name = e.target->getName();
    if (name == "Delete") {
        deleteGesture();
        return;
    }
    if (name == "Clear mappings") {
        clearMidiMappings();
        return;
    }
    if (name != "Play" && name != "Stop" && name != "Next" && name != "Previous" &&
        name != "Random")
        return;
    if (controlLearn) {
        selectedControl = "button/" + name;
        return;
    }
    if (name == "Play")
        play();
    else if (name == "Stop")
        stop();
    else if (name == "Next")
        next();
    else if (name == "Previous")
        previous();
    else
        random();
}

void GesturePage::onToggleEvent(ofxDatGuiToggleEvent e) {
    const std::string& name = e.target->getName();
    if (name == "Learn") {
        controlLearn = e.checked;
        return;
    }
    if (name != "Record" && name != "Loop") return;
    if (controlLearn) {
        selectedControl = "toggle/" + name;
        e.target->setChecked(false, false);
        return;
    }
    if (name == "Loop")
        loop = e.checked;
    else if (e.checked)
        startRecording();
    else
        finishRecording();
}

void GesturePage::onSliderEvent(ofxDatGuiSliderEvent e) {
    const std::string& name = e.target->getName();
    if (name != "x" && name != "y" && name != "Scrub") return;
    if (controlLearn) {
        selectedControl = "slider/" + name;
        return;
    }
    const float v = float(e.value);
    if (name == "x")
        position.x = v;
    else if (name == "y")
        position.y = 1 - v;
    else
        scrub(v);
}

void GesturePage::onScrollViewEvent(ofxDatGuiScrollViewEvent e) {
    if (!e.target) return;
    const std::vector<std::string> pieces = splitAt(e.target->getLabel(), ' ');
    if (pieces.size() < 2) return;
    auto listed = std::find(gestureNames.begin(), gestureNames.end(), pieces[1]);
    if (listed != gestureNames.end()) selectGesture(int(listed - gestureNames.begin()));
}

// --- Page data ----------------------------------------------------------

ofJson GesturePage::saveJson() {
    ofJson json = ofJson::object();
    if (!gestures.empty()) {
        ofJson list = ofJson::array();
        for (const auto& [name, gesture] : gestures)
            list.push_back({{"data", gesture.saveJson()}, {"name", name}});
        json["gestures"] = std::move(list);
    }
    saveMidi(json);
    return json;
}

bool GesturePage::loadJson(const ofJson& json) {
    GesturePageData data;
    if (!readGesturePageData(json, data)) return false;
    // The table gives way to the data's; labels of controls mapped before
    // stay as they were.
    midiMappings.clear();
    loadMidi(json);
    nameCounter = 0;
    for (GesturePageData::Entry& entry : data.gestures) {
        nameCounter = std::max(nameCounter, ofToInt(entry.name));
        storeGesture(std::move(entry.gesture), entry.name);
        next();
    }
    if (nameCounter < INT_MAX) ++nameCounter;
    return true;
}

// --- Drawing ------------------------------------------------------------

void GesturePage::drawGesture(float x, float y, float w, float h) {
    auto drawMapped = [&](const ofPolyline& line) {
        drawn.clear();
        for (const glm::vec3& v : line.getVertices())
            drawn.addVertex(x + w * v.x, y + h * v.y, 0);
        drawn.draw();
    };
    ofSetColor(255);
    ofDrawRectangle(x, y, w, h);
    // Without a palette (its file missing or empty) the line is drawn black.
    ofSetColor(palette.empty() ? ofColor(0) : palette.front());
    drawMapped(currentGesture.polyline());
    ofSetColor(100, 20, 20);
    ofDrawCircle(x + w * position.x, y + h * position.y, 5);
    drawMapped(playedLine);
    if (!recording && !currentName.empty()) {
        ofSetColor(50);
        font.drawString(
            "Gesture: " + currentName + ": " + std::to_string(currentGesture.size()) + " points",
            x + 10, y + h - 10);
    }
}

void GesturePage::draw() {
    ofPushStyle();
    drawGesture(float(int(square.x)), float(int(square.y)), float(int(square.width)),
                float(int(square.height)));
    ofSetColor(50);
    ofDrawRectangle(square.x + square.width, 0, float(panelWidth), square.height);
    panel->draw();
    const float listX = float(gestureList->getX());
    const float listY = float(gestureList->getY());
    const float listHeight = float(gestureList->getHeight());
    ofSetColor(140);
    ofDrawRectangle(listX, listY, float(panelWidth - 2), listHeight + 5);
    gestureList->draw();
    if (gestureList->getNumItems() == 0) {
        ofSetColor(110);
        font.drawString("gestures", listX + float(panelWidth) / 2 - 30, listY + listHeight / 2);
    }
    ofPopStyle();
}

void GesturePage::drawThumbnail(int x, int y, int w, int h, int margin) {
    ofPushStyle();
    ofSetColor(0);
    ofDrawRectangle(float(x), float(y), float(w), float(h));
    const int half = margin / 2;
    drawGesture(float(x + half), float(y + half), float(w - margin), float(h - margin));
    ofPopStyle();
}
