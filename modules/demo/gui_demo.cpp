// A living demo of the panel kit: every component on one screen, once in the
// kit's default theme and once in the pages' light theme, with a scroll view
// below. What the components report is shown at the bottom of the window.
// Escape or closing the window quits.

#include <memory>
#include <string>

#include "PageTheme.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofxDatGui.h"

namespace {

class GuiDemoApp : public ofBaseApp {
  public:
    void setup() override {
        ofSetWindowTitle("Orvane - panel kit demo");
        ofSetFrameRate(60);
        dark_ = makePanel("default theme", ofxDatGuiTheme::getDefault(), 20);
        light_ = makePanel("page theme", std::make_shared<PageTheme>(), 320);

        list_ = std::make_unique<ofxDatGuiScrollView>("Gestures", 5);
        list_->setAutoDraw(false);
        list_->setTheme(std::make_shared<PageTheme>());
        list_->setBackgroundColor(ofColor(140));
        list_->setOpacity(0.5f);
        list_->setWidth(269, 0.3f);
        list_->setPosition(621, 20);
        for (int i = 0; i < 8; ++i)
            list_->add("gesture 0" + std::to_string(i));
        list_->onScrollViewEvent(
            [this](ofxDatGuiScrollViewEvent e) { last_ = "scroll view: " + e.target->getLabel(); });
    }

    void draw() override {
        ofBackground(50);
        dark_->draw();
        light_->draw();
        list_->draw();
        ofSetColor(230);
        ofDrawBitmapString(last_, 20, float(ofGetHeight() - 20));
    }

  private:
    std::unique_ptr<ofxDatGui> makePanel(const std::string& title,
                                         std::shared_ptr<const ofxDatGuiTheme> theme, int x) {
        auto panel = std::make_unique<ofxDatGui>(x, 20);
        panel->setAutoDraw(false);
        // The theme first: items take the panel's theme as they are added,
        // and the folder's stripe set afterwards stays.
        panel->setTheme(theme);
        panel->setWidth(280, 0.3f);
        panel->addHeader(title, true);
        panel->addToggle("active");
        ofxDatGuiFolder* control = panel->addFolder("Control", ofColor(30, 30, 70, 190));
        control->addToggle("Mouse Control", true);
        control->addSlider("x", 0, 1, 0.5);
        control->addSlider("y", 0, 1, 0.5);
        control->addButton("clear MIDI");
        control->expand();
        ofxDatGuiSlider* units = panel->addSlider("max units", 1, 100, 15);
        units->setPrecision(0);
        panel->addTextInput("address", "/cbcs");
        panel->addDropdown("x", {"pitch", "loudness", "select cc"});
        ofxDatGuiLabel* label = panel->addLabel("Parameters");
        label->setLabelAlignment(ofxDatGuiAlignment::CENTER);
        panel->addBreak();
        panel->addButton("Export single file");
        panel->addFooter();

        panel->onButtonEvent(
            [this](ofxDatGuiButtonEvent e) { last_ = "button: " + e.target->getName(); });
        panel->onToggleEvent([this](ofxDatGuiToggleEvent e) {
            last_ = "toggle: " + e.target->getName() + (e.checked ? " on" : " off");
        });
        panel->onSliderEvent([this](ofxDatGuiSliderEvent e) {
            last_ = "slider: " + e.target->getName() + " " + std::to_string(e.value);
        });
        panel->onTextInputEvent([this](ofxDatGuiTextInputEvent e) {
            last_ = "text input: " + e.target->getName() + " \"" + e.text + "\"";
        });
        panel->onDropdownEvent([this](ofxDatGuiDropdownEvent e) {
            e.target->setLabel("x:" + e.option);  // the page relabels its dropdown
            last_ = "dropdown: " + e.option;
        });
        return panel;
    }

    std::unique_ptr<ofxDatGui> dark_;
    std::unique_ptr<ofxDatGui> light_;
    std::unique_ptr<ofxDatGuiScrollView> list_;
    std::string last_ = "click, drag and type in the panels";
};

}  // namespace

int main() {
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    if (!ofCreateWindow(settings)) return 1;
    return ofRunApp(std::make_shared<GuiDemoApp>());
}
