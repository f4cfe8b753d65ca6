#pragma once
// A text field. A left press on it starts editing with the whole text
// selected; typed characters replace the selection or go at the end,
// Backspace removes the selection or the last character, Enter submits:
// the field reports the text as an ofxDatGuiTextInputEvent and stops
// editing. Escape, or a press elsewhere, stops editing without a report.
// The program's setText reports nothing.

#include "ofxDatGuiComponent.h"

class ofxDatGuiTextInput : public ofxDatGuiComponent {
  public:
    explicit ofxDatGuiTextInput(const std::string& label, const std::string& text = "")
        : ofxDatGuiComponent(ofxDatGuiType::TEXT_INPUT, label), text_(text) {}

    const std::string& getText() const { return text_; }
    void setText(const std::string& text) {
        text_ = text;
        selected_ = false;
    }
    bool isEditing() const { return editing_; }

    bool takesFocus() const override { return true; }
    void onMousePress(int x, int y) override;
    bool onKeyPress(int key) override;
    bool onCharTyped(unsigned int codepoint) override;
    void onFocusLost() override;
    void draw() const override;

  protected:
    int labelRoomRight() const override { return labelRoomLeftOfValue(); }

  private:
    ofRectangle fieldBounds() const;

    std::string text_;
    bool editing_ = false;
    bool selected_ = false;  // the whole text is selected
};
