/*
 * Connects an input target to the openFrameworks event hub for the hook's lifetime. The
 * constructor registers nine listeners and keeps their tokens; the destructor clears the shared
 * cell holding the target pointer, then removes each listener. Every listener holds only a
 * weak_ptr to that cell and checks both the lock and the pointer before calling the target. Mouse,
 * update and draw listeners return false so the hub keeps passing the event on; key listeners
 * return what the target answered.
 */
#include "ofxDatGuiInput.h"

ofxDatGuiInputHook::ofxDatGuiInputHook(ofxDatGuiInputTarget& target)
    : target_(std::make_shared<ofxDatGuiInputTarget*>(&target)) {
    // The hub copies its listener list before calling it, so a listener can
    // outlive its target for the rest of one event: it holds only a weak
    // reference and finds the target gone.
    std::weak_ptr<ofxDatGuiInputTarget*> weak = target_;
    auto mouse = [weak](ofMouseEventArgs& args) {
        // One lambda serves all five mouse events; the target tells them apart by the args.
        if (auto t = weak.lock(); t && *t) (*t)->guiMouse(args);
        return false;
    };
    auto& hub = ofEvents();
    tokens_[0] = hub.mousePressed.add(mouse);
    tokens_[1] = hub.mouseDragged.add(mouse);
    tokens_[2] = hub.mouseReleased.add(mouse);
    tokens_[3] = hub.mouseMoved.add(mouse);
    tokens_[4] = hub.mouseScrolled.add(mouse);
    tokens_[5] = hub.keyPressed.add([weak](ofKeyEventArgs& args) {
        auto t = weak.lock();
        // True consumes the key, stopping the hub from passing it further.
        return t && *t && (*t)->guiKeyPressed(args.key);
    });
    tokens_[6] = hub.charTyped.add([weak](ofKeyEventArgs& args) {
        auto t = weak.lock();
        return t && *t && (*t)->guiCharTyped(unsigned(args.key));
    });
    tokens_[7] = hub.update.add([weak](ofEventArgs&) {
        if (auto t = weak.lock(); t && *t) (*t)->guiUpdate();
        return false;
    });
    tokens_[8] = hub.draw.add([weak](ofEventArgs&) {
        if (auto t = weak.lock(); t && *t) (*t)->guiDraw();
        return false;
    });
}

ofxDatGuiInputHook::~ofxDatGuiInputHook() {
    *target_ = nullptr;
    auto& hub = ofEvents();
    // Each token index must match the slot it was stored in by the constructor.
    hub.mousePressed.remove(tokens_[0]);
    hub.mouseDragged.remove(tokens_[1]);
    hub.mouseReleased.remove(tokens_[2]);
    hub.mouseMoved.remove(tokens_[3]);
    hub.mouseScrolled.remove(tokens_[4]);
    hub.keyPressed.remove(tokens_[5]);
    hub.charTyped.remove(tokens_[6]);
    hub.update.remove(tokens_[7]);
    hub.draw.remove(tokens_[8]);
}
