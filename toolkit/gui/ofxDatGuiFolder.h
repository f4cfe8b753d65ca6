#pragma once
// A folder: a row with a label that opens and closes the items it holds,
// shown below it while it is open (folders start closed). Opening or
// closing changes its height, and the panel lays the items below it out
// again. A folder's items report their events to the folder's handlers for
// that kind when it has one, else to the panel's.

#include "ofxDatGuiComponent.h"
#include "ofxDatGuiItems.h"

class ofxDatGuiFolder : public ofxDatGuiComponent, public ofxDatGuiItems {
  public:
    explicit ofxDatGuiFolder(const std::string& label)
        : ofxDatGuiComponent(ofxDatGuiType::FOLDER, label) {}

    bool getIsExpanded() const { return expanded_; }
    void expand();
    void collapse();
    void toggleExpanded() { expanded_ ? collapse() : expand(); }

    void setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) override;
    void setOpacity(float opacity) override;
    void setPosition(int x, int y) override;
    void setWidth(int width, float labelShare) override;
    int getHeight() const override;
    ofxDatGuiComponent* hitTest(int x, int y) override;
    bool holds(const ofxDatGuiComponent* c) const override;
    void onMouseRelease(int x, int y, bool inside) override;
    void draw() const override;
    void setHandlers(const ofxDatGuiHandlers* handlers) override;

  protected:
    void attached(ofxDatGuiComponent& item) override;
    int labelRoomRight() const override { return labelRoomLeftOfIcon(); }

  private:
    bool expanded_ = false;
};
