#pragma once
// A toggle: a button that is ticked or not. A click flips it and reports the
// new state as an ofxDatGuiToggleEvent; the program sets it with or without
// that event.

#include "ofxDatGuiButton.h"

class ofxDatGuiToggle : public ofxDatGuiButton {
  public:
    explicit ofxDatGuiToggle(const std::string& label, bool checked = false)
        : ofxDatGuiButton(ofxDatGuiType::TOGGLE, label), checked_(checked) {}

    bool getChecked() const { return checked_; }
    // With dispatchEvent the event is reported when the state changes.
    void setChecked(bool checked, bool dispatchEvent = false) {
        if (checked == checked_) return;
        checked_ = checked;
        if (dispatchEvent) report(ofxDatGuiToggleEvent{this, checked_});
    }
    void toggle(bool dispatchEvent = false) { setChecked(!checked_, dispatchEvent); }

    void onMouseRelease(int /*x*/, int /*y*/, bool inside) override {
        if (inside) toggle(true);
    }

    void draw() const override {
        ofxDatGuiComponent::draw();
        drawIcon(checked_ ? getTheme().icon.toggleOn : getTheme().icon.toggleOff, y_);
    }

  protected:
    int labelRoomRight() const override { return labelRoomLeftOfIcon(); }

  private:
    bool checked_;
};
