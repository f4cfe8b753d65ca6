#pragma once
// The page of the "gesture" module: it follows one control position in the
// unit square (y = 0 at the top), records it as time-stamped samples, keeps
// each finished recording as a gesture named "00", "01" ... "99", "100" ...,
// and plays a gesture back with the timing it was recorded with.
//
// The position comes from whoever wrote it last in a frame: a left drag
// inside the square (also while another page is shown: the page receives
// page-view drags and releases always), the "x" and "y" sliders and their
// MIDI mappings (y inverted), the addresses "control/x" and "control/y" (not
// inverted), playback and scrubbing. A left release inside the square, stop
// and a stored recording take it away: (-1, -1).
//
// Each update: the playback step while playing, else the sampling step
// (one sample per update while recording and the position is in the unit
// square, up to the recording bound); then, only when the position changed
// and lies in the unit square, "/global/control/x" and "/global/control/y"
// go into the multi-value queue.
//
// recording and playing are independent:
//   neither                 outputs only
//   recording               one sample per update while in range; outputs
//   playing                 every sample fallen due moves the position
//   recording and playing   as playing; sampling resumes once it stops
//
// Playback keeps the clock: each sample is due its "dt" after the one
// before it was due, and an update plays every sample due by then, in
// order, so a slow frame does not stretch the gesture. Where the position
// stands at the end of the update is what is sent.
//
// The transport (GestureTransport.h) sets how a run goes: the speed divides
// every pause (a change applies from the next sample on), the direction
// gives the order (a change while playing turns the run round at the sample
// it stands at), and quantise ties the runs to the clock:
//   quantise off   a gesture chosen while one plays waits until Play, or
//                  until a loop starts again; between two runs of a loop
//                  lies one update without a position
//   quantise on    a gesture chosen while one plays is pending: at the end
//                  of the run it starts, looping or not; a run that follows
//                  another (the pending gesture, or the loop) has its first
//                  sample due when the last one of the run before was due,
//                  so a loop keeps its length from run to run
// Play starts the current gesture at once either way, and Stop drops a
// pending one.
//
// The buffer (currentGesture) receives the samples while recording and
// otherwise holds the selected gesture or the last recording, which is the
// current one (currentName names it); it is what the page draws and plays.
// A finished recording takes the first free number from the counter on:
// it never replaces a stored gesture.
//
// Page data: {"gestures": [{"name": ..., "data": <gesture JSON>}, ...] in
// name order (absent when none), "midi": [...]} and the transport's keys
// where they are not the defaults ("speed", "direction", "quantise"). Names
// are unique in it.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Gesture.h"
#include "GestureTransport.h"
#include "Page.h"
#include "ofLineBuffer.h"
#include "ofTargetLayer.h"
#include "ofxDatGuiScrollView.h"

// Gesture page data read and checked, before any of it reaches the page.
struct GesturePageData {
    struct Entry {
        std::string name;
        Gesture gesture;
    };
    std::vector<Entry> gestures;
    GestureTransport transport;
};

// Reads page data into out. False when it breaks the format: not an object,
// "gestures" neither absent, null nor an array, an entry that is not an
// object or has no string "name", a name that an entry before it holds
// already (the page keeps one gesture per name and would lose the others
// on saving; logged), a "data" that is not gesture JSON (null and absent
// give a gesture without samples), transport keys that do not read (see
// readGestureTransport), or a "midi" array that cannot be taken.
bool readGesturePageData(const ofJson& json, GesturePageData& out);
// The same with the samples of entry i's "data" read from the table at
// "/gestures/<i>/data" when tables holds one (json then holds an empty array
// there), by the same rules.
bool readGesturePageData(const ofJson& json, GesturePageData& out, const ofJsonTables* tables);

class GesturePage : public Page {
  public:
    // The page fills its queue itself and takes no bound from it.
    static constexpr int kindQueueBound = 20;
    // The most samples a recording takes: an hour at the program's 60
    // frames a second (about 4 MB).
    static constexpr int defaultMaxRecordingSamples = 60 * 60 * 60;

