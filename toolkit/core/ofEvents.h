#pragma once
// Event records and the process's event hub: the main loop notifies the hub's
// listeners (panels, for instance) before it calls the application itself.

#include <algorithm>
#include <functional>
#include <vector>

enum ofMouseButton {
    OF_MOUSE_BUTTON_LEFT = 0,
    OF_MOUSE_BUTTON_MIDDLE = 1,
    OF_MOUSE_BUTTON_RIGHT = 2
};

struct ofKeyEventArgs {
    int key = 0;  // the toolkit's key code (see ofKeys.h)
};

struct ofMouseEventArgs {
    enum Type { Pressed, Moved, Released, Dragged, Scrolled };
    Type type = Moved;
    float x = 0;
    float y = 0;
    int button = 0;
    float scrollX = 0;
    float scrollY = 0;
};

struct ofResizeEventArgs {
    int width = 0;
    int height = 0;
};

struct ofEventArgs {};

// A list of listeners called in the order they were added. A listener that
// returns true consumes the event: later listeners and the application do not
// see it.
template <class Args>
class ofEvent {
  public:
    using Listener = std::function<bool(Args&)>;

    // Returns a token for remove().
    int add(Listener listener) {
        listeners_.push_back({nextToken_, std::move(listener)});
        return nextToken_++;
    }
    void remove(int token) {
        std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
    }
    // True when a listener consumed the event.
    bool notify(Args& args) {
        // Copy: a listener may add or remove listeners while being called.
        auto current = listeners_;
        for (auto& entry : current)
            if (entry.listener(args)) return true;
        return false;
    }
    std::size_t size() const { return listeners_.size(); }

  private:
    struct Entry {
        int token;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextToken_ = 1;
};

struct ofCoreEvents {
    ofEvent<ofEventArgs> update;  // before the application's update
    ofEvent<ofEventArgs> draw;    // after the application's draw
    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;
    ofEvent<ofKeyEventArgs> charTyped;  // printable characters as Unicode code points
    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofResizeEventArgs> windowResized;
};

// The process's event hub; main thread only.
ofCoreEvents& ofEvents();
