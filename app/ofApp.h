#pragma once
// The application: it owns the graph (modules, endpoint nodes, connections),
// the open MIDI and OSC ports, the menu, the shared font and palette, and the
// state of the three views (graph, single page, grid). The main loop calls it
// once per frame and hands it input between frames; the MIDI library's thread
// calls newMidiMessage.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Connection.h"
#include "EditMark.h"
#include "EndpointEntry.h"
#include "FrameLog.h"
#include "GestureStart.h"
#include "Graph.h"
#include "MessageLog.h"
#include "ModuleInterface.h"
#include "ModuleKind.h"
#include "OscQueryPublisher.h"
#include "OscQueryServer.h"
#include "OscQueryTree.h"
#include "PortHit.h"
#include "Router.h"
#include "SessionClient.h"
#include "UndoHistory.h"
#include "VRKNode.h"
#include "ViewMode.h"
#include "ZeroconfService.h"
#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofImage.h"
#include "ofImageSequenceLoader.h"
#include "ofShapeBatch.h"
#include "ofTrueTypeFont.h"
#include "ofxDatGui.h"
#include "ofxMidi.h"
#include "ofxMidiPortListing.h"
#include "ofxOscReceiver.h"
#include "ofxOscSender.h"

// A set file read and checked, not yet applied (see ofAppSetFile.cpp).
struct LoadedSet;

class ofApp : public ofBaseApp, public ofxMidiListener {
  public:
    ofApp();
    ~ofApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(ofMouseEventArgs& mouse) override;

    // MIDI thread: queues the message for the next routing pass; takes
    // midiMutex.
    void newMidiMessage(const ofxMidiMessage& message) override;
    // Once per frame, after the modules' updates: values along every
    // connection, then every module's queues emptied (see Router).
    void routeValues();

    // The menu, the palette and the MIDI port lists.
    void setupMenu();
    void onModuleButton(ofxDatGuiButtonEvent e);
    void onMenuButton(ofxDatGuiButtonEvent e);
    void onMidiInToggle(ofxDatGuiToggleEvent e);
    void onMidiOutToggle(ofxDatGuiToggleEvent e);
    void onOscTextInput(ofxDatGuiTextInputEvent e);
    // Moves a node just made from the menu to the free spot nearest to
    // preferred (window pixels, the box's top-left corner): clear of the
    // other nodes and of the menu while it shows, inside the window (see
    // NodePlacement.h).
    void placeFromMenu(VRKNode& node, glm::vec2 preferred);
    void loadPalette();
    // Starts reading the port lists (see midiListing). takeMidiPorts takes
    // the first lists, waiting for them if need be (and starting them if
    // nothing did), into midiInPorts and midiOutPorts and the menu's
    // "Midi In" and "Midi Out" folders; once taken, it does nothing again.
    // The lists are read again midiRescanPeriod after each were taken, and
    // applyMidiPorts takes them as they come (see update).
    void listMidiPorts();
    void takeMidiPorts();
    void applyMidiPorts(const ofxMidiPortListing::Lists& lists);
    // The menu's name for a port: the port's name, but that a name ending
    // in a device index ("USB MIDI 1", ALSA's "Port 14:0") drops it and its
    // spaces ("USBMIDI"), as sets stored before name such devices.
    static std::string midiDisplayName(const std::string& portName);
    // The JACK (or ALSA) client of each MIDI input and output, and of the
    // port listing; the port an endpoint makes on its client is "in-" or
    // "out-" and the device. "orvane" and "orvane-ports", but under a
    // session manager the session's client id and that id and "-ports",
    // as the manager's other clients name theirs (see nameMidiClients).
    static constexpr const char* defaultMidiClient = "orvane";
    std::string midiClient = defaultMidiClient;
    std::string midiListingClient = std::string(defaultMidiClient) + "-ports";
    // The clients are named name (defaultMidiClient when empty) from now
    // on: the endpoints made after this, and the listing from its next
    // reading, which comes at once.
    void nameMidiClients(const std::string& name);
    static std::string midiOwnPortName(const char* direction, const std::string& device);

    // The window title: "Orvane - " and the name, followed by " *" while the
    // set is modified (isModified). The title follows the mark from then on:
    // each update shows it again when the mark changed.
    void setTitle(const std::string& name);
    // Whether the set may differ from the file it was last opened from or
    // saved to (EditMark.h): the title's mark and a session's dirty state.
    bool isModified() const;
    // The set is as its file now: after a save, a load, "New".
    void markSaved();