    GesturePage();

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // The panel, the "Gestures" list below it and the sort panel (never shown).
    void setupGui(const std::string& name) override;
    // The core steps, then the panel and list upkeep.
    void update() override;
    void draw() override;
    void drawThumbnail(int x, int y, int w, int h, int margin) override;
    void setPalette(std::vector<ofColor> colors) override { palette = std::move(colors); }
    void mouseDragged(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    // Adds the data's gestures (replacing those of the same name) and takes
    // its transport settings (the defaults where it has none) and its MIDI
    // mappings in place of the page's. Malformed data is refused
    // whole: false, and the page stays as it was.
    bool loadJson(const ofJson& json) override;
    // The samples straight from the tables at "/gestures/<i>/data".
    bool loadJsonWithTables(ofJson& json, ofJsonTables& tables) override;
    // The stored gestures give way to the data's.
    bool restoreJson(const ofJson& json) override;
    ofJson saveJson() override;
    // Moved by every path that may change what saveJson gives: a gesture
    // stored or deleted, a load or a restore, the mappings learned, cleared
    // or loaded, a value from MIDI or a control input. Motion, playback and
    // the gesture picked are not saved and leave it.
    std::optional<uint64_t> dataRevision() const override { return dataRevisionCount(); }
    void applyMidiMapping(const std::string& port, int channel, int control, float value) override;
    // The position for the "x" and "y" sliders (y upside down), whatever
    // moved it, while there is one: pickup, the encoders and feedback
    // follow the mouse, OSC and playback too. The Speed slider on the scale
    // of MIDI values, 0..1 over 0.1 to 4.
    std::optional<float> mappedControlValue(const ControlKey& control) const override;
    void setControl(const std::string& address, float value) override;
    // "control/x" and "control/y", then the transport: "transport/play",
    // "stop", "next", "previous", "random" (actions), "record" (1 while
    // recording), "scrub", "speed" (0.1 to 4), "direction" (0 forward, 1
    // reverse, 2 ping-pong; nearest whole number) and "quantise" (1 on, 0
    // off).
    void listControls(std::vector<ControlState>& out) const override;

    // Page::resize, then the list below the panel again.
    void resize(int w, int h) override;

    // The recording bound, in samples (at least 2). A recording that
    // reaches it takes no more samples until it is finished, and says so
    // once in the log.
    void setMaxRecordingSamples(int samples);
    int getMaxRecordingSamples() const { return maxRecordingSamples; }

    // The core operations.
    void startRecording();
    void finishRecording();
    void storeGesture(Gesture gesture, const std::string& name);
    void selectGesture(int index);
    void next();
    void previous();
    void random();
    void play();
    void stop();
    void scrub(float f);
    void deleteGesture();
    // The transport's settings; each moves the panel's items with it. A speed
    // outside 0.1 to 4 is taken at the nearer end, not a number not at all.
    void setSpeed(double speed);
    void setDirection(GestureDirection direction);
    void setQuantise(bool on);
    const GestureTransport& getTransport() const { return transport; }
    // A gesture chosen under quantise waits for the end of the run.
    bool isSwitchPending() const { return switchPending; }

    // What the page holds, for reading.
    const std::map<std::string, Gesture>& getGestures() const { return gestures; }
    const std::vector<std::string>& getGestureNames() const { return gestureNames; }
    const Gesture& getCurrentGesture() const { return currentGesture; }
    const Gesture& getPlaybackGesture() const { return playbackGesture; }
    const std::string& getCurrentName() const { return currentName; }
    int getCurrentIndex() const { return currentIndex; }
    int getNameCounter() const { return nameCounter; }
    bool isRecording() const { return recording; }
    bool isPlaying() const { return playing; }
    bool isLooping() const { return loop; }
    glm::vec2 getPosition() const { return position; }
    const ofPolyline& getPlayedLine() const { return playedLine; }
    const ofPolyline& getPreviewLine() const { return previewLine; }
    ofxDatGuiScrollView* getGestureList() const { return gestureList.get(); }
    ofxDatGuiFolder* getControlFolder() const { return controlFolder; }
    ofxDatGuiFolder* getTransportFolder() const { return transportFolder; }

    // The name of the recording number n: two digits at least.
    static std::string gestureName(int n);

    // Every draw maps the whole line and the played line anew and sends them
    // to the graphics card, as before the lines were kept there: the
    // reference the kept lines must match pixel for pixel.
    bool fullRedraw = false;

  protected:
    // The number of the next recording's name: the counter's, or the first
    // free one after it.
    int freeNumber() const;
    void playbackStep();
    void samplingStep();
    void outputStep();
    void upkeep();
    // The transport folder's items as the settings stand, without events.
    void showTransport();
    struct KeptLines;
    void drawGesture(float x, float y, float w, float h, KeptLines& kept);
    // The square's ground and lines brought up to date in the layer and
    // copied from it; false when the layer cannot show them (another
    // transform, a rectangle off the pixel grid, a line reaching out of the
    // square), to be drawn into the target.
    bool drawLayered(float x, float y, float w, float h, const ofColor& lineColor, KeptLines& kept);
    void placeList();
    // Page data read whole (its samples from tables when given), then taken.
    bool takePageData(const ofJson& json, const ofJsonTables* tables);

    void onButtonEvent(ofxDatGuiButtonEvent e);
    void onToggleEvent(ofxDatGuiToggleEvent e);
    void onSliderEvent(ofxDatGuiSliderEvent e);
    void onScrollViewEvent(ofxDatGuiScrollViewEvent e);

    // The stored gestures by name, and their names in list order: the index
    // space of stepping, random choice and the list.
    std::map<std::string, Gesture> gestures;
    std::vector<std::string> gestureNames;
    int nameCounter = 0;
    Gesture currentGesture;
    std::string currentName;
    // -1 until the first store and after the last gesture was deleted.
    int currentIndex = -1;
    bool recording = false;
    bool playing = false;
    bool loop = false;
    int maxRecordingSamples = defaultMaxRecordingSamples;
    // The bound was reached and logged in this recording.
    bool boundReported = false;
    Gesture playbackGesture;
    // The place in the run (GestureTransport.h) of the next sample to play.
    int playIndex = 0;
    GestureTransport transport;
    bool switchPending = false;
    // When the previous sample was due (milliseconds of the clock); the
    // first sample is due in the first update of a run.
    double lastPlayTime = 0;
    ofPolyline playedLine;
    // The current gesture's path resampled to 20 points, which scrubbing follows.
    ofPolyline previewLine;
    // (-1, -1): no position.
    glm::vec2 position{-1, -1};
    glm::vec2 lastPosition{0, 0};

    ofxDatGuiFolder* controlFolder = nullptr;
    ofxDatGuiFolder* transportFolder = nullptr;
    std::unique_ptr<ofxDatGuiScrollView> gestureList;
    std::shared_ptr<const ofxDatGuiTheme> theme;
    int panelHeight = 0;
    std::vector<ofColor> palette;
    // Reused by every drawing of a line in full, so that drawing does not
    // allocate once it has drawn the longest line.
    ofPolyline drawn;
    // The current gesture's line and the played line as last drawn, in the
    // page's square and in the tile: a frame appends what the recording or
    // the playback added since. The played line's stamp changes whenever it
    // is emptied.
    //
    // The layer holds the square as those lines show it (the white ground,
    // the gesture's line, the played line over it): a frame draws only the
    // new segments into it and copies the square from it, then draws the
    // position over it. The position and the played line share one opaque
    // colour, so which of them is drawn last does not show.
    struct KeptLines {
        ofLineBuffer gesture;
        ofLineBuffer played;
        ofTargetLayer layer;
        ofColor layerColor;
    };
    KeptLines pageLines, tileLines;
    std::uint64_t playedStamp = 1;
    void clearPlayedLine() {
        playedLine.clear();
        ++playedStamp;
    }
};
