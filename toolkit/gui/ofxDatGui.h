#pragma once
// A control panel: a column of components in window pixels, with an
// optional header on top (a label, draggable or not, named "Header") and an
// optional footer at the bottom (a click collapses or expands the whole
// panel), items added at the end, and folders holding items of their own.
//
// For whom: the menu and every page build their controls on it.
//
//   auto panel = std::make_unique<ofxDatGui>(ofxDatGuiAnchor::TOP_LEFT);
//   panel->addHeader("interpolate/1", false);
//   panel->addToggle("active");
//   ofxDatGuiFolder* control = panel->addFolder("Control");
//   control->addSlider("x", 0, 1, 0.5);
//   panel->onToggleEvent(this, &Page::onToggleEvent);
//   panel->getSlider("x")->setValue(0.25, false);
//   panel->setAutoDraw(false);  // then panel->update(); panel->draw(); each frame
//
// Input: a visible and enabled panel follows the window's mouse and keys
// (see ofxDatGuiInput.h) and turns a left press, drag and release on a
// component into that component's behaviour and event; a hidden or disabled
// panel takes none. Events are delivered at once to the handlers registered
// on the component's folder or on the panel (ofxDatGuiHandlers).
//
// Layout: items stack top down, with the theme's gap between rows. The
// panel lays itself out again whenever an item is added, a folder or
// dropdown opens or closes, the theme, width or position change, and in
// every update; taking an item out (detachItem, removeItem) leaves the
// others where they are until then.
//
// Position: a panel anchored at the top left starts at (0, 0); setPosition
// places it and fixes it there. A header that is draggable moves it too.
// Handlers may change or destroy the panel: the panel calls them last.
// Main thread.

#include <memory>
#include <string>
#include <vector>

#include "ofxDatGuiFolder.h"
#include "ofxDatGuiInput.h"
#include "ofxDatGuiItems.h"
#include "ofxDatGuiScrollView.h"
#include "ofxDatGuiTheme.h"

enum class ofxDatGuiAnchor { NO_ANCHOR, TOP_LEFT };

class ofxDatGui : public ofxDatGuiItems, private ofxDatGuiInputTarget {
  public:
    explicit ofxDatGui(ofxDatGuiAnchor anchor = ofxDatGuiAnchor::TOP_LEFT);
    ofxDatGui(int x, int y);
    ~ofxDatGui() override;
    ofxDatGui(const ofxDatGui&) = delete;
    ofxDatGui& operator=(const ofxDatGui&) = delete;

    // One header and one footer; adding again relabels the one there is.
    ofxDatGuiHeader* addHeader(const std::string& label = "", bool draggable = true);
    ofxDatGuiFooter* addFooter();
    ofxDatGuiHeader* getHeader() const { return header_.get(); }
    ofxDatGuiFooter* getFooter() const { return footer_.get(); }
    ofxDatGuiFolder* addFolder(const std::string& label);
    ofxDatGuiFolder* addFolder(const std::string& label, const ofColor& stripe);

    // Takes the first entry of the item list that is this component out of
    // the list, without destroying it (the panel keeps it until it goes) and
    // without laying the panel out again. It is no longer drawn, found or
    // given input. False when the item list does not hold it.
    bool detachItem(ofxDatGuiComponent* item);
    // Takes the item out as detachItem does and destroys it at the start of
    // the panel's next update outside its own input handling (or with the
    // panel), so that a handler still running for it, or holding its event,
    // finds it alive until then. False when the item list does not hold it.
    bool removeItem(ofxDatGuiComponent* item);
    // The components held alive, those removed and not yet destroyed included.
    std::size_t getHeldCount() const override;

    // Applies a theme to the panel and every item (one item: its setTheme).
    void setTheme(std::shared_ptr<const ofxDatGuiTheme> theme);
    const ofxDatGuiTheme& getTheme() const { return *theme_; }
    // Width in pixels; labelShare is the label column's share of it.
    void setWidth(int width, float labelShare = 0.35f);
    // Share of the background colours' alpha, 0..1.
    void setOpacity(float opacity);

    void setPosition(int x, int y);
    int getX() const { return x_; }
    int getY() const { return y_; }
    glm::vec2 getPosition() const { return {float(x_), float(y_)}; }
    int getWidth() const { return width_; }
    // Header, items (while expanded) and footer with the gaps between them.
    int getHeight() const;

    void setVisible(bool visible);
    bool getVisible() const { return visible_; }
    void setEnabled(bool enabled);
    bool getEnabled() const { return enabled_; }

    // The whole panel: expanded shows the items, collapsed only the header
    // and the footer.
    void expand();
    void collapse();
    bool getIsExpanded() const { return expanded_; }

    // On (the default), the panel updates itself before the application's
    // update and draws itself after the application's draw.
    void setAutoDraw(bool autoDraw) { autoDraw_ = autoDraw; }
    bool getAutoDraw() const { return autoDraw_; }
    // The per-frame upkeep: destroys the removed items (see removeItem) and
    // lays the panel out from its position, so the rows settle after items
    // were taken out.
    void update();
    // Draws a visible panel: its background, then its rows.
    void draw() const;
    // Lays the items out again from the panel's position.
    void layout();

  private:
    void attached(ofxDatGuiComponent& item) override;
    void prepare(ofxDatGuiComponent& item);
    ofxDatGuiComponent* componentAt(int x, int y);
    bool takesInput() const { return visible_ && enabled_; }
    void releaseMouseState();
    // Lets go of the components of the mouse state that are no longer in
    // the panel: a part of an item may go while the mouse is over it or
    // pressed on it (a dropdown's options replaced), with no word to us.
    void forgetGone();

    void guiMouse(const ofMouseEventArgs& args) override;
    bool guiKeyPressed(int key) override;
    bool guiCharTyped(unsigned int codepoint) override;
    void guiUpdate() override;
    void guiDraw() override;

    std::shared_ptr<const ofxDatGuiTheme> theme_;
    // Held while the container lives: each new item starts in the default
    // theme before it takes the container's, and should not load it anew.
    std::shared_ptr<const ofxDatGuiTheme> defaultTheme_ = ofxDatGuiTheme::getDefault();
    // Items taken out by removeItem, destroyed by the next update that does
    // not run inside the panel's own input handling (*handling_ > 0). The
    // count lives apart from the panel: a handler may destroy the panel
    // while its input handling is still on the stack.
    std::vector<std::unique_ptr<ofxDatGuiComponent>> removed_;
    std::shared_ptr<int> handling_ = std::make_shared<int>(0);
    std::unique_ptr<ofxDatGuiHeader> header_;
    std::unique_ptr<ofxDatGuiFooter> footer_;
    int x_ = 0;
    int y_ = 0;
    int width_;
    float labelShare_;
    float opacity_ = 1;
    bool visible_ = true;
    bool enabled_ = true;
    bool expanded_ = true;
    bool autoDraw_ = true;

    // Mouse state: the component that took the left press (it gets the
    // drags and the release), the one under the pointer, the one with the
    // keyboard, and the header grab while the panel is dragged.
    ofxDatGuiComponent* pressed_ = nullptr;
    ofxDatGuiComponent* hovered_ = nullptr;
    ofxDatGuiComponent* focused_ = nullptr;
    bool dragging_ = false;
    int grabX_ = 0;
    int grabY_ = 0;

    ofxDatGuiInputHook hook_{*this};
};
