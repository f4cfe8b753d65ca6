#pragma once
// The shape every component of the panel kit shares, in five parts:
//   layout     its container places it (setPosition, setWidth) and asks its height;
//   hit test   which component lies under a window pixel;
//   behaviour  what a left press, drag, release or key does to its state;
//   draw       the row: background by mouse state, stripe, label, border;
//   event      the record it reports to the handlers of its folder or panel.
// A component reports; the page that registered the handlers decides what
// the change means. Components are made and owned by a panel or folder
// (their add... calls) and live as long as it does. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofxDatGuiEvents.h"
#include "ofxDatGuiTheme.h"

enum class ofxDatGuiType {
    BUTTON,
    TOGGLE,
    SLIDER,
    TEXT_INPUT,
    DROPDOWN,
    DROPDOWN_OPTION,
    LABEL,
    BREAK,
    HEADER,
    FOOTER,
    FOLDER
};

enum class ofxDatGuiAlignment { LEFT, CENTER };

class ofxDatGuiComponent {
  public:
    ofxDatGuiComponent(ofxDatGuiType type, const std::string& label);
    virtual ~ofxDatGuiComponent() = default;
    ofxDatGuiComponent(const ofxDatGuiComponent&) = delete;
    ofxDatGuiComponent& operator=(const ofxDatGuiComponent&) = delete;

    ofxDatGuiType getType() const { return type_; }

    // The label is the text shown; the name identifies the component in
    // lookups and events. A new component's name is its label.
    void setLabel(const std::string& label) { label_ = label; }
    const std::string& getLabel() const { return label_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLabelAlignment(ofxDatGuiAlignment alignment) { alignment_ = alignment; }

    // Look. A theme sets the stripe and the border back to the theme's;
    // setStripeColor afterwards shows a stripe in that colour whatever the
    // theme says, until the next theme. A border of width 0 is not drawn.
    virtual void setTheme(std::shared_ptr<const ofxDatGuiTheme> theme);
    const ofxDatGuiTheme& getTheme() const { return *theme_; }
    void setStripeColor(const ofColor& color);
    const ofColor& getStripeColor() const { return stripeColor_; }
    bool getStripeVisible() const { return stripeVisible_; }
    void setBorder(const ofColor& color, int width);
    const ofColor& getBorderColor() const { return borderColor_; }
    int getBorderWidth() const { return borderWidth_; }
    // Share of the background colours' alpha, 0..1 (text and fills stay opaque).
    virtual void setOpacity(float opacity);

    // Layout, set by the container. x and y are the top-left corner in
    // window pixels; labelShare is the label column's share of the width.
    virtual void setPosition(int x, int y);
    virtual void setWidth(int width, float labelShare);
    int getX() const { return x_; }
    int getY() const { return y_; }
    int getWidth() const { return width_; }
    virtual int getHeight() const;
    ofRectangle getBounds() const;

    // The component under (x, y), itself or one of its parts (a folder's
    // item, a dropdown's option); null when the point lies outside.
    virtual ofxDatGuiComponent* hitTest(int x, int y);

    // Behaviour, called by the panel for the left button. A release is
    // reported to the component that took the press; inside tells whether
    // the pointer is still over it.
    virtual void onMousePress(int /*x*/, int /*y*/) {}
    virtual void onMouseDrag(int /*x*/, int /*y*/) {}
    virtual void onMouseRelease(int /*x*/, int /*y*/, bool /*inside*/) {}
    // Keyboard focus: a component that takes it gets the keys until it loses
    // it. Returns whether the key was used.
    virtual bool takesFocus() const { return false; }
    virtual bool onKeyPress(int /*key*/) { return false; }
    virtual bool onCharTyped(unsigned int /*codepoint*/) { return false; }
    virtual void onFocusLost() {}
    void setMouseOver(bool over) { mouseOver_ = over; }
    void setMouseDown(bool down) { mouseDown_ = down; }

    // Draw, at its layout position, in the current target.
    virtual void draw() const;

    // Wiring, by the container: where events go and whom to tell when the
    // component's height changes.
    virtual void setHandlers(const ofxDatGuiHandlers* handlers) { handlers_ = handlers; }
    void setLayoutListener(std::function<void()> listener) {
        layoutListener_ = std::move(listener);
    }

  protected:
    template <class Event>
    void report(const Event& e) const {
        if (handlers_) handlers_->deliver(e);
    }
    void requestLayout() const {
        if (layoutListener_) layoutListener_();
    }

    // Drawing helpers for the subclasses.
    int rowHeight() const { return theme_->layout.height; }
    int labelColumnRight() const { return x_ + int(width_ * labelShare_); }
    ofColor withOpacity(const ofColor& c) const;
    // Background, stripe, label and border of the component's first row.
    void drawRow(bool over, bool down) const;
    void drawRowBackground(int y, bool over, bool down) const;
    void drawStripe(int y, int h) const;
    void drawBorder(int y, int h) const;
    void drawLabel(const std::string& text, int y) const;
    void drawText(const std::string& text, float x, int rowY, const ofColor& color) const;
    void drawIcon(const ofImage& icon, int rowY) const;
    ofColor stripeForType() const;

    std::shared_ptr<const ofxDatGuiTheme> theme_;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    float labelShare_ = 0.35f;
    float opacity_ = 1;
    bool mouseOver_ = false;
    bool mouseDown_ = false;

  private:
    ofxDatGuiType type_;
    std::string label_;
    std::string name_;
    ofxDatGuiAlignment alignment_ = ofxDatGuiAlignment::LEFT;
    ofColor stripeColor_;
    bool stripeVisible_ = true;
    ofColor borderColor_;
    int borderWidth_ = 0;
    const ofxDatGuiHandlers* handlers_ = nullptr;
    std::function<void()> layoutListener_;
};
