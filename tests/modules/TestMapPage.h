#pragma once
// A small map page for the template's tests: a map that fills its rectangle
// in one colour and sends whatever output the test gives it, in the two
// forms the control addresses know (a cursor, or controls), and a page
// whose handlers do what the map pages' handlers do with the common items.

#include <string>
#include <vector>

#include "MapPage.h"
#include "ofGraphics.h"

// Where a map was last drawn.
struct DrawCall {
    int x = 0, y = 0, w = 0, h = 0;
    int count = 0;
};

class FlatMap : public BaseMap<Point> {
  public:
    void setup(int w, int h) override {
        width = w;
        height = h;
    }
    // Sends nextOutput while active.
    void update() override {
        ++updates;
        if (active) output = nextOutput;
    }
    void draw(int x, int y, int w, int h, ofTrueTypeFont&) override {
        drawn = {x, y, w, h, drawn.count + 1};
        ofPushStyle();
        ofFill();
        ofSetColor(fill);
        ofDrawRectangle(float(x), float(y), float(w), float(h));
        ofPopStyle();
    }

    std::vector<ValueMessage> nextOutput;
    ofColor fill{255, 0, 0};
    DrawCall drawn;
    int updates = 0;
};

// A map with a cursor taken anywhere.
class CursorMap : public FlatMap {
  public:
    std::vector<glm::vec2> getCursors() const { return {cursor}; }
    void setControlCursor(glm::vec2 p, bool skip) {
        if (!skip) cursor = p;
    }
    glm::vec2 cursor{0.5f, 0.5f};
};

// A map with controls; an index it does not have is ignored.
class ControlMap : public FlatMap {
  public:
    std::vector<glm::vec2> getControls() const { return controls; }
    void setControl(glm::vec2 p, int index) {
        if (index >= 0 && index < int(controls.size())) controls[index] = p;
    }
    std::vector<glm::vec2> controls;
};

template <class M>
class TestMapPage : public MapPage<M> {
  public:
    using Base = MapPage<M>;
    using Base::arrangeFolder;
    using Base::borderColor;
    using Base::controlFolder;
    using Base::controlLearn;
    using Base::lastOutput;
    using Base::map;
    using Base::mouseControl;
    using Base::parameterLearn;
    using Base::selectedControl;
    using Base::sharedParameters;
    using Base::showSortGui;
    using Base::valueQueue;

    explicit TestMapPage(bool shared = false, bool values = true, bool multiValues = false,
                         bool strings = false) {
        sharedParameters = shared;
        this->sendsValues = values;
        this->sendsMultiValues = multiValues;
        this->sendsStrings = strings;
    }

    void setup(const std::string& name, int mapWidth, int mapHeight, int width,
               ofTrueTypeFont pageFont, int bound) override {
        map.setup(mapWidth, mapHeight);
        map.highlight = true;
        this->setupMapPage(name, width, pageFont, bound);
        // An item of the page's own, with a range other than 0..1.
        ofxDatGuiSlider* rate = this->panel->addSlider("rate", 100, 1000, 500);
        std::vector<ofxDatGuiComponent*> own = {rate};
        if (withGlide) own.push_back(this->addGlideItems());
        this->panel->onToggleEvent(this, &TestMapPage::onToggle);
        this->panel->onSliderEvent(this, &TestMapPage::onSlider);
        this->panel->onButtonEvent(this, &TestMapPage::onButton);
        this->finishPanel(own);
    }

    void mouseMoved(int, int) override {}
    void mouseDragged(int, int, int) override {}
    void mousePressed(int, int, int, bool) override {}
    void mouseReleased(int, int, int) override {}
    void mouseScrolled(int dy) override { this->panel->scroll(dy); }
    bool loadJson(const ofJson& json) override { return this->loadMidi(json); }

    // What the map pages' handlers do with the common items.
    void onToggle(ofxDatGuiToggleEvent e) {
        ++toggleEvents;
        if (this->takeMappingToggle(e)) return;
        const std::string& name = e.target->getName();
        if (name == "glideLinear") {
            this->takeCommonToggle(e);
            return;
        }
        if (name == "active") {
            if (controlLearn) {
                selectedControl = "toggle/active";
                e.target->setChecked(false, false);
            }
            map.active = e.checked;
        } else if (name == "controlLearn") {
            controlLearn = e.checked;
        } else if (name == "showSortGui") {
            showSortGui = e.checked;
        } else if (name == "Mouse Control") {
            mouseControl = e.checked;
        }
    }
    void onSlider(ofxDatGuiSliderEvent e) {
        if (this->takeMappingSlider(e)) return;
        const std::string& name = e.target->getName();
        ++sliderEvents;
        lastSlider = {name, float(e.value)};
        if (this->takeCommonSlider(e)) return;
        if (name != "x" && name != "y") return;
        selectedControl = "slider/" + name;
        // As the real pages do: the sliders move the control, but not while
        // they are being picked for learning.
        if (controlLearn) return;
        this->setControl("control/" + name, float(e.value));
    }
    void onButton(ofxDatGuiButtonEvent e) {
        if (e.target->getName() == "clearMIDI") this->clearMidiMappings();
    }

    // Set before setup: the page offers the "Glide" folder.
    bool withGlide = false;
    int toggleEvents = 0;
    int sliderEvents = 0;
    ValueMessage lastSlider;
};

// Every test window is 320 x 240: a panel column of 100 leaves a square of
// 220 at (0, 10).
template <class M = CursorMap>
std::unique_ptr<TestMapPage<M>> makeMapPage(bool shared = false, bool values = true,
                                            bool multiValues = false, bool strings = false) {
    auto page = std::make_unique<TestMapPage<M>>(shared, values, multiValues, strings);
    page->setup("test/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
    page->setSelected(false);
    return page;
}
