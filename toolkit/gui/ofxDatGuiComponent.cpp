/*
 * Gives every panel component its shared look and geometry: the theme supplies colours, sizes and
 * font, the container supplies position, width and opacity, and draw paints the row from these in
 * a fixed order. Labels are fitted to their room before drawing: fitLabel shortens label and note
 * at UTF-8 character boundaries, and drawLabel keeps the result until label, note, room or theme
 * change.
 */
#include "ofxDatGuiComponent.h"

#include <algorithm>
#include <optional>

#include "ofGraphics.h"

ofxDatGuiComponent::ofxDatGuiComponent(ofxDatGuiType type, const std::string& label)
    : type_(type), label_(label), name_(label) {
    // Until the container hands over its own, a component uses the default theme with that theme's
    // width and label share.
    ofxDatGuiComponent::setTheme(ofxDatGuiTheme::getDefault());
    width_ = theme_->layout.width;
    labelShare_ = theme_->layout.labelWidth;
}

void ofxDatGuiComponent::setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) {
    if (!theme) return;
    theme_ = std::move(theme);
    stripeColor_ = stripeForType();
    stripeVisible_ = theme_->stripe.visible;
    borderColor_ = theme_->color.border;
    // A theme resets the border to width 0, so setBorder must come after any setTheme for its
    // border to last.
    borderWidth_ = 0;
}

ofColor ofxDatGuiComponent::stripeForType() const {
    const auto& s = theme_->stripe;
    switch (type_) {
        case ofxDatGuiType::BUTTON:
            return s.button;
        case ofxDatGuiType::TOGGLE:
            return s.toggle;
        case ofxDatGuiType::SLIDER:
            return s.slider;
        case ofxDatGuiType::TEXT_INPUT:
            return s.textInput;
        case ofxDatGuiType::DROPDOWN:
        case ofxDatGuiType::DROPDOWN_OPTION:
            return s.dropdown;
        case ofxDatGuiType::LABEL:
            return s.label;
        case ofxDatGuiType::HEADER:
            return s.header;
        case ofxDatGuiType::FOOTER:
            return s.footer;
        case ofxDatGuiType::FOLDER:
            return s.folder;
        case ofxDatGuiType::BREAK:
            break;
    }
    // A break gets a fully transparent stripe, which drawStripe skips.
    return ofColor(0, 0);
}

void ofxDatGuiComponent::setStripeColor(const ofColor& color) {
    stripeColor_ = color;
    stripeVisible_ = true;
}

void ofxDatGuiComponent::setBorder(const ofColor& color, int width) {
    borderColor_ = color;
    borderWidth_ = std::max(0, width);
}

void ofxDatGuiComponent::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
}

void ofxDatGuiComponent::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void ofxDatGuiComponent::setWidth(int width, float labelShare) {
    width_ = std::max(0, width);
    labelShare_ = std::clamp(labelShare, 0.0f, 1.0f);
}

int ofxDatGuiComponent::getHeight() const {
    return rowHeight();
}

ofRectangle ofxDatGuiComponent::getBounds() const {
    return ofRectangle(float(x_), float(y_), float(width_), float(getHeight()));
}

ofxDatGuiComponent* ofxDatGuiComponent::hitTest(int x, int y) {
    return getBounds().inside(float(x), float(y)) ? this : nullptr;
}

ofColor ofxDatGuiComponent::withOpacity(const ofColor& c) const {
    // Only alpha is scaled, with rounding: alpha 255 at opacity 0.3 gives int(77.0), so 77.
    return ofColor(c, int(c.a * opacity_ + 0.5f));
}

void ofxDatGuiComponent::drawRowBackground(int y, bool over, bool down) const {
    const auto& c = theme_->color;
    ofSetColor(withOpacity(down   ? c.backgroundOnMouseDown
                           : over ? c.backgroundOnMouseOver
                                  : c.background));
    ofDrawRectangle(float(x_), float(y), float(width_), float(rowHeight()));
}

void ofxDatGuiComponent::drawStripe(int y, int h) const {
    if (!stripeVisible_ || stripeColor_.a == 0) return;
    ofSetColor(stripeColor_);
    ofDrawRectangle(float(x_), float(y), float(theme_->layout.stripeWidth), float(h));
}

void ofxDatGuiComponent::drawBorder(int y, int h) const {
    if (borderWidth_ <= 0) return;
    // Outline only; fill is switched back on afterwards for the drawing that follows.
    ofNoFill();
    ofSetLineWidth(float(borderWidth_));
    ofSetColor(borderColor_);
    ofDrawRectangle(float(x_), float(y), float(width_), float(h));
    ofFill();
}

void ofxDatGuiComponent::drawText(const std::string& text, float x, int rowY,
                                  const ofColor& color) const {
    const ofTrueTypeFont& font = theme_->font.ptr;
    if (!font.isLoaded() || text.empty()) return;
    // Capital letters centred in the row: the baseline sits half a cap
    // height below the middle.
    float capHeight = float(font.getSize()) * 96.0f / 72.0f * 0.72f;
    // With size 9 the cap height is 9 * 96 / 72 * 0.72 = 8.64 pixels; in a 26-pixel row at y 100
    // the baseline lands at 100 + 13 + 4.32 = 117.32.
    ofSetColor(color);
    font.drawString(text, x, float(rowY) + rowHeight() * 0.5f + capHeight * 0.5f);
}

