#pragma once
// A dropdown: a row with a label that opens a list of options below it. A
// click on the row opens or closes the list; a click on an option closes the
// list and reports the choice as an ofxDatGuiDropdownEvent. The dropdown's
// label stays what the program set: the page relabels it if it wants to.

#include <memory>
#include <vector>

#include "ofxDatGuiComponent.h"

class ofxDatGuiDropdownOption : public ofxDatGuiComponent {
  public:
    explicit ofxDatGuiDropdownOption(const std::string& label)
        : ofxDatGuiComponent(ofxDatGuiType::DROPDOWN_OPTION, label) {}
    void onMouseRelease(int x, int y, bool inside) override;

  private:
    friend class ofxDatGuiDropdown;
    ofxDatGuiDropdown* dropdown_ = nullptr;
    int index_ = 0;
};

class ofxDatGuiDropdown : public ofxDatGuiComponent {
  public:
    ofxDatGuiDropdown(const std::string& label, const std::vector<std::string>& options);

    // Puts these options in place of the ones there are, in the dropdown's
    // look and place; none is chosen after it. An open list stays open and
    // its container lays out again.
    void setOptions(const std::vector<std::string>& options);
    int size() const { return int(options_.size()); }
    // Null when i is out of range.
    ofxDatGuiDropdownOption* getChildAt(int i) const;
    // The option chosen last (by the user or by select), null before.
    ofxDatGuiDropdownOption* getSelected() const { return getChildAt(selected_); }
    // Marks an option as chosen without an event; out of range: none.
    void select(int i) { selected_ = (i >= 0 && i < size()) ? i : -1; }

    bool getIsExpanded() const { return expanded_; }
    void expand();
    void collapse();

    void setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) override;
    void setOpacity(float opacity) override;
    void setPosition(int x, int y) override;
    void setWidth(int width, float labelShare) override;
    int getHeight() const override;
    ofxDatGuiComponent* hitTest(int x, int y) override;
    bool holds(const ofxDatGuiComponent* c) const override;
    void onMouseRelease(int x, int y, bool inside) override;
    void draw() const override;

  protected:
    int labelRoomRight() const override { return labelRoomLeftOfIcon(); }

  private:
    friend class ofxDatGuiDropdownOption;
    void choose(int i);

    std::vector<std::unique_ptr<ofxDatGuiDropdownOption>> options_;
    bool expanded_ = false;
    int selected_ = -1;
};
