/*
 * Adapts a page class T to the ModuleInterface the graph uses by being both the interface and the
 * node box, so node() returns the object itself. Almost every override forwards to the owned page,
 * often under another member name. The node keeps just three things of its own: the queue bound
 * handed over at setup, the selection flag and the values-arrived flag. Selection is stored here
 * and pushed into the page on each update, so a setSelected call takes effect at the next update.
 */
#pragma once
// A module of the graph: its box and the page of kind T that it owns.

#include <memory>
#include <utility>

#include "ModuleInterface.h"

template <class T>
class ModuleNode : public ModuleInterface, public VRKNode {
  public:
    // queueBound: the bound the page's queues get at setup.
    explicit ModuleNode(int queueBound = T::kindQueueBound)
        : page(std::make_unique<T>()), queueBound(queueBound) {}

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, std::vector<ofColor> palette) override {
        // The stored bound reaches the page here, not at construction. The palette is set after
        // setup, and the page is marked unselected until the next update pushes this node's flag.
        page->setup(name, mapWidth, mapHeight, panelWidth, std::move(font), queueBound);
        page->setPalette(std::move(palette));
        page->setSelected(false);
    }
    void setLabel(const std::string& text) override { page->setHeaderLabel(text); }
    void update() override {
        // Pushes the node's selection into the page before the page updates, so the page sees the
        // graph's latest choice within the same frame.
        page->setSelected(selected);
        page->update();
    }
    void draw() override { page->draw(); }
    void drawThumbnail(int x, int y, int w, int h, int margin) override {
        page->drawThumbnail(x, y, w, h, margin);
    }
    std::string getTileCaption() const override { return page->getTileCaption(); }
    void windowResized(int w, int h) override { page->resize(w, h); }
    glm::vec2 getPagePosition() const override {
        // Only the square's corner; the page's size comes from getPageHeight and getPageWidth.
        return {page->getSquare().x, page->getSquare().y};
    }
    int getPageHeight() const override { return page->getHeight(); }
    int getPageWidth() const override { return page->getTotalWidth(); }
    bool receivesMouse() const override { return page->getAlwaysReceiveMouse(); }
    void mouseMoved(int x, int y) override { page->mouseMoved(x, y); }
    void mouseDragged(int x, int y, int button) override { page->mouseDragged(x, y, button); }
    void mousePressed(int x, int y, int button, bool doubleClick) override {
        page->mousePressed(x, y, button, doubleClick);
    }
    void mouseReleased(int x, int y, int button) override { page->mouseReleased(x, y, button); }
    void mouseScrolled(int amount) override { page->mouseScrolled(amount); }
    bool sendsValues() const override { return page->getSendsValues(); }
    bool sendsMultiValues() const override { return page->getSendsMultiValues(); }
    bool sendsStrings() const override { return page->getSendsStrings(); }
    void midiInput(const std::string& port, int channel, int control, float value) override {
        // Set before forwarding and cleared only by takeValuesArrived, so any number of inputs in
        // a frame read as one true.
        valuesArrived = true;
        page->midiInput(port, channel, control, value);
    }
    void controlInput(const std::string& address, float value) override {
        valuesArrived = true;
        page->controlInput(address, value);
    }
    void listControls(std::vector<ControlState>& out) const override { page->listControls(out); }
    const std::vector<ValueMessage>& getMultiValueQueue() override {
        return page->multiValueQueueView();
    }
    const std::vector<ValueMessage>& getValueQueue() override { return page->valueQueueView(); }
    const std::vector<ValueMessage>& getEditQueue() override { return page->editQueueView(); }
    std::string getAddress() const override { return page->getAddress(); }
    const std::vector<std::string>& getStringOutputs() override {
        return page->stringOutputsView();
    }
    void clearQueues() override { page->clearQueues(); }
    void setSelected(bool value) override { selected = value; }
    bool isSelected() const override { return selected; }
    void setOnScreen(bool on) override { page->setOnScreen(on); }
    bool loadJson(const ofJson& json) override { return page->loadJson(json); }
    bool loadJsonWithTables(ofJson& json, ofJsonTables& tables) override {
        return page->loadJsonWithTables(json, tables);
    }
    ofJson saveJson() override { return page->saveJson(); }
    std::string saveText() override { return page->saveText(); }
    bool restoreJson(const ofJson& json) override { return page->restoreJson(json); }
    uint64_t editCount() const override { return page->editCount(); }
    std::optional<uint64_t> dataRevision() const override { return page->dataRevision(); }
    // std::exchange returns the flag and resets it in one step: a second call returns false unless
    // new input came in between.
    bool takeValuesArrived() override { return std::exchange(valuesArrived, false); }
    const std::vector<MidiFeedback>& collectMidiFeedback() override {
        return page->collectMidiFeedback();
    }
    std::string midiFeedbackDevice() const override { return page->getFeedbackDevice(); }
    void setMidiOutputs(const std::vector<std::string>& devices) override {
        page->setMidiOutputChoices(devices);
    }
    // The box is this object's own VRKNode base, so it lives and dies with the module and needs no
    // separate ownership.
    VRKNode& node() override { return *this; }

    T& getPage() { return *page; }

  private:
    // Owned by the node: destroying the module destroys its page.
    std::unique_ptr<T> page;
    int queueBound;
    bool selected = false;
    bool valuesArrived = false;
};
