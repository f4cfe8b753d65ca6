#pragma once
// A scroll view: a named list of items (buttons with labels) standing on its
// own in the window, showing as many rows as fit its height and scrolled a
// row at a time by the mouse wheel over it. A click on an item (a left press
// and release over the same item) is reported as an ofxDatGuiScrollViewEvent.
// Like a panel it takes input only while visible and enabled, and draws and
// updates itself unless automatic drawing is switched off.
//
//   auto list = std::make_unique<ofxDatGuiScrollView>("Gestures", 5);
//   list->onScrollViewEvent(this, &GesturePage::onScrollViewEvent);
//   list->add("gesture 00");
//
// Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofxDatGuiButton.h"
#include "ofxDatGuiInput.h"

class ofxDatGuiScrollView : private ofxDatGuiInputTarget {
  public:
    using Handler = std::function<void(ofxDatGuiScrollViewEvent)>;

    // nVisible rows high until setHeight says otherwise.
    ofxDatGuiScrollView(const std::string& name, int nVisible);
    ~ofxDatGuiScrollView() override;
    ofxDatGuiScrollView(const ofxDatGuiScrollView&) = delete;
    ofxDatGuiScrollView& operator=(const ofxDatGuiScrollView&) = delete;

    const std::string& getName() const { return name_; }

    void onScrollViewEvent(Handler handler) { handler_ = std::move(handler); }
    template <class T, class Arg>
    void onScrollViewEvent(T* owner, void (T::*method)(Arg)) {
        handler_ = [owner, method](ofxDatGuiScrollViewEvent e) { (owner->*method)(e); };
    }

    // Items: appended at the end; looked up by label ignoring letter case
    // (null when none); removed and destroyed.
    ofxDatGuiButton* add(const std::string& label);
    ofxDatGuiButton* get(int index) const;
    ofxDatGuiButton* getItemByName(const std::string& label) const;
    int getNumItems() const { return int(items_.size()); }
    // False when the view does not hold it.
    bool remove(ofxDatGuiButton* item);
    bool remove(int index);
    void clear();

    void setTheme(std::shared_ptr<const ofxDatGuiTheme> theme);
    void setBackgroundColor(const ofColor& color) { background_ = color; }
    void setOpacity(float opacity);
    void setWidth(int width, float labelShare = 0.35f);
    void setHeight(int height);
    void setPosition(int x, int y);
    int getX() const { return x_; }
    int getY() const { return y_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    void setVisible(bool visible);
    bool getVisible() const { return visible_; }
    void setEnabled(bool enabled);
    bool getEnabled() const { return enabled_; }
    void setAutoDraw(bool autoDraw) { autoDraw_ = autoDraw; }

    // Places the items from the view's position and scroll.
    void update();
    void draw() const;

  private:
    int rowStep() const;
    int rowsThatFit() const;
    bool rowShown(int index) const;
    int indexAt(int x, int y) const;
    void layout();
    void scrollBy(int rows);
    void releaseMouseState();

    void guiMouse(const ofMouseEventArgs& args) override;
    bool guiKeyPressed(int) override { return false; }
    bool guiCharTyped(unsigned int) override { return false; }
    void guiUpdate() override;
    void guiDraw() override;

    std::string name_;
    std::shared_ptr<const ofxDatGuiTheme> theme_;
    // Held while the container lives: each new item starts in the default
    // theme before it takes the container's, and should not load it anew.
    std::shared_ptr<const ofxDatGuiTheme> defaultTheme_ = ofxDatGuiTheme::getDefault();
    std::vector<std::unique_ptr<ofxDatGuiButton>> items_;
    Handler handler_;
    ofColor background_;
    int x_ = 0;
    int y_ = 0;
    int width_;
    float labelShare_;
    int height_;
    float opacity_ = 1;
    int first_ = 0;  // the first row shown
    bool visible_ = true;
    bool enabled_ = true;
    bool autoDraw_ = true;
    int pressed_ = -1;  // the item that took the left press
    int hovered_ = -1;
    ofxDatGuiInputHook hook_{*this};
};
