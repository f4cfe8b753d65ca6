#pragma once
// What the panel kit reports: one record per component kind, delivered to the
// handler the owner registered (see ofxDatGuiHandlers). A record names the
// component and carries its new state. Main thread, synchronously, while the
// kit handles the window's input.

#include <functional>
#include <string>

class ofxDatGuiButton;
class ofxDatGuiToggle;
class ofxDatGuiSlider;
class ofxDatGuiTextInput;
class ofxDatGuiDropdown;
class ofxDatGuiDropdownOption;
class ofxDatGuiScrollView;

// A button was clicked.
struct ofxDatGuiButtonEvent {
    ofxDatGuiButton* target = nullptr;
};

// A toggle was ticked or unticked.
struct ofxDatGuiToggleEvent {
    ofxDatGuiToggle* target = nullptr;
    bool checked = false;  // the new state
};

// A slider took a new value.
struct ofxDatGuiSliderEvent {
    ofxDatGuiSlider* target = nullptr;
    double value = 0;  // the new value, in the slider's range
    double scale = 0;  // the same as a share of the range, 0..1
};

// The user submitted a text field with Enter.
struct ofxDatGuiTextInputEvent {
    ofxDatGuiTextInput* target = nullptr;
    std::string text;
};

// An option of a dropdown was chosen.
struct ofxDatGuiDropdownEvent {
    ofxDatGuiDropdown* target = nullptr;
    int child = -1;      // the option's index
    std::string option;  // the option's label
};

// An item of a scroll view was clicked.
struct ofxDatGuiScrollViewEvent {
    ofxDatGuiScrollView* parent = nullptr;
    ofxDatGuiButton* target = nullptr;  // the item
    int index = -1;                     // its position in the list
};

// The handlers registered on a panel or on a folder, one per event kind.
// Registering again replaces the handler. A component's event goes to the
// handler of its folder when that folder has one for the kind, else to the
// panel's; with neither it is dropped.
//
//   panel->onButtonEvent(this, &Page::onButtonEvent);
//   panel->onSliderEvent([&](ofxDatGuiSliderEvent e) { ... });
class ofxDatGuiHandlers {
  public:
    using ButtonHandler = std::function<void(ofxDatGuiButtonEvent)>;
    using ToggleHandler = std::function<void(ofxDatGuiToggleEvent)>;
    using SliderHandler = std::function<void(ofxDatGuiSliderEvent)>;
    using TextInputHandler = std::function<void(ofxDatGuiTextInputEvent)>;
    using DropdownHandler = std::function<void(ofxDatGuiDropdownEvent)>;

    void onButtonEvent(ButtonHandler handler) { button_ = std::move(handler); }
    void onToggleEvent(ToggleHandler handler) { toggle_ = std::move(handler); }
    void onSliderEvent(SliderHandler handler) { slider_ = std::move(handler); }
    void onTextInputEvent(TextInputHandler handler) { textInput_ = std::move(handler); }
    void onDropdownEvent(DropdownHandler handler) { dropdown_ = std::move(handler); }

    // A member function of the owner, taking the record by value or by
    // (const) reference.
    template <class T, class Arg>
    void onButtonEvent(T* owner, void (T::*method)(Arg)) {
        button_ = [owner, method](ofxDatGuiButtonEvent e) { (owner->*method)(e); };
    }
    template <class T, class Arg>
    void onToggleEvent(T* owner, void (T::*method)(Arg)) {
        toggle_ = [owner, method](ofxDatGuiToggleEvent e) { (owner->*method)(e); };
    }
    template <class T, class Arg>
    void onSliderEvent(T* owner, void (T::*method)(Arg)) {
        slider_ = [owner, method](ofxDatGuiSliderEvent e) { (owner->*method)(e); };
    }
    template <class T, class Arg>
    void onTextInputEvent(T* owner, void (T::*method)(Arg)) {
        textInput_ = [owner, method](ofxDatGuiTextInputEvent e) { (owner->*method)(e); };
    }
    template <class T, class Arg>
    void onDropdownEvent(T* owner, void (T::*method)(Arg)) {
        dropdown_ = [owner, method](ofxDatGuiDropdownEvent e) { (owner->*method)(e); };
    }

    // Delivery, used by the components: here, else further up.
    void deliver(const ofxDatGuiButtonEvent& e) const {
        pass(button_, &ofxDatGuiHandlers::deliverButton, e);
    }
    void deliver(const ofxDatGuiToggleEvent& e) const {
        pass(toggle_, &ofxDatGuiHandlers::deliverToggle, e);
    }
    void deliver(const ofxDatGuiSliderEvent& e) const {
        pass(slider_, &ofxDatGuiHandlers::deliverSlider, e);
    }
    void deliver(const ofxDatGuiTextInputEvent& e) const {
        pass(textInput_, &ofxDatGuiHandlers::deliverTextInput, e);
    }
    void deliver(const ofxDatGuiDropdownEvent& e) const {
        pass(dropdown_, &ofxDatGuiHandlers::deliverDropdown, e);
    }

    // The handlers asked when this level has none (a folder's panel).
    void setNextHandlers(const ofxDatGuiHandlers* next) { next_ = next; }

  private:
    void deliverButton(const ofxDatGuiButtonEvent& e) const { deliver(e); }
    void deliverToggle(const ofxDatGuiToggleEvent& e) const { deliver(e); }
    void deliverSlider(const ofxDatGuiSliderEvent& e) const { deliver(e); }
    void deliverTextInput(const ofxDatGuiTextInputEvent& e) const { deliver(e); }
    void deliverDropdown(const ofxDatGuiDropdownEvent& e) const { deliver(e); }

    template <class Handler, class Up, class Event>
    void pass(const Handler& handler, Up up, const Event& e) const {
        if (handler) {
            // A copy: the handler may register another one while it runs.
            Handler call = handler;
            call(e);
        } else if (next_) {
            (next_->*up)(e);
        }
    }

    ButtonHandler button_;
    ToggleHandler toggle_;
    SliderHandler slider_;
    TextInputHandler textInput_;
    DropdownHandler dropdown_;
    const ofxDatGuiHandlers* next_ = nullptr;
};
