/*
 * Implements a dropdown row whose options are child components it owns and stacks below the row
 * while the list is open. Each option keeps a pointer back to the dropdown and its own index; a
 * mouse release inside an option calls choose, which stores the selection, closes the list and
 * reports an ofxDatGuiDropdownEvent with the option's index and label. Theme, opacity, width and
 * position set on the dropdown are passed on to every option. Height, hit testing and drawing
 * count the options only while the list is open.
 */
#include "ofxDatGuiDropdown.h"

void ofxDatGuiDropdownOption::onMouseRelease(int /*x*/, int /*y*/, bool inside) {
    // dropdown_ and index_ are filled in by setOptions, so an option made there always reaches its
    // dropdown.
    if (inside && dropdown_) dropdown_->choose(index_);
}

ofxDatGuiDropdown::ofxDatGuiDropdown(const std::string& label,
                                     const std::vector<std::string>& options)
    : ofxDatGuiComponent(ofxDatGuiType::DROPDOWN, label) {
    setOptions(options);
}

void ofxDatGuiDropdown::setOptions(const std::vector<std::string>& options) {
    options_.clear();
    // Clearing options_ destroys the old options, so pointers from getChildAt or getSelected stop
    // being valid here.
    selected_ = -1;
    for (const auto& text : options) {
        auto option = std::make_unique<ofxDatGuiDropdownOption>(text);
        option->dropdown_ = this;
        // The index is the position the option takes after push_back: the first gets 0, the next
        // 1.
        option->index_ = int(options_.size());
        // In the look and width the container gave the dropdown.
        option->setTheme(theme_);
        option->setOpacity(opacity_);
        option->setWidth(width_, labelShare_);
        options_.push_back(std::move(option));
    }
    // Places the new options under the row at its current position; requestLayout then lets the
    // container reflow, since an open list may change height.
    setPosition(x_, y_);
    requestLayout();
}

ofxDatGuiDropdownOption* ofxDatGuiDropdown::getChildAt(int i) const {
    return i >= 0 && i < size() ? options_[std::size_t(i)].get() : nullptr;
}

void ofxDatGuiDropdown::expand() {
    if (expanded_) return;
    expanded_ = true;
    requestLayout();
}

void ofxDatGuiDropdown::collapse() {
    if (!expanded_) return;
    expanded_ = false;
    requestLayout();
}

void ofxDatGuiDropdown::choose(int i) {
    // choose does not check i; getChildAt below yields null for an out-of-range index, and the
    // event then carries an empty label.
    selected_ = i;
    collapse();
    ofxDatGuiDropdownOption* option = getChildAt(i);
    // The event is built after collapse, so a handler that reads getIsExpanded sees the list
    // closed.
    report(ofxDatGuiDropdownEvent{this, i, option ? option->getLabel() : std::string()});
}

void ofxDatGuiDropdown::setTheme(std::shared_ptr<const ofxDatGuiTheme> theme) {
    ofxDatGuiComponent::setTheme(theme);
    for (auto& option : options_)
        option->setTheme(theme);
}

void ofxDatGuiDropdown::setOpacity(float opacity) {
    ofxDatGuiComponent::setOpacity(opacity);
    for (auto& option : options_)
        option->setOpacity(opacity);
}

void ofxDatGuiDropdown::setPosition(int x, int y) {
    ofxDatGuiComponent::setPosition(x, y);
    // The first option sits one row and one margin below the top: with y 100, row height 26 and
    // vMargin 2 it is at 128, the next at 128 + its height + 2.
    int rowY = y + rowHeight() + getTheme().layout.vMargin;
    for (auto& option : options_) {
        option->setPosition(x, rowY);
        // Options are placed even while the list is closed, so expand only has to request a
        // layout.
        rowY += option->getHeight() + getTheme().layout.vMargin;
    }
}

void ofxDatGuiDropdown::setWidth(int width, float labelShare) {
    ofxDatGuiComponent::setWidth(width, labelShare);
    for (auto& option : options_)
        option->setWidth(width, labelShare);
}

int ofxDatGuiDropdown::getHeight() const {
    // Closed, the height is the row alone; open, each option adds a margin and its height: 26 + 3
    // * (2 + 26) = 110 for three options of height 26.
    int h = rowHeight();
    if (expanded_)
        for (auto& option : options_)
            h += getTheme().layout.vMargin + option->getHeight();
    return h;
}

ofxDatGuiComponent* ofxDatGuiDropdown::hitTest(int x, int y) {
    if (!getBounds().inside(float(x), float(y))) return nullptr;
    // Options are asked first, so a point on an open option returns that option rather than the
    // dropdown.
    if (expanded_)
        for (auto& option : options_)
            if (auto* hit = option->hitTest(x, y)) return hit;
    // The row itself, or the gap between two options.
    return y < y_ + rowHeight() ? this : nullptr;
}

bool ofxDatGuiDropdown::holds(const ofxDatGuiComponent* c) const {
    // Only the dropdown and its direct options count; the options hold nothing further.
    if (c == this) return true;
    for (auto& option : options_)
        if (option.get() == c) return true;
    return false;
}

void ofxDatGuiDropdown::onMouseRelease(int /*x*/, int /*y*/, bool inside) {
    // A release outside the row is ignored; inside, it toggles the list.
    if (!inside) return;
    if (expanded_)
        collapse();
    else
        expand();
}

void ofxDatGuiDropdown::draw() const {
    ofxDatGuiComponent::draw();
    // The icon shows the open or closed state.
    drawIcon(expanded_ ? getTheme().icon.dropdown : getTheme().icon.folderClosed, y_);
    if (expanded_)
        for (auto& option : options_)
            option->draw();
}
