/*
 * Runs a panel: it owns an optional header and footer and stacks them with the item list from
 * ofxDatGuiItems, pushing theme, width, opacity and handlers down to every row. Input arrives
 * through the private ofxDatGuiInputTarget overrides, which track one pressed, one hovered and one
 * focused component; each entry counts itself in handling_ and first drops pointers to components
 * no longer held. Items taken out with removeItem wait in removed_ until an update runs outside
 * input handling, so a handler may remove its own item, or destroy the panel, while a call for it
 * is on the stack.
 */
#include "ofxDatGui.h"

#include <algorithm>

#include "ofGraphics.h"

// Every anchor value starts the panel at (0, 0).
ofxDatGui::ofxDatGui(ofxDatGuiAnchor /*anchor*/) : ofxDatGui(0, 0) {}

ofxDatGui::ofxDatGui(int x, int y) : theme_(ofxDatGuiTheme::getDefault()), x_(x), y_(y) {
    width_ = theme_->layout.width;
    labelShare_ = theme_->layout.labelWidth;
}

ofxDatGui::~ofxDatGui() = default;

// Gives a new row everything the panel holds for its rows, so it looks and lays out like the rest;
// the listener lets a folder or dropdown that opens or closes stack the whole panel again.
void ofxDatGui::prepare(ofxDatGuiComponent& item) {
    item.setTheme(theme_);
    item.setWidth(width_, labelShare_);
    item.setOpacity(opacity_);
    item.setHandlers(this);
    item.setLayoutListener([this] { layout(); });
}

// Called for each item added to the list; the layout places the new row below the others at once.
void ofxDatGui::attached(ofxDatGuiComponent& item) {
    prepare(item);
    layout();
}

ofxDatGuiHeader* ofxDatGui::addHeader(const std::string& label, bool draggable) {
    // Only the first call builds the header; later calls change the existing header's label and
    // draggability.
    if (!header_) {
        header_ = std::make_unique<ofxDatGuiHeader>(label, draggable);
        prepare(*header_);
    }
    header_->setLabel(label);
    header_->setDraggable(draggable);
    layout();
    return header_.get();
}

ofxDatGuiFooter* ofxDatGui::addFooter() {
    if (!footer_) {
        footer_ = std::make_unique<ofxDatGuiFooter>();
        prepare(*footer_);
        // Starts the footer in step with the panel; expand and collapse keep it so afterwards.
        footer_->setPanelExpanded(expanded_);
    }
    layout();
    return footer_.get();
}

ofxDatGuiFolder* ofxDatGui::addFolder(const std::string& label) {
    return attach(std::make_unique<ofxDatGuiFolder>(label));
}

ofxDatGuiFolder* ofxDatGui::addFolder(const std::string& label, const ofColor& stripe) {
    ofxDatGuiFolder* folder = addFolder(label);
    folder->setStripeColor(stripe);
    return folder;
}

bool ofxDatGui::detachItem(ofxDatGuiComponent* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    // The mouse state may point into it (or into a folder's items).
    releaseMouseState();
    return true;
}

bool ofxDatGui::removeItem(ofxDatGuiComponent* item) {
    if (!detachItem(item)) return false;
    // Ownership moves into removed_ so the item outlives the current call; nothing is kept when
    // releaseOwnership gives nothing back.
    if (auto owned = releaseOwnership(item)) removed_.push_back(std::move(owned));
    return true;
}

std::size_t ofxDatGui::getHeldCount() const {
    return ofxDatGuiItems::getHeldCount() + removed_.size();
}

void ofxDatGui::setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) {
    if (!theme) return;
    theme_ = std::move(theme);
    if (header_) header_->setTheme(theme_);
    if (footer_) footer_->setTheme(theme_);
    for (auto* item : items_)
        item->setTheme(theme_);
    // Row heights come from the theme, so the rows are stacked again.
    layout();
}

void ofxDatGui::setWidth(int width, float labelShare) {
    width_ = std::max(0, width);
    // Out-of-range values are pinned: setWidth(-5, 1.4f) keeps width 0 and a label share of 1.
    labelShare_ = std::clamp(labelShare, 0.0f, 1.0f);
    if (header_) header_->setWidth(width_, labelShare_);
    if (footer_) footer_->setWidth(width_, labelShare_);
    for (auto* item : items_)
        item->setWidth(width_, labelShare_);
    layout();
}

