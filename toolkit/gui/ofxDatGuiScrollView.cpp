/*
 * Keeps an owned list of buttons stacked one row step apart, where a row step is the theme's row
 * height plus its vertical margin, and first_ is the index of the top row shown. layout() places
 * every item, including those scrolled out of view, at y_ + (index - first_) * step. draw and hit
 * testing then skip rows outside first_ up to first_ + rowsThatFit(). Mouse input arrives through
 * guiMouse, which tracks the hovered and pressed indices; releaseMouseState clears them before any
 * change that could leave them pointing at the wrong item.
 */
#include "ofxDatGuiScrollView.h"

#include <algorithm>
#include <cctype>

#include "ofGraphics.h"

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts keep bytes above 127 from reaching std::tolower as negative values;
               // strings of different byte lengths never match.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ofxDatGuiScrollView::ofxDatGuiScrollView(const std::string& name, int nVisible)
    : name_(name), theme_(ofxDatGuiTheme::getDefault()), background_(theme_->color.guiBackground) {
    width_ = theme_->layout.width;
    labelShare_ = theme_->layout.labelWidth;
    // The height is a whole number of row steps; at 1x scale the step is 26 + 1 = 27, so nVisible
    // 5 gives 135 pixels, and a negative nVisible gives 0.
    height_ = std::max(0, nVisible) * rowStep();
}

ofxDatGuiScrollView::~ofxDatGuiScrollView() = default;

int ofxDatGuiScrollView::rowStep() const {
    return theme_->layout.height + theme_->layout.vMargin;
}

int ofxDatGuiScrollView::rowsThatFit() const {
    // At least one, so a view shorter than a row still shows and scrolls; height 100 with step 27
    // gives 3 rows, and the 19 pixels left over never show a fourth.
    return std::max(1, height_ / rowStep());
}

bool ofxDatGuiScrollView::rowShown(int index) const {
    return index >= first_ && index < first_ + rowsThatFit();
}

ofxDatGuiButton* ofxDatGuiScrollView::add(const std::string& label) {
    auto item = std::make_unique<ofxDatGuiButton>(label);
    item->setTheme(theme_);
    item->setWidth(width_, labelShare_);
    item->setOpacity(opacity_);
    // Appending moves no other item: only the new one is placed, so that
    // filling a list item by item stays linear.
    const int index = getNumItems();
    // The item is placed relative to the current scroll, where layout() would put it; nothing is
    // re-clamped.
    item->setPosition(x_, y_ + (index - first_) * rowStep());
    items_.push_back(std::move(item));
    return items_.back().get();
}

ofxDatGuiButton* ofxDatGuiScrollView::get(int index) const {
    // Any out-of-range index, including -1, gives null, so callers may pass pressed_ or hovered_
    // unchecked.
    return index >= 0 && index < getNumItems() ? items_[std::size_t(index)].get() : nullptr;
}

ofxDatGuiButton* ofxDatGuiScrollView::getItemByName(const std::string& label) const {
    // When labels repeat, the first in list order wins.
    for (auto& item : items_)
        if (equalIgnoringCase(item->getLabel(), label)) return item.get();
    return nullptr;
}

bool ofxDatGuiScrollView::remove(int index) {
    if (index < 0 || index >= getNumItems()) return false;
    // pressed_ and hovered_ are indices that would point at other items after the erase.
    releaseMouseState();
    items_.erase(items_.begin() + index);
    // Re-clamps first_ to the shorter list and re-places every item; with 6 items, 3 fitting and
    // first_ 3, removing one makes the last start 2.
    scrollBy(0);
    return true;
}

bool ofxDatGuiScrollView::remove(ofxDatGuiButton* item) {
    // Matches by pointer, so an item held by another view, or already removed, gives false.
    for (int i = 0; i < getNumItems(); ++i)
        if (items_[std::size_t(i)].get() == item) return remove(i);
    return false;
}

void ofxDatGuiScrollView::clear() {
    releaseMouseState();
    items_.clear();
    first_ = 0;
}

void ofxDatGuiScrollView::setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) {
    if (!theme) return;
    theme_ = std::move(theme);
    for (auto& item : items_)
        item->setTheme(theme_);
    // The row step depends on the theme's height and margin, so every item is placed again.
    layout();
}

void ofxDatGuiScrollView::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    for (auto& item : items_)
        item->setOpacity(opacity_);
}

void ofxDatGuiScrollView::setWidth(int width, float labelShare) {
    width_ = std::max(0, width);
    labelShare_ = std::clamp(labelShare, 0.0f, 1.0f);
    for (auto& item : items_)
        item->setWidth(width_, labelShare_);
}

