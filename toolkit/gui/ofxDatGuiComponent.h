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
#include "ofTrueTypeFont.h"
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
    // lookups and events, and whatever is kept by it (a page's MIDI
    // mappings and control keys). A new component's name is its label; a
    // component that shows other words than it is known by gets its name
    // set once (setName) and its label changed freely after.
    void setLabel(const std::string& label) { label_ = label; }
    const std::string& getLabel() const { return label_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLabelAlignment(ofxDatGuiAlignment alignment) { alignment_ = alignment; }
    ofxDatGuiAlignment getLabelAlignment() const { return alignment_; }

    // A note shown after the label, a space between them, and kept apart
    // from it: a page marks a control mapped to a MIDI source with it.
    // Empty (the default): the label alone.
    void setLabelNote(const std::string& note) { note_ = note; }
    const std::string& getLabelNote() const { return note_; }
    // The label with its note, as the row shows it when it fits.
    std::string getShownLabel() const;
    // The pixels from where the label starts to where it must end: the
    // left edge of the component's value area or icon, or its right edge,
    // less a margin; for a centred label the width less a margin each side.
    // A shown label wider than this (measured with the theme's font to its
    // ink's right edge) is drawn shortened, the note kept whole: see
    // fitLabel.
    float getLabelRoom() const;
    // The text a row of that room shows for label and note: both when they
    // fit; else the label cut short and ended with "..." before the whole
    // note; else (a note too wide alone) the note cut short so.
    static std::string fitLabel(const ofTrueTypeFont& font, const std::string& label,
                                const std::string& note, float room);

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
    // Whether c is this component or one of its parts. The panel asks before
    // it goes back to the component its mouse state points at, which may
    // have been replaced since (a dropdown's setOptions).
    virtual bool holds(const ofxDatGuiComponent* c) const { return c == this; }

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
    // Where a left-aligned label's room ends (see getLabelRoom): the right
    // edge less the text margin, unless the component puts something there.
    virtual int labelRoomRight() const { return x_ + width_ - theme_->layout.textMargin; }
    // The same for a component with an icon at its right end.
    int labelRoomLeftOfIcon() const {
        return x_ + width_ - 2 * theme_->layout.textMargin - theme_->layout.iconSize;
    }
    // The same for a component with its value area right of the label
    // column.
    int labelRoomLeftOfValue() const { return labelColumnRight() - theme_->layout.padding; }
    ofColor withOpacity(const ofColor& c) const;
    // Background, stripe, label and border of the component's first row.
    void drawRow(bool over, bool down) const;
    void drawRowBackground(int y, bool over, bool down) const;
    void drawStripe(int y, int h) const;
    void drawBorder(int y, int h) const;
    // The label and its note, shortened to the room where they do not fit.
    void drawLabel(int y) const;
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
    std::string note_;
    std::string name_;
    ofxDatGuiAlignment alignment_ = ofxDatGuiAlignment::LEFT;
    ofColor stripeColor_;
    bool stripeVisible_ = true;
    ofColor borderColor_;
    int borderWidth_ = 0;
    const ofxDatGuiHandlers* handlers_ = nullptr;
    std::function<void()> layoutListener_;
    // The text drawLabel showed last and what it was fitted from.
    struct FittedLabel {
        std::string label;
        std::string note;
        float room = -1;
        const ofxDatGuiTheme* theme = nullptr;
        std::string text;
    };
    mutable FittedLabel fitted_;
};
