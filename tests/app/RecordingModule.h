/*
 * Every ModuleInterface method is either a no-op or appends its arguments to a public field, so a
 * test fills the value, edit, multi-value and string queues directly and the graph reads them back
 * through the getters, which return references to those same vectors. Calls the graph makes are
 * kept in order in the call vectors, and the structs' defaulted equality lets a test compare whole
 * lists with EXPECT_EQ. The three flags given to the constructor are read only by the sendsValues,
 * sendsMultiValues and sendsStrings answers.
 */
#pragma once
// A module for routing tests: its queues are filled by the test, and what
// the graph hands it is recorded. Optionally it queues a value whenever it
// gets MIDI input, the way a page queues a learned parameter.

#include <string>
#include <vector>

#include "ModuleInterface.h"

class RecordingModule : public ModuleInterface {
  public:
    // The type string serves both as the node's type key and as its name, so two modules of one
    // type differ only by id.
    RecordingModule(const std::string& type, int id, bool values, bool multi, bool strings)
        : values_(values), multi_(multi), strings_(strings) {
        node_.setTypeKey(type);
        node_.setId(id);
        node_.setName(type, true);
    }

    struct MidiCall {
        std::string port;
        int channel, control;
        float value;
        bool operator==(const MidiCall&) const = default;
    };
    struct PressCall {
        int x, y, button;
        bool doublePress;
        bool operator==(const PressCall&) const = default;
    };
    struct ControlCall {
        std::string address;
        float value;
        bool operator==(const ControlCall&) const = default;
    };

    // Whatever a test pushes here stays visible to the graph until the next clearQueues.
    std::vector<ValueMessage> valueQueue, editQueue, multiValueQueue;
    std::vector<std::string> stringOutputs;
    std::string address;
    std::vector<MidiCall> midiCalls;
    std::vector<ControlCall> controlCalls;
    std::vector<PressCall> presses;
    std::vector<int> scrolls;
    bool queueOnMidi = false;
    int clears = 0;

    void setup(const std::string&, int, int, int, ofTrueTypeFont, std::vector<ofColor>) override {}
    void setLabel(const std::string&) override {}
    void update() override {}
    void draw() override {}
    void drawThumbnail(int, int, int, int, int) override {}
    void windowResized(int, int) override {}
    glm::vec2 getPagePosition() const override { return {0, 0}; }
    int getPageHeight() const override { return 0; }
    int getPageWidth() const override { return 0; }
    bool receivesMouse() const override { return false; }
    void mouseMoved(int, int) override {}
    void mouseDragged(int, int, int) override {}
    // Presses are recorded even though receivesMouse answers false, so a test can check whether
    // the graph delivers them anyway.
    void mousePressed(int x, int y, int button, bool doublePress) override {
        presses.push_back({x, y, button, doublePress});
    }
    void mouseReleased(int, int, int) override {}
    void mouseScrolled(int amount) override { scrolls.push_back(amount); }
    bool sendsValues() const override { return values_; }
    bool sendsMultiValues() const override { return multi_; }
    bool sendsStrings() const override { return strings_; }
    void midiInput(const std::string& port, int channel, int control, float value) override {
        midiCalls.push_back({port, channel, control, value});
        // The queued value has the address "learned" and the MIDI value unchanged, and it is
        // appended after the call is recorded.
        if (queueOnMidi) valueQueue.push_back({"learned", value});
    }
    void controlInput(const std::string& a, float value) override {
        controlCalls.push_back({a, value});
    }
    const std::vector<ValueMessage>& getMultiValueQueue() override { return multiValueQueue; }
    const std::vector<ValueMessage>& getValueQueue() override { return valueQueue; }
    const std::vector<ValueMessage>& getEditQueue() override { return editQueue; }
    std::string getAddress() const override { return address; }
    const std::vector<std::string>& getStringOutputs() override { return stringOutputs; }
    // Only the four queues are emptied; midiCalls, controlCalls, presses and scrolls keep growing
    // for the module's life. The count lets a test check that the graph cleared the queues after
    // reading them.
    void clearQueues() override {
        ++clears;
        valueQueue.clear();
        editQueue.clear();
        multiValueQueue.clear();
        stringOutputs.clear();
    }
    void setSelected(bool selected) override { selected_ = selected; }
    bool isSelected() const override { return selected_; }
    void setOnScreen(bool on) override { onScreen = on; }
    bool loadJson(const ofJson&) override { return true; }
    ofJson saveJson() override { return ofJson::object(); }
    VRKNode& node() override { return node_; }

  private:
    VRKNode node_;
    bool values_, multi_, strings_;
    bool selected_ = false;

  public:
    // Public so a test can read what the graph last set through setOnScreen.
    bool onScreen = true;
};
