/*
 * Keeps a name-keyed cache of parameter slider bounds, which a page fills with cacheRect, updates
 * with refreshRects after the panel moves, and queries with hitTest under the mouse. removeSlider
 * and removeAllSliders take sliders out through that same cache. scroll moves the panel within
 * fixed bounds.
 */
#include "PagePanel.h"

#include <vector>

namespace {

ofRectangle wholePixels(const ofxDatGuiSlider& s) {
    return ofRectangle(float(s.getX()), float(s.getY()), float(s.getWidth()), float(s.getHeight()));
}

}  // namespace

ofxDatGuiSlider* PagePanel::getParameterSlider(const std::string& name) const {
    // The first slider with a matching name is the one returned.
    for (ofxDatGuiComponent* item : getItems())
        if (item->getType() == ofxDatGuiType::SLIDER && item->getName() == name)
            return static_cast<ofxDatGuiSlider*>(item);
    return nullptr;
}

void PagePanel::cacheRect(const std::string& name) {
    if (sliderRects.count(name)) return;
    if (const ofxDatGuiSlider* slider = getParameterSlider(name))
        sliderRects[name] = wholePixels(*slider);
}

void PagePanel::refreshRects() {
    for (auto& [name, rect] : sliderRects)
        if (const ofxDatGuiSlider* slider = getParameterSlider(name)) rect = wholePixels(*slider);
}

std::string PagePanel::hitTest(int x, int y) const {
    for (const auto& [name, r] : sliderRects)
        if (x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) return name;
    return "";
}

void PagePanel::removeSlider(const std::string& name) {
    auto it = sliderRects.find(name);
    if (it == sliderRects.end()) return;
    // Freed, not only taken out: a page reloads its parameters again and again.
    if (ofxDatGuiSlider* slider = getParameterSlider(name)) removeItem(slider);
    sliderRects.erase(it);
}

void PagePanel::removeAllSliders() {
    // The names are copied first because removeSlider erases from sliderRects, which would break
    // iterating over it directly.
    std::vector<std::string> names;
    for (const auto& entry : sliderRects)
        names.push_back(entry.first);
    for (const auto& name : names)
        removeSlider(name);
}

void PagePanel::scroll(int dy) {
    const int x = int(getPosition().x);
    const int y = int(getPosition().y);
    const int newY = y + dy;
    // At y 0, a step of dy 5 would give 5, so it is refused. With y -100, height 800 and
    // scrollLimit 720, a step of -5 leaves the bottom at 695, so it is refused too.
    if (newY > 0) return;
    if (newY + getHeight() >= scrollLimit) setPosition(x, newY);
}