void ofxDatGui::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (header_) header_->setOpacity(opacity_);
    if (footer_) footer_->setOpacity(opacity_);
    for (auto* item : items_)
        item->setOpacity(opacity_);
}

void ofxDatGui::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
    layout();
}

void ofxDatGui::layout() {
    const int gap = theme_->layout.vMargin;
    int y = y_;
    // Each row is placed at the running y, which then moves past it and one gap; with y_ 10, a
    // 26-pixel header and a gap of 2, the first item lands at y 38.
    auto place = [&](ofxDatGuiComponent& row) {
        row.setPosition(x_, y);
        y += row.getHeight() + gap;
    };
    if (header_) place(*header_);
    // A collapsed panel leaves its items at their old positions; componentAt and draw skip them
    // while it is collapsed.
    if (expanded_)
        for (auto* item : items_)
            place(*item);
    if (footer_) place(*footer_);
}

int ofxDatGui::getHeight() const {
    const int gap = theme_->layout.vMargin;
    int h = 0;
    int rows = 0;
    auto add = [&](const ofxDatGuiComponent& row) {
        h += row.getHeight();
        ++rows;
    };
    if (header_) add(*header_);
    if (expanded_)
        for (auto* item : items_)
            add(*item);
    if (footer_) add(*footer_);
    // n rows have n - 1 gaps: three 26-pixel rows with a gap of 2 give 82; no rows give 0 rather
    // than a negative gap.
    return rows > 0 ? h + gap * (rows - 1) : 0;
}

void ofxDatGui::setVisible(bool visible) {
    visible_ = visible;
    // A panel that stops taking input lets go of its pressed, hovered and focused components, so
    // none stays highlighted or keeps the keyboard.
    if (!takesInput()) releaseMouseState();
}

void ofxDatGui::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!takesInput()) releaseMouseState();
}

void ofxDatGui::expand() {
    expanded_ = true;
    if (footer_) footer_->setPanelExpanded(true);
    layout();
}

void ofxDatGui::collapse() {
    expanded_ = false;
    if (footer_) footer_->setPanelExpanded(false);
    // The items' rows no longer show, so no mouse state may stay on one of them.
    releaseMouseState();
    layout();
}

void ofxDatGui::update() {
    // Inside input handling a handler may still be running for a removed item, so destroying waits
    // for a later update.
    if (*handling_ == 0) removed_.clear();
    layout();
}

void ofxDatGui::draw() const {
    if (!visible_) return;
    ofPushStyle();
    ofFill();
    const ofColor& bg = theme_->color.guiBackground;
    // The background alpha is scaled as a row's is: alpha 200 at opacity 0.5 gives int(100.5), so
    // 100.
    ofSetColor(ofColor(bg, int(bg.a * opacity_ + 0.5f)));
    // The height follows getHeight, so a collapsed panel's background covers only the header and
    // the footer.
    ofDrawRectangle(float(x_), float(y_), float(width_), float(getHeight()));
    if (header_) header_->draw();
    if (expanded_)
        for (auto* item : items_)
            item->draw();
    if (footer_) footer_->draw();
    ofPopStyle();
}

ofxDatGuiComponent* ofxDatGui::componentAt(int x, int y) {
    // Rows are tried top down and the first hit wins; an item's hitTest may return one of its
    // parts rather than itself.
    if (header_)
        if (auto* hit = header_->hitTest(x, y)) return hit;
    if (expanded_)
        for (auto* item : items_)
            if (auto* hit = item->hitTest(x, y)) return hit;
    if (footer_)
        if (auto* hit = footer_->hitTest(x, y)) return hit;
    return nullptr;
}

void ofxDatGui::releaseMouseState() {
    if (pressed_) pressed_->setMouseDown(false);
    if (hovered_) hovered_->setMouseOver(false);
    if (focused_) focused_->onFocusLost();
    pressed_ = hovered_ = focused_ = nullptr;
    dragging_ = false;
}

