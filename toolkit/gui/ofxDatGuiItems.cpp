/*
 * Implements the shared add, release and lookup of panel and folder items. Every add function
 * builds its component and passes it to attach, which keeps ownership in owned_, appends the raw
 * pointer to items_ and lets the container set it up through attached. releaseOwnership searches
 * owned_ only, so an item leaves the ownership list but not items_. Lookup walks items_ in order
 * and descends into folders, and the typed getters cast what it finds.
 */
#include "ofxDatGuiItems.h"

#include "ofxDatGuiFolder.h"

ofxDatGuiButton* ofxDatGuiItems::addButton(const std::string& label) {
    return attach(std::make_unique<ofxDatGuiButton>(label));
}

ofxDatGuiToggle* ofxDatGuiItems::addToggle(const std::string& label, bool checked) {
    return attach(std::make_unique<ofxDatGuiToggle>(label, checked));
}

ofxDatGuiSlider* ofxDatGuiItems::addSlider(const std::string& label, double min, double max) {
    return attach(std::make_unique<ofxDatGuiSlider>(label, min, max));
}

ofxDatGuiSlider* ofxDatGuiItems::addSlider(const std::string& label, double min, double max,
                                           double value) {
    return attach(std::make_unique<ofxDatGuiSlider>(label, min, max, value));
}

ofxDatGuiTextInput* ofxDatGuiItems::addTextInput(const std::string& label,
                                                 const std::string& text) {
    return attach(std::make_unique<ofxDatGuiTextInput>(label, text));
}

ofxDatGuiDropdown* ofxDatGuiItems::addDropdown(const std::string& label,
                                               const std::vector<std::string>& options) {
    return attach(std::make_unique<ofxDatGuiDropdown>(label, options));
}

ofxDatGuiLabel* ofxDatGuiItems::addLabel(const std::string& label) {
    return attach(std::make_unique<ofxDatGuiLabel>(label));
}

ofxDatGuiBreak* ofxDatGuiItems::addBreak() {
    return attach(std::make_unique<ofxDatGuiBreak>());
}

std::unique_ptr<ofxDatGuiComponent> ofxDatGuiItems::releaseOwnership(ofxDatGuiComponent* item) {
    // Linear search by pointer identity over the items this container made.
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
        if (it->get() == item) {
            std::unique_ptr<ofxDatGuiComponent> released = std::move(*it);
            // The iterator is invalid after erase, so the function returns at once.
            owned_.erase(it);
            return released;
        }
    // Null for a component this container never owned or has already handed over.
    return nullptr;
}

ofxDatGuiComponent* ofxDatGuiItems::getComponent(ofxDatGuiType type,
                                                 const std::string& name) const {
    for (ofxDatGuiComponent* item : items_) {
        // An item is checked before its folder's contents are searched, so the first match in
        // order wins: with a folder A holding slider x, then a slider x, getSlider("x") returns
        // the one inside A.
        if (item->getType() == type && item->getName() == name) return item;
        // The cast relies on every item of type FOLDER being an ofxDatGuiFolder.
        if (item->getType() == ofxDatGuiType::FOLDER)
            if (auto* found = static_cast<ofxDatGuiFolder*>(item)->getComponent(type, name))
                return found;
    }
    return nullptr;
}

ofxDatGuiButton* ofxDatGuiItems::getButton(const std::string& name) const {
    // The cast is sound because getComponent returns only an item whose getType equals the kind
    // asked for.
    return static_cast<ofxDatGuiButton*>(getComponent(ofxDatGuiType::BUTTON, name));
}
ofxDatGuiToggle* ofxDatGuiItems::getToggle(const std::string& name) const {
    return static_cast<ofxDatGuiToggle*>(getComponent(ofxDatGuiType::TOGGLE, name));
}
ofxDatGuiSlider* ofxDatGuiItems::getSlider(const std::string& name) const {
    return static_cast<ofxDatGuiSlider*>(getComponent(ofxDatGuiType::SLIDER, name));
}
ofxDatGuiTextInput* ofxDatGuiItems::getTextInput(const std::string& name) const {
    return static_cast<ofxDatGuiTextInput*>(getComponent(ofxDatGuiType::TEXT_INPUT, name));
}
ofxDatGuiDropdown* ofxDatGuiItems::getDropdown(const std::string& name) const {
    return static_cast<ofxDatGuiDropdown*>(getComponent(ofxDatGuiType::DROPDOWN, name));
}
ofxDatGuiLabel* ofxDatGuiItems::getLabel(const std::string& name) const {
    return static_cast<ofxDatGuiLabel*>(getComponent(ofxDatGuiType::LABEL, name));
}
ofxDatGuiFolder* ofxDatGuiItems::getFolder(const std::string& name) const {
    return static_cast<ofxDatGuiFolder*>(getComponent(ofxDatGuiType::FOLDER, name));
}
