/*
 * Lays out, draws and hit-tests a folder's items, stacked under its own row while it is open. Each
 * item added through ofxDatGuiItems passes through attached, which gives it the folder's theme,
 * width and opacity, makes the folder its handlers and forwards its layout requests to the
 * folder's. setHandlers chains the folder's handlers to the panel's, so a kind the folder has no
 * handler for goes up. Theme, opacity, width and position set on the folder are passed on to every
 * item.
 */
#include "ofxDatGuiFolder.h"

void ofxDatGuiFolder::attached(ofxDatGuiComponent& item) {
    item.setTheme(theme_);
    item.setWidth(width_, labelShare_);
    item.setOpacity(opacity_);
    // The item reports to the folder's ofxDatGuiHandlers, which fall through to the panel's.
    item.setHandlers(this);
    // An item whose height changes, such as a dropdown opening, asks the folder, which asks its
    // own container to lay out again.
    item.setLayoutListener([this] { requestLayout(); });
    // The folder's own height changes only while it is open, but its
    // items' positions are set either way.
    setPosition(x_, y_);
    // A closed folder's height does not change when an item is added, so no layout is needed then.
    if (expanded_) requestLayout();
}

void ofxDatGuiFolder::setHandlers(const ofxDatGuiHandlers* handlers) {
    // The folder's items report here; what the folder has no handler for
    // goes on to the panel.
    setNextHandlers(handlers);
}

void ofxDatGuiFolder::expand() {
    if (expanded_) return;
    expanded_ = true;
    requestLayout();
}

void ofxDatGuiFolder::collapse() {
    if (!expanded_) return;
    expanded_ = false;
    requestLayout();
}

void ofxDatGuiFolder::setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) {
    ofxDatGuiComponent::setTheme(theme);
    for (auto* item : items_)
        item->setTheme(theme);
}

void ofxDatGuiFolder::setOpacity(float opacity) {
    ofxDatGuiComponent::setOpacity(opacity);
    for (auto* item : items_)
        item->setOpacity(opacity);
}

void ofxDatGuiFolder::setPosition(int x, int y) {
    ofxDatGuiComponent::setPosition(x, y);
    // Items stack below the row with one margin before each, as in the dropdown.
    int rowY = y + rowHeight() + getTheme().layout.vMargin;
    for (auto* item : items_) {
        item->setPosition(x, rowY);
        rowY += item->getHeight() + getTheme().layout.vMargin;
    }
}

void ofxDatGuiFolder::setWidth(int width, float labelShare) {
    ofxDatGuiComponent::setWidth(width, labelShare);
    for (auto* item : items_)
        item->setWidth(width, labelShare);
}

int ofxDatGuiFolder::getHeight() const {
    // Closed, only the row counts; open, every item adds a margin and its own height, which may
    // itself include an open folder's items.
    int h = rowHeight();
    if (expanded_)
        for (auto* item : items_)
            h += getTheme().layout.vMargin + item->getHeight();
    return h;
}

ofxDatGuiComponent* ofxDatGuiFolder::hitTest(int x, int y) {
    if (!getBounds().inside(float(x), float(y))) return nullptr;
    // Items are asked first, so the deepest component under the point wins.
    if (expanded_)
        for (auto* item : items_)
            if (auto* hit = item->hitTest(x, y)) return hit;
    return y < y_ + rowHeight() ? this : nullptr;
}

bool ofxDatGuiFolder::holds(const ofxDatGuiComponent* c) const {
    if (c == this) return true;
    // Unlike the dropdown, this recurses, so items of nested folders and dropdown options count as
    // held.
    for (auto* item : items_)
        if (item->holds(c)) return true;
    return false;
}

void ofxDatGuiFolder::onMouseRelease(int /*x*/, int /*y*/, bool inside) {
    // A release inside the folder's area toggles it; outside, nothing changes.
    if (inside) toggleExpanded();
}

void ofxDatGuiFolder::draw() const {
    ofxDatGuiComponent::draw();
    drawIcon(expanded_ ? getTheme().icon.dropdown : getTheme().icon.folderClosed, y_);
    if (expanded_)
        for (auto* item : items_)
            item->draw();
}
