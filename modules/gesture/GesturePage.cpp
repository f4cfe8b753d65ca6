#include "GesturePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "BaseMap.h"
#include "PageTheme.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

// Scrubbing and the drawn preview follow the path at this many points.
constexpr int previewPoints = 20;

// A sample due less than this many milliseconds after the update plays in
// it rather than in the next: half a frame at 60 frames a second. A gesture
// recorded at the frame rate then plays one sample an update, on time,
// although its steps and the frames differ by a millisecond either way.
constexpr double playEarlyMs = 8;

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

const std::string xAddress = formatGlobalAddress(ControlAddress::control("x"));
const std::string yAddress = formatGlobalAddress(ControlAddress::control("y"));

// The panel's direction toggles, one ticked at a time.
struct DirectionItem {
    const char* name;
    GestureDirection direction;
};
constexpr DirectionItem directionItems[] = {{"Forward", GestureDirection::forward},
                                            {"Reverse", GestureDirection::reverse},
                                            {"Ping-pong", GestureDirection::pingPong}};

std::optional<GestureDirection> directionItem(const std::string& name) {
    for (const DirectionItem& item : directionItems)
        if (name == item.name) return item.direction;
    return std::nullopt;
}

bool transportSetting(const std::string& name) {
    return name == "Quantise" || directionItem(name).has_value();
}

}  // namespace

bool readGesturePageData(const ofJson& json, GesturePageData& out) {
    return readGesturePageData(json, out, nullptr);
}