void ofxDatGui::forgetGone() {
    auto held = [this](const ofxDatGuiComponent* c) {
        if (header_ && header_->holds(c)) return true;
        if (footer_ && footer_->holds(c)) return true;
        return std::any_of(items_.begin(), items_.end(),
                           [c](const ofxDatGuiComponent* item) { return item->holds(c); });
    };
    // A component no longer held may already be destroyed, so it is only forgotten, never called.
    if (pressed_ && !held(pressed_)) {
        pressed_ = nullptr;
        dragging_ = false;
    }
    if (hovered_ && !held(hovered_)) hovered_ = nullptr;
    if (focused_ && !held(focused_)) focused_ = nullptr;
}

namespace {

// Counts the panel's input handling for as long as it lives, in a count
// that outlives the panel if a handler destroys it.
struct Handling {
    // The copied shared_ptr keeps the count alive for the destructor even after the panel itself
    // is gone.
    explicit Handling(const std::shared_ptr<int>& depth) : depth_(depth) { ++*depth_; }
    ~Handling() { --*depth_; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    std::shared_ptr<int> depth_;
};

}  // namespace

void ofxDatGui::guiMouse(const ofMouseEventArgs& args) {
    if (!takesInput()) return;
    Handling handling(handling_);
    forgetGone();
    const int x = int(args.x);
    const int y = int(args.y);
    switch (args.type) {
        case ofMouseEventArgs::Moved: {
            ofxDatGuiComponent* hit = componentAt(x, y);
            if (hit == hovered_) return;
            if (hovered_) hovered_->setMouseOver(false);
            hovered_ = hit;
            if (hovered_) hovered_->setMouseOver(true);
            return;
        }
        case ofMouseEventArgs::Pressed: {
            if (args.button != OF_MOUSE_BUTTON_LEFT) return;
            ofxDatGuiComponent* hit = componentAt(x, y);
            // A press anywhere else, empty space included, takes the focus away; pressing the
            // focused component keeps it.
            if (focused_ && focused_ != hit) {
                focused_->onFocusLost();
                focused_ = nullptr;
            }
            if (!hit) return;
            pressed_ = hit;
            hit->setMouseDown(true);
            // Only a draggable header drags the panel; the grab is the pointer's offset from the
            // panel's top-left corner.
            dragging_ = hit == header_.get() && header_->getDraggable();
            grabX_ = x - x_;
            grabY_ = y - y_;
            if (hit->takesFocus()) focused_ = hit;
            hit->onMousePress(x, y);  // last: it may report to a handler
            return;
        }
        case ofMouseEventArgs::Dragged:
            if (args.button != OF_MOUSE_BUTTON_LEFT || !pressed_) return;
            // The panel follows the pointer at the grab offset: grabbed at (15, 8), a drag to
            // (215, 108) puts the panel at (200, 100).
            if (dragging_)
                setPosition(x - grabX_, y - grabY_);
            else
                pressed_->onMouseDrag(x, y);
            return;
        case ofMouseEventArgs::Released: {
            if (args.button != OF_MOUSE_BUTTON_LEFT || !pressed_) return;
            ofxDatGuiComponent* target = pressed_;
            // The mouse state is cleared before the component is called, as that call may reach a
            // handler.
            pressed_ = nullptr;
            dragging_ = false;
            target->setMouseDown(false);
            bool inside = componentAt(x, y) == target;
            // The footer gets no release call: a click that starts and ends on it toggles the
            // whole panel.
            if (target == footer_.get()) {
                if (inside) expanded_ ? collapse() : expand();
                return;
            }
            target->onMouseRelease(x, y, inside);  // last: it may report to a handler
            return;
        }
        case ofMouseEventArgs::Scrolled:
            // The owner scrolls a panel (it knows the limits); see PagePanel.
            return;
    }
}

bool ofxDatGui::guiKeyPressed(int key) {
    if (!takesInput()) return false;
    Handling handling(handling_);
    forgetGone();
    // Keys go only to the focused component; with none the key is reported unused.
    return focused_ && focused_->onKeyPress(key);
}

bool ofxDatGui::guiCharTyped(unsigned int codepoint) {
    if (!takesInput()) return false;
    Handling handling(handling_);
    forgetGone();
    return focused_ && focused_->onCharTyped(codepoint);
}

// With autoDraw off the caller runs update and draw itself.
void ofxDatGui::guiUpdate() {
    if (autoDraw_) update();
}

void ofxDatGui::guiDraw() {
    if (autoDraw_) draw();
}
