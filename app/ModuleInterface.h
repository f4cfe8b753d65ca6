#pragma once
// The graph's view of a module: everything the application does with a page
// goes through these operations. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ControlState.h"
#include "MidiMappingMode.h"
#include "VRKNode.h"
#include "ValueMessage.h"
#include "ofColor.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofTrueTypeFont.h"

class ModuleInterface {
  public:
    virtual ~ModuleInterface() = default;

    virtual void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
                       ofTrueTypeFont font, std::vector<ofColor> palette) = 0;
    virtual void setLabel(const std::string& text) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void drawThumbnail(int x, int y, int w, int h, int margin) = 0;
    // Shown beside the module's name above its tile; may be empty.
    virtual std::string getTileCaption() const { return {}; }
    virtual void windowResized(int w, int h) = 0;
    virtual glm::vec2 getPagePosition() const = 0;
    virtual int getPageHeight() const = 0;
    virtual int getPageWidth() const = 0;
    virtual bool receivesMouse() const = 0;
    virtual void mouseMoved(int x, int y) = 0;
    virtual void mouseDragged(int x, int y, int button) = 0;
    virtual void mousePressed(int x, int y, int button, bool doubleClick) = 0;
    virtual void mouseReleased(int x, int y, int button) = 0;
    virtual void mouseScrolled(int amount) = 0;
    virtual bool sendsValues() const = 0;
    virtual bool sendsMultiValues() const = 0;
    virtual bool sendsStrings() const = 0;
    virtual void midiInput(const std::string& port, int channel, int control, float value) = 0;
    virtual void controlInput(const std::string& address, float value) = 0;
    // Appends the control addresses the page takes, with their values and
    // ranges (Page::listControls); none by default.
    virtual void listControls(std::vector<ControlState>& /*out*/) const {}
    // The page's queues as they stand: reading never empties a queue,
    // clearQueues does, and a queue read changes when the page next queues
    // (a reader that hands values on to pages copies them first).
    virtual const std::vector<ValueMessage>& getMultiValueQueue() = 0;
    virtual const std::vector<ValueMessage>& getValueQueue() = 0;
    virtual const std::vector<ValueMessage>& getEditQueue() = 0;
    virtual std::string getAddress() const = 0;
    virtual const std::vector<std::string>& getStringOutputs() = 0;
    virtual void clearQueues() = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool isSelected() const = 0;
    // Whether this frame's draw shows the module's page or its tile; set by
    // the graph before every update.
    virtual void setOnScreen(bool on) = 0;
    // False when the page refused the data (it is then as it was).
    virtual bool loadJson(const ofJson& json) = 0;
    // The same with the data's long lists read into tables beside it
    // (Page::loadJsonWithTables); by default they are put back first.
    virtual bool loadJsonWithTables(ofJson& json, ofJsonTables& tables) {
        ofRestoreJsonTables(json, tables);
        return loadJson(json);
    }
    virtual ofJson saveJson() = 0;
    // saveJson().dump(), byte for byte (Page::saveText).
    virtual std::string saveText() { return saveJson().dump(); }
    // Puts page data saved by saveJson back, as an undo does: what the data
    // leaves out (a mapping it does not hold) goes, rather than staying as a
    // load from a set file would leave it.
    virtual bool restoreJson(const ofJson& json) { return loadJson(json); }
    // Counts the page's own edits that no mouse or key gesture ends (a MIDI
    // mapping learned, an analysis result taken); 0 for a module without.
    virtual uint64_t editCount() const { return 0; }
    // The page's data revision (Page::dataRevision): while it stays, its
    // saveJson stays; none when the kind keeps none.
    virtual std::optional<uint64_t> dataRevision() const { return std::nullopt; }
    // Whether values came in through midiInput or controlInput since the
    // last call, which then forgets them.
    virtual bool takeValuesArrived() { return false; }
    // The control changes the page's mappings send back to their controller
    // this frame (see Page::collectMidiFeedback), once the frame's values
    // are in; until clearQueues. None for a module without mappings.
    virtual const std::vector<MidiFeedback>& collectMidiFeedback() {
        static const std::vector<MidiFeedback> none;
        return none;
    }
    // The MIDI output device chosen in the page for them, "" for none.
    virtual std::string midiFeedbackDevice() const { return {}; }
    // The MIDI output devices the page may choose from (by display name, in
    // order), given whenever they change; ignored by a module without.
    virtual void setMidiOutputs(const std::vector<std::string>& /*devices*/) {}

    // The module's box in the graph.
    virtual VRKNode& node() = 0;
};