    // Set by the program entry before set-up (see CommandLine.h): whether
    // the start animation plays, and a set file opened once it has ended.
    bool playIntro = true;
    // Whether the program runs installed (its data under the prefix), so
    // that exports of a set never saved go to the user's export folder.
    bool installed = false;
    std::string startSet;
    // Set by the program entry when a session manager started the program
    // (see SessionClient.h); null otherwise, and then nothing of a session
    // runs.
    std::unique_ptr<SessionClient> session;
    // Once per frame, first in update (ofAppSession.cpp): the session
    // manager's messages, answered once the port lists are read.
    void pollSession();
    // The user's settings file (UserSettings.h), set by the program entry:
    // the file choosers' last folders are read from it at set-up and stored
    // in it when a chooser of the program's chose in another folder and at
    // the end. None when empty.
    std::string settingsPath;
    // Stores the choosers' folders when they changed since last stored.
    void storeChooserFolders();
    // Autosave and recovery (ofAppAutosave.cpp, AutosaveFolder.h), set by
    // the program entry before set-up: the autosaves' folder, none (empty)
    // for no autosave and no recovery offered, as in tests that do not ask;
    // and the seconds between autosaves of a modified set, 0 for none.
    std::filesystem::path autosaveFolder;
    double autosaveSeconds = 15;
    // Whether an ended run's autosave is offered on screen ("Recover",
    // "Open saved", "Discard"); the graph and the menu take no input
    // meanwhile.
    bool isRecoveryOffered() const;
    // The offer's panel while it is shown, else null: for tests that press
    // its buttons.
    const ofxDatGui* recoveryPanel() const;
    // The frame log's file (ORVANE_FRAME_LOG), none when empty.
    std::string frameLogPath;
    FrameLog frameLog;

    // Modules.
    int createModule(const std::string& type, float x, float y);
    void setupModulePage(int index);
    int addModule(const std::string& type, float x, float y);
    int addModuleWithId(const std::string& type, float x, float y, int id);
    void selectModule(int index);

    // The node and port under a window point.
    PortHit hitTest(int x, int y);

    // Graph edges, endpoints and clearing.
    void addConnection(const PortHit& from, const PortHit& to, bool ctrl);
    std::string addMidiIn(const std::string& device, float x, float y);
    std::string addMidiOut(const std::string& device, float x, float y);
    void addOscIn(const std::string& port, float x, float y, OscQuerySetting oscQuery = {});
    void addOscOut(const std::string& host, const std::string& port, float x, float y,
                   OscAddressForm addressForm = OscAddressForm::compatible,
                   const OscOutputOptions& options = {});
    void removeMidiIn(const std::string& device);
    void removeMidiOut(const std::string& device);
    void removeOscIn(const std::string& port);
    // The OSCQuery server of the OSC input on that port: started, moved to
    // another TCP port or stopped as the setting says. Nothing for a port
    // with no input.
    void setOscQuery(const std::string& port, OscQuerySetting setting);
    OscQuerySetting getOscQuery(const std::string& port) const;
    void removeOscOut(const std::string& host, const std::string& port);
    // Empties the graph, the endpoints and the title; the allocator gives
    // its free memory back to the system when clearing freed kTrimFreeBytes
    // or more, or it holds that much free.
    void clearSet();
    static constexpr std::size_t kTrimFreeBytes = std::size_t(64) << 20;

    // Set files, through the file dialogs.
    void loadSet();
    void saveSet();
    // Loads the set file at path as a load through the dialog does: the file
    // read and checked whole, then the graph view, the set replaced, the
    // title; false when it did not load, which leaves the open set as it was
    // and logs the reason.
    bool openSet(const std::string& path);
    // How openSet reads a file: the long lists of page data (a Concatenate
    // page's units, a gesture's samples) into tables that the pages take
    // without a document of them (ofJsonTable.h), or the whole file as one
    // document, as before the tables: the reference a tabled read must
    // match, run beside it by the benchmarks.
    enum class SetReading { tabled, wholeDocument };
    SetReading setReading = SetReading::tabled;
    // The document a save writes.
    ofJson setDocument();
    // Its parts, for a document built over several frames: a module's entry
    // in "Modules", and the document around entries made so.
    ofJson moduleDocument(ModuleInterface& module);
    ofJson setDocument(ofJson moduleEntries);
    // A module's entry without its "data".
    static ofJson moduleEntry(const VRKNode& node);
    // Writes a set document to a set file: durably, keeping the earlier
    // versions as "<path>.bak1" (the newest) to ".bak5" (ofFileReplace.h);
    // false (logged) when it could not, leaving the file and its backups as
    // they were. Every save of a set, the dialog's and a session's, goes
    // through it.
    static constexpr int setFileBackups = 5;
    static bool writeSetFile(const std::filesystem::path& path, const ofJson& document);

