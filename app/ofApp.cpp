#include "ofApp.h"

#include <cmath>
#include <utility>

#include "UserSettings.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

float ofApp::introFrameIndex = 0;
std::map<std::string, int> ofApp::moduleIdCounters;
std::vector<ModuleKind> ofApp::moduleKinds = builtInModuleKinds();

ofApp::ofApp() = default;

ofApp::~ofApp() {
    // The MIDI thread must not call into a half-destroyed application.
    closeMidiPorts();
    // The ports close off the frame loop; none is left open, or half open,
    // past the application, unless the MIDI system stops answering.
    if (!ofxMidiWaitForPorts(midiCloseWaitLimit))
        ofLogWarning("ofApp") << "the MIDI ports did not close in time; leaving them";
    if (logListener != 0) ofRemoveLogListener(logListener);
}

void ofApp::setTitle(const std::string& name) {
    titleName = name;
    titleMarked = isModified();
    ofSetWindowTitle("Orvane - " + name + (titleMarked ? " *" : ""));
}

bool ofApp::isModified() const {
    return editMark && editMark->isSet(graph.revision());
}

void ofApp::markSaved() {
    history.markSaved();
    if (editMark) editMark->clear(graph.revision());
}

void ofApp::showModifiedMark() {
    if (isModified() != titleMarked) setTitle(titleName);
}

void ofApp::setup() {
    // First of all listeners, so that it sees every edit before a panel
    // handles it (and a handler that saves clears it after).
    editMark = std::make_unique<EditMark>();
    // Before the pages' panels too: a slider pressed has moved by the time
    // the application hears of the press.
    gestureStart = std::make_unique<GestureStart>([this] { takePageStates(); });
    graphState = graphStructure().dump();
    graphStateRevision = graph.revision();
    if (logListener == 0)
        logListener = ofAddLogListener(
            [this](ofLogLevel level, const std::string& module, const std::string& text) {
                messages.post(level, module, text);
            });
    setTitle("untitled");
    if (!settingsPath.empty()) {
        storedChooserFolders = readUserSettings(settingsPath).folders;
        ofSetFileDialogFolders(storedChooserFolders);
    }
    ofSetEscapeQuitsApp(false);
    ofSetFrameRate(60);
    uiScale = ofGetWindowContentScale();
    if (!(uiScale > 0)) uiScale = 1;
    panelWidth = int(float(panelWidth) * uiScale);
    fileName.clear();
    followSetFolder();
    loadPalette();
    selectedModule = -1;
    // The MIDI ports are listed while the start animation plays, from its
    // second frame on: the listing's JACK client, made while the first frame
    // is drawn, delayed it. The menu is built when the animation ends, and
    // its MIDI folders filled in when the lists come (see update).
    font.load("Verdana2.ttf", int(8 * uiScale), true, true, false, 0.3f, 0);
    if (tileIcon.load("tile_icon.png")) tileIcon.resize(30, 30);

    connecting = false;
    viewMode = ViewMode::graph;
    previousViewMode = ViewMode::graph;
    pressedNode.clear();
    grabOffset = {0, 0};
    pendingPort = PortHit::empty();

    if (uiScale > 1.0f)
        ofSetWindowShape(int(float(ofGetWidth()) * uiScale), int(float(ofGetHeight()) * uiScale));
    edgeArrowsActive = false;

    // Without the animation its list stays empty, which ends it in the
    // first frame.
    std::vector<std::string> paths;
    if (playIntro) {
        ofDirectory frames("animated_logo");
        frames.listDir();
        for (std::size_t i = 0; i < frames.size(); ++i)
            paths.push_back(frames.getPath(i));
    }
    // The first frame is shown as soon as it is read, the rest are read
    // while the first play.
    introLoader.start(introFrames, std::move(paths));
    introPlaying = true;
    if (!frameLogPath.empty()) frameLog.open(frameLogPath);
    startAutosave();
}