bool readGesturePageData(const ofJson& json, GesturePageData& out, const ofJsonTables* tables) {
    if (!json.is_object()) return false;
    GesturePageData data;
    auto list = json.find("gestures");
    if (list != json.end() && !list->is_null()) {
        if (!list->is_array()) return false;
        data.gestures.reserve(list->size());
        std::unordered_set<std::string> names;
        names.reserve(list->size());
        for (std::size_t index = 0; index < list->size(); ++index) {
            const ofJson& element = (*list)[index];
            if (!element.is_object()) return false;
            auto name = element.find("name");
            if (name == element.end() || !name->is_string()) return false;
            GesturePageData::Entry entry;
            entry.name = name->get<std::string>();
            if (!names.insert(entry.name).second) {
                // The program never writes two gestures of one name; taking
                // such data would keep one of them and drop the others on
                // the next save, so the data is refused as it stands.
                ofLogWarning("Gesture")
                    << "page data holds two gestures named \"" << entry.name << "\": refused";
                return false;
            }
            auto samples = element.find("data");
            if (samples != element.end()) {
                auto table = tables ? tables->find("/gestures/" + std::to_string(index) + "/data")
                                    : ofJsonTables::const_iterator();
                // Read beside the data, which holds an empty array in its place.
                const bool read = tables && table != tables->end()
                                      ? Gesture::readTable(table->second, entry.gesture)
                                      : Gesture::readJson(*samples, entry.gesture);
                if (!read) return false;
            }
            data.gestures.push_back(std::move(entry));
        }
    }
    if (!readGestureTransport(json, data.transport)) return false;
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
    controlFolder->addToggle("MIDI learn", false)->setName("Learn");
    controlFolder->addButton("Clear MIDI mappings")->setName("Clear mappings");
    addMappingItems(*controlFolder);

    transportFolder = panel->addFolder("Transport");
    ofxDatGuiToggle* record = transportFolder->addToggle("Record", false);
    transportFolder->addButton("Play");
    transportFolder->addToggle("Loop", false);
    transportFolder->addButton("Stop");
    transportFolder->addButton("Next");
    transportFolder->addButton("Previous");
    transportFolder->addButton("Random");
    transportFolder->addSlider("Scrub", 0, 1, 0);
    transportFolder->addSlider("Speed", GestureTransport::minSpeed, GestureTransport::maxSpeed, 1);
    for (const DirectionItem& item : directionItems)
        transportFolder->addToggle(item.name, item.direction == GestureDirection::forward);
    transportFolder->addToggle("Quantise", false);

    panel->addBreak();
    ofxDatGuiButton* remove = panel->addButton("Delete gesture");
    remove->setName("Delete");
    panel->addBreak();

    controlFolder->collapse();
    transportFolder->collapse();
    panel->onButtonEvent(this, &GesturePage::onButtonEvent);
    panel->onToggleEvent(this, &GesturePage::onToggleEvent);
    panel->onSliderEvent(this, &GesturePage::onSliderEvent);
    finishMainPanel(theme);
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
    gestureList->setWidth(panelWidth - 1, PagePanel::labelShare);
    gestureList->setHeight(300);
    placeList();
    gestureList->setVisible(false);
    gestureList->setEnabled(false);

    // Page::resize places it; this page never shows it.
    sortPanel = makeSortPanel(theme, square);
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

void GesturePage::setMaxRecordingSamples(int samples) {
    maxRecordingSamples = std::max(2, samples);
}

void GesturePage::startRecording() {
    recording = true;
    boundReported = false;
    currentGesture.clear();
}

int GesturePage::freeNumber() const {
    auto taken = [&](int n) { return gestures.count(gestureName(n)) > 0; };
    // From the counter up; a loaded name may have raised it to the largest
    // int, and past that from 0 up. There are fewer gestures than ints, so
    // one number is free.
    for (int n = std::max(nameCounter, 0);; ++n) {
        if (!taken(n)) return n;
        if (n == INT_MAX) break;
    }
    int n = 0;
    while (taken(n))
        ++n;
    return n;
}

void GesturePage::finishRecording() {
    if (currentGesture.size() < 2) {
        recording = false;
        return;
    }
    // Never a stored gesture's name: a recording adds, it does not replace.
    const int number = freeNumber();
    const std::string name = gestureName(number);
    currentGesture.sortByTime();
    // Shared with the buffer, not copied.
    storeGesture(currentGesture, name);
    // The new recording is the current gesture: it is what the page shows,
    // and what "Delete" takes.
    currentName = name;
    nameCounter = number < INT_MAX ? number + 1 : number;
    recording = false;
    position = {-1, -1};
    previewLine = currentGesture.polyline().getResampledByCount(previewPoints);
}

void GesturePage::storeGesture(Gesture gesture, const std::string& name) {
    noteDataChanged();
    // gestureNames holds the names of gestures, each once: the map says
    // whether the name is new.
    if (gestures.insert_or_assign(name, std::move(gesture)).second) {
        gestureNames.push_back(name);
        gestureList->add("gesture " + name);
    }
    currentIndex = int(gestureNames.size()) - 1;
}

void GesturePage::selectGesture(int index) {
    if (index < 0 || index >= int(gestureNames.size())) return;
    auto stored = gestures.find(gestureNames[std::size_t(index)]);
    if (stored == gestures.end()) return;
    if (playing && transport.quantise) switchPending = true;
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
    clearPlayedLine();
    // Shared with the buffer, not copied.
    playbackGesture = currentGesture;
    playing = true;
    playIndex = 0;
    lastPlayTime = 0;
    switchPending = false;
}

void GesturePage::stop() {
    clearPlayedLine();
    playIndex = 0;
    playing = false;
    switchPending = false;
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
    noteDataChanged();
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

void GesturePage::setSpeed(double speed) {
    if (std::isnan(speed)) return;
    noteDataChanged();
    transport.speed = std::clamp(speed, GestureTransport::minSpeed, GestureTransport::maxSpeed);
    showTransport();
}

void GesturePage::setDirection(GestureDirection direction) {
    noteDataChanged();
    const GestureDirection was = transport.direction;
    transport.direction = direction;
    showTransport();
    if (direction == was || !playing || playIndex == 0) return;
    const int count = playbackGesture.size();
    if (playIndex >= runLength(count, was)) {
        // The run is over; the next update ends it as before.
        playIndex = runLength(count, direction);
        return;
    }
    // Turned round where it stands: the sample last played keeps its place
    // and the run goes on from it in the new direction.
    const int last = playIndex - 1;
    const int sample = runSample(count, was, last);
    playIndex = runPlace(count, direction, sample, runDescending(count, was, last)) + 1;
}

void GesturePage::setQuantise(bool on) {
    noteDataChanged();
    transport.quantise = on;
    if (!on) switchPending = false;
    showTransport();
}

void GesturePage::showTransport() {
    if (!panel) return;
    if (ofxDatGuiSlider* speed = panel->getSlider("Speed")) speed->setValue(transport.speed, false);
    for (const DirectionItem& item : directionItems)
        if (ofxDatGuiToggle* toggle = panel->getToggle(item.name))
            toggle->setChecked(item.direction == transport.direction, false);
    if (ofxDatGuiToggle* quantise = panel->getToggle("Quantise"))
        quantise->setChecked(transport.quantise, false);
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
    int count = runLength(playbackGesture.size(), transport.direction);
    const double now = double(ofGetElapsedTimeMillis());
    // When the run's first sample is due: now, or on the clock where a
    // quantised run follows the one before.
    double start = now;
    if (playIndex >= count) {
        // The update after the run's last sample.
        const bool follow =
            transport.quantise && (loop || switchPending) && currentGesture.size() >= 1;
        if (!follow) {
            // Between two runs of a loop lies one update without a position.
            stop();
            if (loop) play();
            return;
        }
        clearPlayedLine();
        // Shared with the buffer, not copied.
        playbackGesture = currentGesture;
        switchPending = false;
        playIndex = 0;
        count = runLength(playbackGesture.size(), transport.direction);
        start = lastPlayTime;
    }
    const int samples = playbackGesture.size();
    auto playNext = [&](double due) {
        position = playbackGesture.position(runSample(samples, transport.direction, playIndex));
        playedLine.addVertex(position.x, position.y, 0);
        lastPlayTime = due;
        ++playIndex;
    };
    if (playIndex == 0) playNext(start);
    // Every sample due by now, in order: each is due its "dt" (over the
    // speed) after the one before it was due, however late the frames come,
    // so the playback keeps its length at any frame rate.
    while (playIndex < count) {
        const double step = double(runStep(playbackGesture, transport.direction, playIndex));
        const double due = lastPlayTime + step / transport.speed;
        if (due >= now + playEarlyMs) return;
        playNext(due);
    }
}

void GesturePage::samplingStep() {
    if (!recording || !inRange(position)) return;
    if (currentGesture.size() >= maxRecordingSamples) {
        if (!boundReported)
            ofLogWarning("Gesture")
                << "the recording reached its bound of " << maxRecordingSamples
                << " samples and takes no more; finish it to store what it holds";
        boundReported = true;
        return;
    }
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
    forMappedControls(key, [&](const ControlKey& mapped) {
        const std::string& name = mapped.name;
        if (mapped.kind == ControlKey::Kind::toggle) {
            const bool on = v >= 0.75f;
            if (ofxDatGuiToggle* toggle = panel->getToggle(name)) toggle->setChecked(on, false);
            if (std::optional<GestureDirection> direction = directionItem(name)) {
                // A control below the threshold leaves the direction it set:
                // one of the three toggles is always ticked.
                if (on)
                    setDirection(*direction);
                else
                    showTransport();
            } else if (name == "Quantise") {
                setQuantise(on);
            } else if (name == "Record") {
                if (on)
                    startRecording();
                else
                    finishRecording();
            } else if (name == "Loop") {
                loop = on;
            }
        } else if (mapped.kind == ControlKey::Kind::button) {
            if (v < 0.75f) return;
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
        } else if (mapped.kind == ControlKey::Kind::slider && name == "Speed") {
            // The MIDI range spans the slider's.
            setSpeed(GestureTransport::minSpeed +
                     double(v) * (GestureTransport::maxSpeed - GestureTransport::minSpeed));
        } else if (mapped.kind == ControlKey::Kind::slider) {
            if (ofxDatGuiSlider* slider = panel->getSlider(name)) slider->setValue(v, false);
            if (name == "x")
                position.x = v;
            else if (name == "y")
                position.y = 1 - v;
            else if (name == "Scrub")
                scrub(v);
        }
    });
}

std::optional<float> GesturePage::mappedControlValue(const ControlKey& control) const {
    // "x" and "y" stand where the position is, whoever moved it last; with
    // no position, where the sliders were left.
    // The Speed slider on the scale of MIDI values, 0..1 over 0.1 to 4.
    if (control.kind == ControlKey::Kind::slider && control.name == "Speed")
        return float((transport.speed - GestureTransport::minSpeed) /
                     (GestureTransport::maxSpeed - GestureTransport::minSpeed));
    if (control.kind == ControlKey::Kind::slider && inRange(position)) {
        if (control.name == "x") return position.x;
        if (control.name == "y") return 1 - position.y;
    }
    return Page::mappedControlValue(control);
}

void GesturePage::setControl(const std::string& text, float value) {
    const std::optional<ControlAddress> address = parseControlAddress(text);
    if (!address) return;
    const std::string& name = address->name;
    if (address->kind == ControlAddress::Kind::transport && name == "speed") {
        setSpeed(double(value));
        return;
    }
    if (address->kind == ControlAddress::Kind::transport && name == "direction") {
        if (std::isnan(value)) return;
        const long d = std::lround(std::clamp(value, 0.0f, 2.0f));
        setDirection(d == 0   ? GestureDirection::forward
                     : d == 1 ? GestureDirection::reverse
                              : GestureDirection::pingPong);
        return;
    }
    // Not a number passes the clamp as it is: the transport acts whatever
    // the value (record, quantise and scrub want a number in 0..1 and do
    // nothing).
    value = std::clamp(value, 0.0f, 1.0f);
    if (address->kind == ControlAddress::Kind::control) {
        // Not a number would stick in the position and be drawn and
        // compared as one; it is dropped like a MIDI value outside 0..1.
        if (std::isnan(value)) return;
        if (name == "x")
            position.x = value;
        else if (name == "y")
            position.y = value;
    } else if (address->kind == ControlAddress::Kind::transport) {
        if (name == "scrub") {
            scrub(value);
        } else if (name == "record") {
            if (value == 1)
                startRecording();
            else if (value == 0)
                finishRecording();
        } else if (name == "quantise") {
            if (value == 1 || value == 0) setQuantise(value == 1);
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

void GesturePage::listControls(std::vector<ControlState>& out) const {
    // -1 before any position came in: the value says so rather than a place.
    out.push_back({ControlAddress::control("x"), position.x, 0, 1, false, "the position's x"});
    out.push_back({ControlAddress::control("y"), position.y, 0, 1, false, "the position's y"});
    struct Action {
        const char* name;
        const char* description;
    };
    static constexpr Action actions[] = {{"play", "plays the current gesture"},
                                         {"stop", "stops playing"},
                                         {"next", "the next gesture"},
                                         {"previous", "the previous gesture"},
                                         {"random", "a gesture chosen at random"}};
    for (const Action& a : actions)
        out.push_back({ControlAddress::transport(a.name), 0, 0, 1, true, a.description});
    out.push_back({ControlAddress::transport("record"), recording ? 1.0f : 0.0f, 0, 1, false,
                   "1 starts recording, 0 finishes it"});
    out.push_back({ControlAddress::transport("scrub"), 0, 0, 1, true,
                   "jumps to that fraction of the current gesture"});
    out.push_back({ControlAddress::transport("speed"), float(transport.speed),
                   float(GestureTransport::minSpeed), float(GestureTransport::maxSpeed), false,
                   "the playback speed, 1 as recorded"});
    out.push_back({ControlAddress::transport("direction"), float(int(transport.direction)), 0, 2,
                   false, "0 forward, 1 reverse, 2 ping-pong"});
    out.push_back({ControlAddress::transport("quantise"), transport.quantise ? 1.0f : 0.0f, 0, 1,
                   false, "1: a gesture chosen while one plays starts at the end of its run"});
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
        selectedControl = formatControlKey(ControlKey::button(name));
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
    if (takeMappingToggle(e)) return;
    const std::string& name = e.target->getName();
    if (name == "Learn") {
        controlLearn = e.checked;
        return;
    }
    if (transportSetting(name)) {
        if (controlLearn) {
            selectedControl = formatControlKey(ControlKey::toggle(name));
            showTransport();
        } else if (name == "Quantise") {
            setQuantise(e.checked);
        } else if (e.checked) {
            setDirection(*directionItem(name));
        } else {
            // The ticked direction stays ticked until another is chosen.
            showTransport();
        }
        return;
    }
    if (name != "Record" && name != "Loop") return;
    if (controlLearn) {
        selectedControl = formatControlKey(ControlKey::toggle(name));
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
    if (takeMappingSlider(e)) return;
    const std::string& name = e.target->getName();
    if (name == "Speed") {
        if (controlLearn) {
            selectedControl = formatControlKey(ControlKey::slider(name));
            showTransport();
        } else {
            setSpeed(e.value);
        }
        return;
    }
    if (name != "x" && name != "y" && name != "Scrub") return;
    if (controlLearn) {
        selectedControl = formatControlKey(ControlKey::slider(name));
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
    writeGestureTransport(transport, json);
    saveMidi(json);
    return json;
}

bool GesturePage::loadJson(const ofJson& json) {
    return takePageData(json, nullptr);
}

bool GesturePage::loadJsonWithTables(ofJson& json, ofJsonTables& tables) {
    const bool taken = takePageData(json, &tables);
    tables.clear();
    return taken;
}

bool GesturePage::takePageData(const ofJson& json, const ofJsonTables* tables) {
    noteDataChanged();
    GesturePageData data;
    if (!readGesturePageData(json, data, tables)) return false;
    // The table gives way to the data's; labels of controls mapped before
    // stay as they were.
    midiMappings.clear();
    loadMidi(json);
    transport.speed = data.transport.speed;
    setQuantise(data.transport.quantise);
    // A run under way turns round where it stands, as on the panel.
    setDirection(data.transport.direction);
    nameCounter = 0;
    for (GesturePageData::Entry& entry : data.gestures) {
        nameCounter = std::max(nameCounter, ofToInt(entry.name));
        storeGesture(std::move(entry.gesture), entry.name);
    }
    // After each store the last entry is the current one and next wraps to
    // the first: once at the end selects what selecting after every store
    // would, without a copy and a preview per gesture.
    if (!data.gestures.empty()) next();
    if (nameCounter < INT_MAX) ++nameCounter;
    return true;
}

bool GesturePage::restoreJson(const ofJson& json) {
    noteDataChanged();
    GesturePageData data;
    if (!readGesturePageData(json, data)) return false;
    for (const std::string& name : gestureNames)
        if (ofxDatGuiButton* item = gestureList->getItemByName("gesture " + name))
            gestureList->remove(item);
    gestures.clear();
    gestureNames.clear();
    currentGesture.clear();
    previewLine.clear();
    currentName.clear();
    currentIndex = -1;
    clearMidiData();
    return loadJson(json);
}

// --- Drawing ------------------------------------------------------------

bool GesturePage::drawLayered(float x, float y, float w, float h, const ofColor& lineColor,
                              KeptLines& kept) {
    // The ground fills the square's pixels exactly: a filled rectangle from
    // its corner, on whole pixels.
    const ofStyle& style = ofGetStyle();
    if (!ofTargetLayer::fitsTarget() || !style.fill || style.rectMode != OF_RECTMODE_CORNER ||
        x != std::floor(x) || y != std::floor(y) || w != std::floor(w) || h != std::floor(h) ||
        w <= 0 || h <= 0) {
        kept.layer.reset();
        return false;
    }
    const ofPolyline& line = currentGesture.polyline();
    const std::uint64_t stamp = currentGesture.lineStamp();
    const bool keep = kept.layerColor == lineColor && kept.gesture.keeps(line, stamp, x, y, w, h) &&
                      kept.played.keeps(playedLine, playedStamp, x, y, w, h);
    const ofColor playedColor(100, 20, 20);
    if (!kept.layer.begin() || !keep) {
        kept.gesture.reset();
        kept.played.reset();
        kept.layerColor = lineColor;
        ofSetColor(255);
        ofDrawRectangle(x, y, w, h);
    }
    ofSetColor(lineColor);
    const bool gestureGrew = kept.gesture.drawAdded(line, stamp, x, y, w, h);
    ofSetColor(playedColor);
    // New segments of the gesture's line went over the played line: it goes
    // over them again, opaque, as a drawing in full puts it last.
    if (gestureGrew && !kept.played.empty())
        kept.played.draw(playedLine, playedStamp, x, y, w, h);
    else
        kept.played.drawAdded(playedLine, playedStamp, x, y, w, h);
    kept.layer.end();
    // Only the square is copied: a triangle whose corners all lie nearer to
    // it than the centres of the pixels around it fills none of those.
    constexpr float slack = 0.5f - 1.0f / 64;
    for (const ofLineBuffer* buffer : {&kept.gesture, &kept.played})
        if (!buffer->within(x - slack, y - slack, x + w + slack, y + h + slack)) return false;
    kept.layer.copyTo(int(x), int(y), int(w), int(h));
    return true;
}

void GesturePage::drawGesture(float x, float y, float w, float h, KeptLines& kept) {
    auto drawMapped = [&](const ofPolyline& line, std::uint64_t stamp, ofLineBuffer& buffer) {
        if (!fullRedraw) return buffer.draw(line, stamp, x, y, w, h);
        buffer.reset();
        drawn.clear();
        for (const glm::vec3& v : line.getVertices())
            drawn.addVertex(x + w * v.x, y + h * v.y, 0);
        drawn.draw();
    };
    // Without a palette (its file missing or empty) the line is drawn black.
    const ofColor lineColor = palette.empty() ? ofColor(0) : palette.front();
    if (fullRedraw) kept.layer.reset();
    if (!fullRedraw && drawLayered(x, y, w, h, lineColor, kept)) {
        ofSetColor(100, 20, 20);
        ofDrawCircle(x + w * position.x, y + h * position.y, 5);
    } else {
        ofSetColor(255);
        ofDrawRectangle(x, y, w, h);
        ofSetColor(lineColor);
        drawMapped(currentGesture.polyline(), currentGesture.lineStamp(), kept.gesture);
        ofSetColor(100, 20, 20);
        ofDrawCircle(x + w * position.x, y + h * position.y, 5);
        drawMapped(playedLine, playedStamp, kept.played);
    }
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
                float(int(square.height)), pageLines);
    if (gestures.empty() && !recording)
        drawSquareNote("Record with the Record toggle, then drag across the square",
                       square.y + square.height * 0.5f);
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
    drawGesture(float(x + half), float(y + half), float(w - margin), float(h - margin), tileLines);
    ofPopStyle();
}