    // Undo and redo (ofAppUndo.cpp): Control+Z undoes the user's last edit,
    // Control+Shift+Z and Control+Y redo it, in the graph view and on the
    // pages. An edit is a gesture that ended (a mouse button released, the
    // wheel turned, a key released), a menu action or a page's own edit
    // (Page::editCount) that changed the graph's structure or one page's
    // data; each is one step of undoHistory. Values that arrive by MIDI or
    // OSC or along connections, and a page's motion, are never steps. False
    // when there was nothing to undo or redo.
    bool undo();
    bool redo();
    const UndoHistory& undoHistory() const { return history; }
    // What the program tells its user (MessageLog.h): the toolkit's log goes
    // there as well as to its sink from set-up on. Drawn over every view:
    // the message line at the window's bottom, and the log panel while
    // logPanelOpen (F2 and the menu's "Log" open and close it).
    MessageLog messages;
    bool logPanelOpen = false;
    // Entries the panel is scrolled back by from the newest.
    int logPanelScroll = 0;
    // The message line's height, and the panel's box (empty while closed),
    // in window pixels.
    float messageLineHeight() const;
    ofRectangle logPanelBox() const;
    void toggleLogPanel();
    void drawMessageLine();
    void drawLogPanel();
    // How many times the history has saved a page's data so far.
    std::size_t pageSnapshotCount() const { return pageSnapshots; }

    // Views.
    void drawGraph();
    // The line of a connection, from its source's port to its target's
    // input area, as the ports were placed by the latest drawing.
    std::pair<glm::vec2, glm::vec2> connectionLine(const Connection& connection);
    // The line from the port being connected to the pointer; false while
    // that port is not there.
    bool pendingConnectionLine(glm::vec2& from, glm::vec2& to);
    // How the graph view draws its nodes and connections: gathered into one
    // batch drawn in layers, the batch drawn in the order of adding, or each
    // shape in a draw call of its own as it was drawn before (the same
    // pixels; the last two kept to compare pixels and speed against).
    enum class GraphDrawing { batched, batchedInOrder, oneByOne };
    GraphDrawing graphDrawing = GraphDrawing::batched;
    void drawPageView();
    void drawGrid();
    // The module's name and its tile's caption on the band above its tile
    // in the grid view, and that band's height.
    void drawTileName(const std::string& name, const std::string& caption, int x, int y, int width,
                      int height);
    int tileNameHeight() const;

    // The modules, endpoint nodes and connections.
    Graph graph;

    // Interaction.
    std::string pressedNode;
    glm::vec2 grabOffset{0, 0};
    int32_t lastPressTime = 0;
    PortHit pendingPort{0, {0, 0}, 0, 0, ""};
    bool ctrlHeld = false;
    bool connecting = false;

    // Layout.
    int mapSize = 1024;
    int nodeHeight = 30;
    int panelWidth = 300;
    float uiScale = 1;
    int pageLeft = 0;
    int pageRight = 0;
    int selectedModule = 0;

    // Shared resources.
    std::vector<ofColor> palette;
    ofTrueTypeFont font;
    ofColor moduleColor;
    ofColor endpointColor;
    std::unique_ptr<ofxDatGui> menu;

    // Views.
    bool edgeArrowsActive = false;
    std::vector<ofImage> introFrames;
    // Reads introFrames while the first of them play.
    ofImageSequenceLoader introLoader;
    bool introPlaying = false;
    ofImage tileIcon;
    ofShapeBatch graphBatch;  // the graph view's nodes and connections, rebuilt each frame
    int tileMargin = 20;
    bool tileHovered = false;
    int gridMaxColumns = 3;
    int gridColumns = 0;
    int gridRows = 0;
    ViewMode viewMode = ViewMode::graph;
    ViewMode previousViewMode = ViewMode::graph;

    // Set file.
    std::string lastFolder;
    std::string fileName;
    // Exports go beside the set once it has a folder (lastFolder), see
    // defaultExportFolder; called where the set is named.
    void followSetFolder();

