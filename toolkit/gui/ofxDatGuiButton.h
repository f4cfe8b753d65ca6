#pragma once
// A button: a row with a label that reports a click (a left press and a
// release over it) as an ofxDatGuiButtonEvent. Also the item of a scroll view.

#include "ofxDatGuiComponent.h"

class ofxDatGuiButton : public ofxDatGuiComponent {
  public:
    explicit ofxDatGuiButton(const std::string& label)
        : ofxDatGuiComponent(ofxDatGuiType::BUTTON, label) {}

    void onMouseRelease(int /*x*/, int /*y*/, bool inside) override {
        if (inside) report(ofxDatGuiButtonEvent{this});
    }

  protected:
    ofxDatGuiButton(ofxDatGuiType type, const std::string& label)
        : ofxDatGuiComponent(type, label) {}
};