std::string ofxDatGuiComponent::getShownLabel() const {
    // An empty part adds no space: label "x" with note "[7]" shows "x [7]", the label alone shows
    // "x".
    if (note_.empty()) return label_;
    if (label_.empty()) return note_;
    return label_ + " " + note_;
}

float ofxDatGuiComponent::getLabelRoom() const {
    const auto& layout = theme_->layout;
    // A centred label may use the width less a margin on each side; a left one runs from past the
    // stripe and margin to labelRoomRight, and a negative room becomes 0.
    if (alignment_ == ofxDatGuiAlignment::CENTER)
        return float(std::max(0, width_ - 2 * layout.textMargin));
    // With x_ 0, width 300, stripe 2 and margin 12 a plain row gives 288 - 14 = 274 pixels.
    return float(std::max(0, labelRoomRight() - (x_ + layout.stripeWidth + layout.textMargin)));
}

namespace {

// The ink's right edge of text drawn from 0: what it covers of a room.
float inkRight(const ofTrueTypeFont& font, const std::string& text) {
    // Measures to the ink's right edge rather than the advance width; empty text is 0 without
    // asking the font.
    return text.empty() ? 0.0f : font.getStringBoundingBox(text, 0, 0).getRight();
}

// The longest start of text, cut at a character boundary, that with "..."
// and then tail after it fits the room; nothing when not even one
// character does.
std::optional<std::string> cutToFit(const ofTrueTypeFont& font, const std::string& text,
                                    const std::string& tail, float room) {
    // Tries the longest start first, one character shorter each round; stepping back over UTF-8
    // continuation bytes (10xxxxxx) never splits a multi-byte character.
    std::size_t end = text.size();
    while (end > 0) {
        // Back to the first byte of the character before end.
        do
            --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
        std::string start = text.substr(0, end);
        // No blank before the dots.
        while (!start.empty() && start.back() == ' ')
            start.pop_back();
        // Once the start left is empty or only blanks, no cut can fit and nothing is returned.
        if (start.empty()) break;
        std::string cut = start + "..." + tail;
        // For label "Speed" and tail " [7]" this tries "Spee... [7]", then "Spe... [7]", down to
        // "S... [7]".
        if (inkRight(font, cut) <= room) return cut;
    }
    return std::nullopt;
}

}  // namespace

std::string ofxDatGuiComponent::fitLabel(const ofTrueTypeFont& font, const std::string& label,
                                         const std::string& note, float room) {
    const std::string both = note.empty() ? label : label.empty() ? note : label + " " + note;
    // Without a loaded font nothing can be measured, so the text is returned whole.
    if (!font.isLoaded() || inkRight(font, both) <= room) return both;
    // The note says what the control is mapped to: it stays whole while
    // any of the label can stand before it.
    if (!note.empty() && !label.empty())
        if (std::optional<std::string> cut = cutToFit(font, label, " " + note, room)) return *cut;
    // When the note is too wide even after a one-character label, the joined text is cut with no
    // tail, and "..." alone is shown when not even that fits.
    return cutToFit(font, both, "", room).value_or("...");
}

void ofxDatGuiComponent::drawLabel(int y) const {
    const float room = getLabelRoom();
    // Fitted again only when something it depends on changed: rows are
    // drawn every frame.
    if (fitted_.label != label_ || fitted_.note != note_ || fitted_.room != room ||
        fitted_.theme != theme_.get()) {
        // The cached room starts at -1 and getLabelRoom never returns less than 0, so the first
        // draw always fits; the theme is compared by pointer because a new theme may bring another
        // font.
        fitted_ = {label_, note_, room, theme_.get(),
                   fitLabel(theme_->font.ptr, label_, note_, room)};
    }
    drawLabel(fitted_.text, y);
}

void ofxDatGuiComponent::drawLabel(const std::string& text, int y) const {
    const auto& layout = theme_->layout;
    float x = float(x_ + layout.stripeWidth + layout.textMargin);
    // A centred label is centred by the advance width of the fitted text; without a loaded font it
    // stays at the left.
    if (alignment_ == ofxDatGuiAlignment::CENTER && theme_->font.ptr.isLoaded())
        x = x_ + (width_ - theme_->font.ptr.stringWidth(text)) * 0.5f;
    drawText(text, x, y, theme_->color.label);
}

void ofxDatGuiComponent::drawIcon(const ofImage& icon, int rowY) const {
    int size = theme_->layout.iconSize;
    ofSetColor(theme_->color.icons);
    // The icon sits at the right end inside the margin and is centred vertically by integer
    // division: a 26-pixel row and a 16-pixel icon put it 5 pixels down.
    icon.draw(float(x_ + width_ - size - theme_->layout.textMargin),
              float(rowY + (rowHeight() - size) / 2), float(size), float(size));
}

void ofxDatGuiComponent::draw() const {
    drawRow(mouseOver_, mouseDown_);
}

void ofxDatGuiComponent::drawRow(bool over, bool down) const {
    // Painted back to front, so the border, drawn last, is never covered by the fill or the
    // stripe.
    drawRowBackground(y_, over, down);
    drawStripe(y_, rowHeight());
    drawLabel(y_);
    drawBorder(y_, rowHeight());
}