void ofxDatGuiScrollView::setHeight(int height) {
    // A negative height becomes 0, which still fits one row.
    height_ = std::max(0, height);
    // A new height changes how many rows fit, so first_ is clamped again.
    scrollBy(0);
}

void ofxDatGuiScrollView::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
    layout();
}

void ofxDatGuiScrollView::layout() {
    for (int i = 0; i < getNumItems(); ++i)
        items_[std::size_t(i)]->setPosition(x_, y_ + (i - first_) * rowStep());
}

void ofxDatGuiScrollView::scrollBy(int rows) {
    // first_ stays within 0..(items - rows that fit), which keeps the last page full; 10 items
    // with 4 fitting allow 0..6, and fewer items than fit allow only 0.
    int last = std::max(0, getNumItems() - rowsThatFit());
    first_ = std::clamp(first_ + rows, 0, last);
    layout();
}

void ofxDatGuiScrollView::update() {
    layout();
}

void ofxDatGuiScrollView::draw() const {
    if (!visible_) return;
    ofPushStyle();
    ofFill();
    // The background's alpha is scaled by the opacity and rounded: 255 at opacity 0.5 gives
    // int(127.5 + 0.5) = 128.
    ofSetColor(ofColor(background_, int(background_.a * opacity_ + 0.5f)));
    ofDrawRectangle(float(x_), float(y_), float(width_), float(height_));
    for (int i = 0; i < getNumItems(); ++i)
        if (rowShown(i)) items_[std::size_t(i)]->draw();
    ofPopStyle();
}

int ofxDatGuiScrollView::indexAt(int x, int y) const {
    // The view's own rectangle is tested first, so items scrolled outside it cannot be hit even
    // though they have positions.
    if (x < x_ || x > x_ + width_ || y < y_ || y > y_ + height_) return -1;
    for (int i = 0; i < getNumItems(); ++i)
        if (rowShown(i) && items_[std::size_t(i)]->getBounds().inside(float(x), float(y))) return i;
    return -1;
}

void ofxDatGuiScrollView::setVisible(bool visible) {
    visible_ = visible;
    // Hiding drops hover and press, so no item stays lit and a later release fires nothing.
    if (!visible_) releaseMouseState();
}

void ofxDatGuiScrollView::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) releaseMouseState();
}

void ofxDatGuiScrollView::releaseMouseState() {
    if (auto* item = get(pressed_)) item->setMouseDown(false);
    if (auto* item = get(hovered_)) item->setMouseOver(false);
    pressed_ = hovered_ = -1;
}

void ofxDatGuiScrollView::guiMouse(const ofMouseEventArgs& args) {
    if (!visible_ || !enabled_) return;
    const int x = int(args.x);
    const int y = int(args.y);
    switch (args.type) {
        case ofMouseEventArgs::Moved: {
            // The old hovered item is cleared before the new one is marked; get() tolerates -1 at
            // either end.
            int hit = indexAt(x, y);
            if (auto* item = get(hovered_)) item->setMouseOver(false);
            hovered_ = hit;
            if (auto* item = get(hovered_)) item->setMouseOver(true);
            return;
        }
        case ofMouseEventArgs::Pressed:
            if (args.button != OF_MOUSE_BUTTON_LEFT) return;
            // A press outside every shown row stores -1, which makes the following release do
            // nothing.
            pressed_ = indexAt(x, y);
            if (auto* item = get(pressed_)) item->setMouseDown(true);
            return;
        case ofMouseEventArgs::Released: {
            if (args.button != OF_MOUSE_BUTTON_LEFT || pressed_ < 0) return;
            int index = pressed_;
            ofxDatGuiButton* item = get(index);
            if (item) item->setMouseDown(false);
            pressed_ = -1;
            // A click needs the release over the same index that took the press. The handler is
            // copied before the call, so a handler that replaces itself does not destroy the
            // function that is running.
            if (item && indexAt(x, y) == index && handler_) {
                // Last: the handler may change the list or destroy the view.
                Handler call = handler_;
                call(ofxDatGuiScrollViewEvent{this, item, index});
            }
            return;
        }
        case ofMouseEventArgs::Scrolled:
            // The wheel scrolls only while the pointer is over the view.
            if (x < x_ || x > x_ + width_ || y < y_ || y > y_ + height_) return;
            // Wheel up shows earlier rows.
            if (args.scrollY > 0) scrollBy(-1);
            if (args.scrollY < 0) scrollBy(1);
            return;
        case ofMouseEventArgs::Dragged:
            return;
    }
}

void ofxDatGuiScrollView::guiUpdate() {
    // With automatic drawing off, the program calls update() and draw() itself.
    if (autoDraw_) update();
}

void ofxDatGuiScrollView::guiDraw() {
    if (autoDraw_) draw();
}
