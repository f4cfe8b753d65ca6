#pragma once
// The page of a module: its full-window view (a square map area with the
// control panel column to its right) and its data end point. Values leave
// through the output queues, which the graph reads during routing and
// empties afterwards; values enter through midiInput and controlInput. The
// graph reaches a page only through these operations. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlAddress.h"
#include "ControlState.h"
#include "MidiMappingMode.h"
#include "PagePanel.h"
#include "ValueMessage.h"
#include "ofColor.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofRectangle.h"
#include "ofTrueTypeFont.h"

class Page {
  public:
    virtual ~Page() = default;

    // The queue bound the graph hands pages of a kind at setup (read from
    // the page class, so a kind declares its own): 50 for the map pages.
    static constexpr int kindQueueBound = 50;

    // The sixteen operations of a page. Every page kind supplies the
    // others; the mouse and parameter learning do nothing on a page that
    // leaves them as they are here.
    virtual void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
                       ofTrueTypeFont font, int queueBound) = 0;
    virtual void setupGui(const std::string& name) = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void drawThumbnail(int x, int y, int w, int h, int margin) = 0;
    virtual void setPalette(std::vector<ofColor> palette) = 0;
    // A short text that the grid shows beside the module's name, off the
    // tile; none by default.
    virtual std::string getTileCaption() const { return {}; }
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/, bool /*doubleClick*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseScrolled(int /*dy*/) {}
    // True when the page took the data (or ignored it whole, as data holding
    // "error"); false when the data was refused as malformed.
    virtual bool loadJson(const ofJson& json) = 0;
    // The same for data read with tables beside it (ofJsonTable.h), their
    // pointers within the data ("/points"): a page that reads its long lists
    // from tables takes them, any other has them put back into the data.
    // The tables are used up either way.
    virtual bool loadJsonWithTables(ofJson& json, ofJsonTables& tables) {
        ofRestoreJsonTables(json, tables);
        return loadJson(json);
    }
    virtual ofJson saveJson() = 0;
    // saveJson().dump(), byte for byte; a kind with much data writes that
    // part of the text straight, without the JSON values between.
    virtual std::string saveText() { return saveJson().dump(); }
    // Puts data that saveJson gave back in place of what the page holds, as
    // an undo does: what the data leaves out goes (a mapping; on a page
    // whose loadJson adds to what it has, that too), rather than staying as
    // after loadJson. False when the data does not read.
    virtual bool restoreJson(const ofJson& json);
    virtual void learnParameter(const std::string& /*port*/, int /*channel*/, int /*control*/,
                                float /*value*/) {}
    virtual void applyMidiMapping(const std::string& port, int channel, int control,
                                  float value) = 0;
    virtual void setControl(const std::string& address, float value) = 0;

    // A MIDI value from the graph (value scaled to 0..1): learned for the
    // picked control while control learn is on, else applied to the mapped
    // controls; offered to parameter learning in both cases.
    void midiInput(const std::string& port, int channel, int control, float value);
    // The MIDI source key of a channel and control: "1/7".
    static std::string sourceKey(int channel, int control);

    // Forgets every mapping; each mapped control loses its mapping note. The
    // picked control stays picked.
    void clearMidiMappings();
    // Appends {"name": control key, "value": source key} to data["midi"] for
    // every mapping, in control-key order, with its mode's keys where it has
    // any (see writeMidiMappingMode); no mapping, no "midi". A feedback
    // device goes in "midi feedback output", mappings or none.
    void saveMidi(ofJson& data) const;
    // Takes the mappings of data["midi"] (replacing a control's source), and
    // notes each mapped control's source beside its label (mappingNote:
    // "x (ch1/cc7)"), as learning a mapping does; and the feedback device of
    // "midi feedback output". Without them nothing changes. A "midi" that is
    // not an array, an element without a string "name" and "value", a value
    // without "/", mode keys that do not read (see readMidiMappingMode) or a
    // device that is not a string rejects the whole: nothing is taken and
    // the result is false.
    bool loadMidi(const ofJson& data);
    // Whether loadMidi would take data's "midi" and feedback device (true
    // without them).
    static bool midiLoadable(const ofJson& data);
    const std::map<std::string, std::string>& getMidiMappings() const { return midiMappings; }

    // Counts the edits of the page's data that come without a mouse or key
    // gesture of the user's ending them: a MIDI mapping learned, an analysis
    // result taken. The undo history looks at the page again when it moves.
    uint64_t editCount() const { return editCount_; }
    // How a mapped control follows its MIDI control (see MidiMappingMode.h):
    // the plain mode, which every mapping has until set otherwise, sets it
    // to the incoming value. Saved with the mapping's "midi" entry.
    MidiMappingMode getMappingMode(const std::string& control) const;
    void setMappingMode(const std::string& control, const MidiMappingMode& mode);
    // The value of a mapped control on the 0..1 scale of the MIDI values that
    // set it; nothing for a control the page cannot read. Pickup and the
    // relative encodings start from it.
    virtual std::optional<float> mappedControlValue(const ControlKey& control) const;

    // MIDI feedback, called by the graph once a frame after the values of
    // the frame are in: a control change for every mapping with feedback
    // whose control's value (x 127, rounded) differs from the one last sent
    // back or last set by the mapping itself, so that a value that came in
    // is never echoed. After loadMidi and when the page is shown, every such
    // mapping sends once. The list lasts until clearQueues.
    const std::vector<MidiFeedback>& collectMidiFeedback();
    // The MIDI output device the feedback goes to when no output has the
    // name of a MIDI input connected to the page; "" for none. Saved as
    // "midi feedback output" in the page data, only when set. Chosen on the
    // panel with the "Feedback out" dropdown (see addMappingItems). A
    // device other than the one before has every mapping with feedback send
    // once, as a page shown does.
    const std::string& getFeedbackDevice() const { return feedbackDevice; }
    void setFeedbackDevice(std::string device);
    // The MIDI output devices the program knows (listed by the MIDI system
    // or open as outputs), which the "Feedback out" dropdown offers after
    // "none"; the page's own choice is offered too while it is not among
    // them. The dropdown is built again only when the list changed.
    void setMidiOutputChoices(const std::vector<std::string>& devices);

    // Moves whenever what saveJson gives may have changed, so that a caller
    // holding the page's data from before can tell it is still the same
    // without saving the page again; none on a kind that does not keep one
    // (its data is then to be saved and compared).
    virtual std::optional<uint64_t> dataRevision() const { return std::nullopt; }

    // Control input from the graph, the routing prefix already cut off.
    void controlInput(const std::string& address, float value) {
        noteDataChanged();
        setControl(address, value);
    }
    // Appends the control addresses the page takes (see setControl), each
    // with its value now and its range, in the same order every time; a
    // page that takes none appends nothing.
    virtual void listControls(std::vector<ControlState>& /*out*/) const {}

    // Appends, then drops the oldest while the queue holds more than the bound.
    void pushValue(const ValueMessage& message, std::vector<ValueMessage>& queue) const;
    void pushValues(const std::vector<ValueMessage>& messages,
                    std::vector<ValueMessage>& queue) const;

    // The sort panel of a page: headed "Select features", in the theme,
    // drawn by the page, at the square's left edge, hidden and disabled (it
    // takes no input before the page shows it, which the generators never
    // do: they have one because resize places every page's sort panel).
    static std::unique_ptr<PagePanel> makeSortPanel(
        const std::shared_ptr<const ofxDatGuiTheme>& theme, const ofRectangle& square);
    // The largest square centred in w by h.
    static ofRectangle fitSquare(int w, int h);
    // A new window size: the square is laid out again beside the panel column.
    // A page with a layout of its own overrides it.
    virtual void resize(int w, int h);
    int getHeight() const { return int(square.height); }
    int getTotalWidth() const { return int(square.width + float(panelWidth)); }
    const ofRectangle& getSquare() const { return square; }

    void clearQueues();
    // The queues as they stand; reading never empties them (clearQueues
    // does, after each routing pass), and what is read stays valid until the
    // page next changes a queue.
    const std::vector<ValueMessage>& multiValueQueueView() const { return multiValueQueue; }
    const std::vector<ValueMessage>& valueQueueView() const { return valueQueue; }
    const std::vector<ValueMessage>& editQueueView() const { return editQueue; }
    const std::vector<std::string>& stringOutputsView() const { return stringOutputs; }
    void setStringOutputs(std::vector<std::string> outputs) { stringOutputs = std::move(outputs); }
    const std::string& getAddress() const { return address; }
    void setAddress(const std::string& a) { address = a; }

    bool getSendsValues() const { return sendsValues; }
    bool getSendsMultiValues() const { return sendsMultiValues; }
    bool getSendsStrings() const { return sendsStrings; }
    bool getAlwaysReceiveMouse() const { return alwaysReceiveMouse; }
    void setSendsValues(bool on) { sendsValues = on; }
    void setSendsMultiValues(bool on) { sendsMultiValues = on; }
    void setSendsStrings(bool on) { sendsStrings = on; }
    void setAlwaysReceiveMouse(bool on) { alwaysReceiveMouse = on; }

    // The label of the main panel's header.
    void setHeaderLabel(const std::string& label);
    std::string getHeaderLabel() const;
    PagePanel* getPanel() const { return panel.get(); }
    PagePanel* getSortPanel() const { return sortPanel.get(); }

    // Called once per frame before update with the module's selected flag.
    void setSelected(bool selected);
    bool isShown() const { return shown; }
    // Called once per frame before update: whether this frame's draw shows
    // the page or its tile (its single-page view, or the grid). While false
    // a page may leave its buffers as they are, so long as its values and
    // queues go on as ever and the first update with it true brings them up
    // to date. True for a page that no graph drives (tests, tools).
    void setOnScreen(bool on) { onScreen = on; }
    bool isOnScreen() const { return onScreen; }
    bool isMouseInside() const { return mouseInside; }

  protected:
    Page() = default;

    // An edit editCount counts.
    void noteEdited() {
        ++editCount_;
        noteDataChanged();
    }
    // A change (or a possible change) of what saveJson gives, for a kind
    // whose dataRevision counts them.
    void noteDataChanged() { ++dataRevision_; }
    uint64_t dataRevisionCount() const { return dataRevision_; }

    // Forgets every mapping (clearMidiMappings) and the feedback device, as
    // restoreJson does before it reads the data: what the data leaves out
    // goes.
    void clearMidiData();

    // Finishes the main panel once its items are in: drawn by the page, half
    // opaque, in the theme, panelWidth wide with the labels at
    // PagePanel::labelShare, right of the square, hidden and disabled until
    // update shows it.
    void finishMainPanel(const std::shared_ptr<const ofxDatGuiTheme>& theme);
    // For each control mapped to the source key, its control key (a mapping
    // whose key is of no control key form names nothing and is passed
    // over); while midiInput applies one mapping's mode, only the controls
    // that mode concerns. The controls are read before the first call, so that what
    // apply does may change the mappings.
    void forMappedControls(const std::string& key,
                           const std::function<void(const ControlKey& control)>& apply) const;

    // The mapping items, after a page's "MIDI learn" items in its "Control"
    // folder (or its panel, items being either):
    //   "MIDI feedback"    midiFeedback        toggles, the mode of the
    //   "Pickup"           midiPickup          picked control's mapping
    //   "Relative 1"       midiRelative1       (takeMappingToggle)
    //   "Relative 2"       midiRelative2
    //   "Step"             midiStep            slider, its relative step in
    //                                          MIDI steps, 1/127 of the
    //                                          control's range each
    //                                          (takeMappingSlider)
    //   "Feedback out: D"  midiFeedbackOutput  dropdown, the page's
    //                                          feedback device D ("none")
    // The dropdown's events go to the container's dropdown handler, which
    // this sets to takeFeedbackOutput; the page sends the toggles' and the
    // slider's events on to the two take functions before its own.
    void addMappingItems(ofxDatGuiItems& items);
    // The mapping mode toggles ("midiFeedback", "midiPickup",
    // "midiRelative1", "midiRelative2"): each sets its part of the mode of
    // the picked control's mapping (the relative ones exclude each other);
    // false for any other toggle. With no control picked a toggle goes back.
    bool takeMappingToggle(const ofxDatGuiToggleEvent& e);
    // The "midiStep" slider: the picked control's step; false for any other
    // slider. With no control picked the slider goes back.
    bool takeMappingSlider(const ofxDatGuiSliderEvent& e);
    // The "midiFeedbackOutput" dropdown: the option's device (none for the
    // first) becomes the page's feedback device.
    void takeFeedbackOutput(const ofxDatGuiDropdownEvent& e);
    // The mapping items show the picked control's mode, when the picked
    // control changed since they last did.
    void showMappingMode();

    // midiInput's application of a MIDI value to the controls mapped to its
    // source key, each by its mode.
    void applyMappings(const std::string& port, int channel, int control, const std::string& key,
                       float value);

    // The main panel's item a control key names; null when there is none.
    ofxDatGuiComponent* findControl(const ControlKey& control) const;

    // A note to the user on the square, in the panels' light theme: dark
    // grey text on a light grey box with a darker edge, centred across the
    // square with its middle at y (window pixels). Drawn over the map at
    // every draw, never into a map's buffers.
    void drawSquareNote(const std::string& text, float y);
    // The square's top edge marked while "active" holds the map still: the
    // mouse edits nothing until it is unticked.
    void drawActiveNote();

    // The main panel right of the square and the sort panel ("Select
    // features") at its left edge, made by setupGui.
    std::unique_ptr<PagePanel> panel;
    std::unique_ptr<PagePanel> sortPanel;
    ofRectangle square;
    int panelWidth = 0;
    bool shown = false;
    bool onScreen = true;
    bool mouseInside = false;
    bool alwaysReceiveMouse = false;
    bool controlLearn = false;
    bool parameterLearn = false;
    ofTrueTypeFont font;
    std::string selectedControl;
    std::map<std::string, std::string> midiMappings;
    // By control key, for mappings whose mode is not the plain one.
    std::map<std::string, MidiMappingMode> mappingModes;
    std::map<std::string, MidiTakeover> takeovers;
    // While a MIDI value is applied control by control: the one control
    // forMappedControls visits, or (empty) every control of the plain mode.
    std::optional<std::string> applyingOnly;
    // By control key: the value last sent back or set by MIDI, -1 for one to
    // send whatever it is.
    std::map<std::string, int> fedBack;
    std::vector<MidiFeedback> feedbackQueue;
    std::string feedbackDevice;
    // The devices setMidiOutputChoices gave, and those the dropdown offers
    // by option ("" for "none" first).
    std::vector<std::string> knownOutputs;
    std::vector<std::string> feedbackChoices;
    std::string modeShownFor;
    int queueBound = 50;
    bool sendsValues = false;
    bool sendsMultiValues = false;
    bool sendsStrings = false;
    std::string address;
    std::vector<ValueMessage> lastOutput;
    std::vector<ValueMessage> multiValueQueue;
    std::vector<ValueMessage> editQueue;
    std::vector<ValueMessage> valueQueue;
    std::vector<std::string> stringOutputs;
    ofColor borderColor{240, 255};

  private:
    // The "Feedback out" dropdown offers feedbackChoices and shows the
    // feedback device; its options are made again when the choices changed.
    void showFeedbackOutput();

    uint64_t editCount_ = 0;
    uint64_t dataRevision_ = 0;
};