    // MIDI and OSC endpoints, by node name (MIDI) or port / host:port (OSC).
    std::map<std::string, std::unique_ptr<ofxMidiIn>> midiIns;
    std::map<std::string, std::unique_ptr<ofxMidiOut>> midiOuts;
    std::map<std::string, std::string> midiInPorts;   // display name to port name
    std::map<std::string, std::string> midiOutPorts;  // display name to port name
    std::vector<ofxMidiMessage> midiQueue;            // guarded by midiMutex
    // The queue's bound: it never holds more than 19 messages after an append.
    static constexpr std::size_t midiQueueLimit = 20;
    std::mutex midiMutex;
    // The port lists, read from the start animation's second frame on. The
    // menu is built when the animation ends, its MIDI folders filled in by
    // the first update after the lists came; a set load waits for them.
    ofxMidiPortListing midiListing;
    bool midiPortsTaken = false;
    // A device plugged in is opened within this and a listing's time.
    static constexpr std::chrono::milliseconds midiRescanPeriod{1000};
    std::chrono::steady_clock::time_point nextMidiRescan{};
    std::map<std::string, std::unique_ptr<ofxOscReceiver>> oscReceivers;
    std::map<std::string, OscOutput> oscSenders;
    // The OSCQuery servers of the OSC inputs, by the input's port text, and
    // the namespace they serve, written once a frame after the routing
    // (publishControls). Declared after oscReceivers: a server hands what
    // its clients send to its input's receiver until it is destroyed.
    struct OscQueryService {
        OscQuerySetting setting;
        std::unique_ptr<OscQueryServer> server;
        std::unique_ptr<ZeroconfService> zeroconf;
    };
    std::map<std::string, OscQueryService> oscQueryServices;
    std::shared_ptr<OscQueryTree> oscQueryTree = std::make_shared<OscQueryTree>();
    OscQueryPublisher oscQueryPublisher;
    // Once a frame, last in update: the modules' controls into the tree,
    // while any server runs.
    void publishControls();
    // The routing pass and the MIDI messages it is handling; main thread.
    Router router;
    std::vector<ofxMidiMessage> midiBatch;

    // Per process: the start animation's position, never reset, and the last
    // id given to a module of each kind, by type key.
    static float introFrameIndex;
    static std::map<std::string, int> moduleIdCounters;
    // The module kinds, in the menu's order: builtInModuleKinds, and any
    // kind a test adds before an application's set-up.
    static std::vector<ModuleKind> moduleKinds;

  private:
    // The choosers' folders as last read from or stored in settingsPath.
    std::map<std::string, std::string> storedChooserFolders;
    // The listener that feeds the toolkit's log into messages; 0 before
    // set-up.
    int logListener = 0;
    // The text drawn on the message line, cut to the window's width: kept
    // until the line or the width changes.
    std::string fittedLineText, fittedLineSource;
    float fittedLineWidth = -1;
    // The program's side of a session, over this application
    // (ofAppSession.cpp).
    class SessionSide;
    // This run's autosave and the offer of ended runs' (ofAppAutosave.cpp);
    // null without an autosave folder.
    class AutosaveSide;
    std::shared_ptr<AutosaveSide> autosaveSide;
    void startAutosave();      // set-up: this run's lock
    void pollAutosave();       // each update: the offer, the autosave when due
    void drawRecoveryOffer();  // each draw, last
    void endAutosave();        // a clean end: this run's autosave and lock go
    // Whether the set differs from its file; made by set-up.
    std::unique_ptr<EditMark> editMark;
    // The name the title shows, and whether it shows the modified mark.
    std::string titleName;
    bool titleMarked = false;
    // Once per frame: the title again when the mark changed.
    void showModifiedMark();
    // The menu's "Save" while a session is open: the set saved to the
    // session's file, no dialog. False when no session is open.
    bool saveToSession();