void ofApp::update() {
    frameLog.beginFrame();
    messages.collect(ofGetElapsedTimeMillis());
    pollSession();
    // After the key released that undid: the mark it set goes again when
    // the history stands where the set was saved.
    if (std::exchange(undoLanded, false) && history.atSaved()) markSaved();
    showModifiedMark();
    if (introPlaying) {
        if (ofGetFrameNum() > 0 && !midiPortsTaken && !midiListing.pending()) listMidiPorts();
        return;
    }
    // Polled, never waited for: the graph view shows at once while JACK
    // takes its time.
    if (midiListing.pending() && midiListing.ready()) {
        if (midiPortsTaken)
            applyMidiPorts(midiListing.take());
        else
            takeMidiPorts();
    } else if (midiPortsTaken && !midiListing.pending() && ofxMidiGetApi() != MIDI_API_NONE &&
               std::chrono::steady_clock::now() >= nextMidiRescan) {
        // Devices come and go: the lists are read again, off this thread.
        // Without a MIDI system none can come.
        listMidiPorts();
    }
    // The ports opened and closed in the background.
    markOfflineMidiNodes();
    pollAutosave();
    if (!startSet.empty() && menu) {
        // Once, with the menu and its port lists there to load into.
        const std::string path = std::exchange(startSet, {});
        if (!openSet(path)) ofLogError("orvane") << "cannot open the set \"" << path << "\"";
    }
    for (auto& module : graph.modules()) {
        module->setOnScreen(viewMode == ViewMode::grid ||
                            (viewMode == ViewMode::page && module->isSelected()));
        const uint64_t start = FrameLog::now();
        module->update();
        frameLog.moduleUpdated(module->node().getName(), start);
    }
    routeValues();
    publishControls();
    recordUndoSteps();
    if (!menu) return;
    bool graph = viewMode == ViewMode::graph;
    menu->setVisible(graph);
    menu->setEnabled(graph && !isRecoveryOffered());
    menu->update();
}

void ofApp::draw() {
    ofBackground(255);
    if (introPlaying) {
        std::size_t n = introFrames.size();
        if (introFrameIndex < float(n)) {
            introLoader.wait(std::size_t(introFrameIndex));
            const ofImage& frame = introFrames[std::size_t(introFrameIndex)];
            ofSetColor(255);
            frame.draw(float(int((float(ofGetWidth()) - frame.getWidth()) * 0.5f)),
                       float(int((float(ofGetHeight()) - frame.getHeight()) * 0.5f)));
            // Stepped in double precision and stored back in single, as the
            // frame timing of the animation expects.
            introFrameIndex = float(double(introFrameIndex) + 0.6);
        } else {
            endIntro();
        }
        return;
    }
    switch (viewMode) {
        case ViewMode::graph:
            drawGraph();
            break;
        case ViewMode::page:
            drawPageView();
            break;
        case ViewMode::grid:
            if (graph.modules().empty()) {
                viewMode = ViewMode::graph;
                break;
            }
            drawGraph();
            ofPushStyle();
            ofSetColor(0, 0, 0, 185);
            ofDrawRectangle(0, 0, float(ofGetWidth()), float(ofGetHeight()));
            ofPopStyle();
            ofSetColor(0);
            drawGrid();
            break;
        default:
            break;
    }
    drawLogPanel();
    drawMessageLine();
    drawRecoveryOffer();
    frameLog.drawReadout(float(ofGetWidth()));
}

void ofApp::storeChooserFolders() {
    std::map<std::string, std::string> folders = ofGetFileDialogFolders();
    if (settingsPath.empty() || folders == storedChooserFolders) return;
    if (writeUserSettingsFolders(settingsPath, folders)) storedChooserFolders = std::move(folders);
}

void ofApp::exit() {
    storeChooserFolders();
    endAutosave();
    frameLog.close();
    clearSet();
}

void ofApp::endIntro() {
    introLoader.stop();
    introPlaying = false;
    introFrames.clear();
    // The key or button released to end the animation edited nothing.
    markSaved();
    if (menu) return;
    setupMenu();
    // An animation ended before its second frame has not started them yet.
    if (!midiPortsTaken && !midiListing.pending()) listMidiPorts();
}

void ofApp::addConnection(const PortHit& from, const PortHit& to, bool ctrl) {
    if (graph.isConnected(from.nodeName, to.nodeName)) return;
    Connection c;
    c.fromId = from.nodeName;
    c.toId = to.nodeName;
    c.toOutputNode = to.nOutputs == 0;
    c.fromInputNode = from.nInputs == 0;
    c.isDump = c.toOutputNode && ctrl;
    graph.connect(c);
}

void ofApp::windowResized(int w, int h) {
    if (w == 0 || h == 0) return;
    if (menu) menu->setPosition(ofGetWidth() - panelWidth, 20);
    for (auto& module : graph.modules())
        module->windowResized(w, h);
    if (!graph.modules().empty()) {
        pageLeft = int(graph.modules().front()->getPagePosition().x);
        pageRight = pageLeft + graph.modules().front()->getPageWidth();
    }
}
