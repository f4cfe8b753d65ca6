#pragma once
// Rows without behaviour: a label (text, left or centred), a break (empty
// space between items), and the panel's header and footer, whose behaviour
// (dragging the panel, collapsing it) the panel itself supplies.

#include "ofxDatGuiComponent.h"

class ofxDatGuiLabel : public ofxDatGuiComponent {
  public:
    explicit ofxDatGuiLabel(const std::string& label)
        : ofxDatGuiComponent(ofxDatGuiType::LABEL, label) {}
    // A label does not light up under the mouse.
    void draw() const override { drawRow(false, false); }
};

class ofxDatGuiBreak : public ofxDatGuiComponent {
  public:
    ofxDatGuiBreak() : ofxDatGuiComponent(ofxDatGuiType::BREAK, "") {}
    int getHeight() const override { return getTheme().layout.breakHeight; }
    // The panel's background shows through.
    void draw() const override {}
};

// Named "Header". A draggable header moves the panel with the mouse.
class ofxDatGuiHeader : public ofxDatGuiComponent {
  public:
    ofxDatGuiHeader(const std::string& label, bool draggable)
        : ofxDatGuiComponent(ofxDatGuiType::HEADER, label), draggable_(draggable) {
        setName("Header");
        setLabelAlignment(ofxDatGuiAlignment::CENTER);
    }
    bool getDraggable() const { return draggable_; }
    void setDraggable(bool draggable) { draggable_ = draggable; }

  private:
    bool draggable_;
};

// A click expands or collapses the whole panel; the label says which.
class ofxDatGuiFooter : public ofxDatGuiComponent {
  public:
    ofxDatGuiFooter() : ofxDatGuiComponent(ofxDatGuiType::FOOTER, "Collapse") {
        setName("Footer");
        setLabelAlignment(ofxDatGuiAlignment::CENTER);
    }
    void setPanelExpanded(bool expanded) { setLabel(expanded ? "Collapse" : "Expand"); }
};