    void endIntro();
    // Makes, numbers, names and places a module of the kind (an index of
    // moduleKinds) with that id; its index in modules.
    int appendModule(int kind, int id, float x, float y);
    // The same module made off the graph, its page not set up.
    std::unique_ptr<ModuleInterface> makeModuleNode(int kind, int id, float x, float y) const;
    // A module of a stored type and id made off the graph and its page set
    // up, moving the per-kind id counters as addModuleWithId does; null when
    // the type names no kind.
    std::unique_ptr<ModuleInterface> makeStoredModule(const std::string& type, float x, float y,
                                                      int id, std::map<std::string, int>& counters);
    void setupModule(ModuleInterface& module);
    // The module whose page the index names opens in the single-page view.
    void openPage(int index);
    void deselectAll();
    // An endpoint's node, set up as the menu and the set file make them.
    VRKNode makeEndpointNode(const std::string& name, bool input, float x, float y) const;
    // Reads and checks a set document into set, the modules' pages loaded
    // and all, while the open set stays as it is; throws the reason when a
    // value fails to read.
    // A module's page data with tables (pointers from its document's root)
    // takes the tables under its "data".
    void readSet(ofJson& document, ofJsonTables& tables, LoadedSet& set);
    // Replaces the open set with one read whole.
    void applySet(LoadedSet& set);
    // Reads and checks a set document, then shows the graph view and
    // replaces the open set with it; false (logged, naming source) when it
    // does not read, leaving the open set as it was. The set's name and mark
    // are the caller's.
    // Tables read beside the document (at pointers from its root) go to the
    // pages whose data they belong to.
    bool openSetDocument(ofJson& document, const std::string& source,
                         ofJsonTables* tables = nullptr);
    // Ticks or unticks the toggle labelled device in a menu folder, without
    // its event.
    void setMidiToggle(const std::string& folder, const std::string& device, bool checked);
    // Gives the menu's MIDI folders a toggle for each listed device they
    // lack, and for each endpoint's device (listed or not), ticked when the
    // device has an endpoint. A device gone from the lists keeps its toggle.
    void fillMidiFolders();
    // The MIDI output devices listed or open as outputs, by display name in
    // name order: what the pages may choose to send feedback to. Given to
    // every module whenever the lists or the outputs change, and to each
    // module as it is set up.
    std::vector<std::string> midiOutputDevices() const;
    void offerMidiOutputs();
    // Opens each MIDI endpoint whose device is listed and not open, closes
    // each whose device is gone, and greys the nodes of those not open.
    void followMidiDevices();
    // The endpoint nodes of MIDI devices greyed where their port is not
    // open.
    void markOfflineMidiNodes();
    // Greys an endpoint node whose port is not open, opening or not.
    static void markMidiNode(VRKNode& node, ofxMidiPortState state);
    // How long the application's end waits for the ports to close.
    static constexpr std::chrono::milliseconds midiCloseWaitLimit{5000};
    // The address form the menu's OSC folder gives the outputs it opens.
    OscAddressForm menuAddressForm() const;
    // The OSCQuery setting the menu's OSC folder gives the inputs it opens:
    // its "OSCQuery" toggle, and its "http port" (none: the input's own
    // number).
    OscQuerySetting menuOscQuery() const;
    // The TCP port a text names, 1 to 65535; 0 for any other text.
    static int httpPortOfText(const std::string& text);
    // And what they let through.
    OscOutputOptions menuOscOptions() const;
    // Stops every MIDI input calling back and closes every port.
    void closeMidiPorts();
    void removeNodeOrConnections(int x, int y);

    // The undo history and what it compares against (ofAppUndo.cpp): the
    // graph's structure and each page's data as of the last step (a page's
    // taken when a gesture on it starts, if not yet there or if values came
    // in since), and what ended gestures may have changed. The page states
    // are one text per page a gesture reached, beside the history's bound.
    UndoHistory history;
    std::unique_ptr<GestureStart> gestureStart;
    std::string graphState;
    uint64_t graphStateRevision = 0;
    bool graphTouched = false;
    // A page's data as last taken, with the page's data revision then (none
    // for a kind that keeps none): while the revision stays, the text is the
    // page's data still and is not taken again.
    struct PageState {
        std::string text;
        std::optional<uint64_t> revision;
    };
    std::map<std::string, PageState> pageStates;
    // How many times a page's data was saved for the history.
    std::size_t pageSnapshots = 0;
    std::map<std::string, uint64_t> pageEditCounts;
    std::vector<std::string> pagesTouched;
    bool shiftHeld = false;
    bool undoLanded = false;
    // The graph as a set document without page data: endpoints, modules'
    // types, ids and places, connections.
    ofJson graphStructure();
    // The whole set as a step's state: the structure with every page's data.
    std::string wholeSetState();
    // Once per frame after routing: a step for each unit an ended gesture or
    // a page's own edit changed.
    void recordUndoSteps();
    void recordGraphStep();
    void recordPageStep(ModuleInterface& module);
    // A step that replaced the whole set ("New", "Load"): before was taken by
    // wholeSetState before it.
    void recordWholeSetStep(std::string before);
    // The page data of the modules under the pointer on a page view, taken
    // as a gesture starts there when it is missing or stale.
    void takePageStates();
    void takePageState(ModuleInterface& module);
    // The module's state in pageStates brought up to date: saved again
    // unless its data revision shows it unchanged since.
    const std::string& keepPageState(ModuleInterface& module);
    // The module's data saved now, counted.
    PageState pageSnapshot(ModuleInterface& module);
    // The modules a page gesture reaches, marked for recordUndoSteps.
    void touchPages();
    void restoreGraph(const std::string& state);
    void restorePage(const std::string& unit, const std::string& state);
    void afterUndo();
    // The endpoint of that node name, in the list it lives in.
    void removeEndpoint(const std::string& nodeName, bool input, bool output);
    void duplicateModule(int x, int y);
};
