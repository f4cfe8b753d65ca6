#pragma once
// What panels and folders have in common: a list of items, added at the end
// and owned for the container's lifetime, handlers for the items' events
// (ofxDatGuiHandlers), and lookup of an item by kind and name. Lookup goes
// through the items in order and into each folder's items; the first match
// wins, and a name that matches nothing gives null.

#include <memory>
#include <string>
#include <vector>

#include "ofxDatGuiButton.h"
#include "ofxDatGuiDropdown.h"
#include "ofxDatGuiEvents.h"
#include "ofxDatGuiLabel.h"
#include "ofxDatGuiSlider.h"
#include "ofxDatGuiTextInput.h"
#include "ofxDatGuiToggle.h"

class ofxDatGuiFolder;

class ofxDatGuiItems : public ofxDatGuiHandlers {
  public:
    virtual ~ofxDatGuiItems() = default;

    ofxDatGuiButton* addButton(const std::string& label);
    ofxDatGuiToggle* addToggle(const std::string& label, bool checked = false);
    // Without a value the slider starts in the middle of its range.
    ofxDatGuiSlider* addSlider(const std::string& label, double min, double max);
    ofxDatGuiSlider* addSlider(const std::string& label, double min, double max, double value);
    ofxDatGuiTextInput* addTextInput(const std::string& label, const std::string& text = "");
    ofxDatGuiDropdown* addDropdown(const std::string& label,
                                   const std::vector<std::string>& options);
    ofxDatGuiLabel* addLabel(const std::string& label);
    ofxDatGuiBreak* addBreak();

    ofxDatGuiComponent* getComponent(ofxDatGuiType type, const std::string& name) const;
    ofxDatGuiButton* getButton(const std::string& name) const;
    ofxDatGuiToggle* getToggle(const std::string& name) const;
    ofxDatGuiSlider* getSlider(const std::string& name) const;
    ofxDatGuiTextInput* getTextInput(const std::string& name) const;
    ofxDatGuiDropdown* getDropdown(const std::string& name) const;
    ofxDatGuiLabel* getLabel(const std::string& name) const;
    ofxDatGuiFolder* getFolder(const std::string& name) const;

    // The items in order (without a panel's header and footer).
    const std::vector<ofxDatGuiComponent*>& getItems() const { return items_; }
    // How many components the container holds alive (its own items, in the
    // list or taken out of it, not those of its folders).
    virtual std::size_t getHeldCount() const { return owned_.size(); }

  protected:
    // Takes an item into the list and ownership.
    template <class T>
    T* attach(std::unique_ptr<T> item) {
        T* raw = item.get();
        owned_.push_back(std::move(item));
        items_.push_back(raw);
        attached(*raw);
        return raw;
    }
    // The container gives a new item its theme, width, handlers and layout.
    virtual void attached(ofxDatGuiComponent& item) = 0;
    // Hands over the ownership of an item the container made (whether or
    // not it is still in the list); null for any other component.
    std::unique_ptr<ofxDatGuiComponent> releaseOwnership(ofxDatGuiComponent* item);

    std::vector<ofxDatGuiComponent*> items_;

  private:
    std::vector<std::unique_ptr<ofxDatGuiComponent>> owned_;
};
