// Undo and redo of the pages' edits in the running application: each edit
// made on an open page as a user makes it, one step, undone and redone with
// the keys, the set's document compared with the one before and after.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "AppHarness.h"
#include "CBCSPage.h"
#include "DialogAnswer.h"
#include "GesturePage.h"
#include "GuiInput.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "RGBPage.h"
#include "TempFolder.h"
#include "TriggerPage.h"
#include "UndoKeys.h"
#include "ofUtils.h"
#include "ofxDatGuiFolder.h"

namespace {

// Three points carrying the parameters "1/7" and "1/8".
ofJson interpolateData() {
    // The three points sit on a diagonal and carry no features; "selected" holds an empty name for
    // each axis.
    ofJson data = {{"active", false},
                   {"parameters", {"1/7", "1/8"}},
                   {"selected", {"", ""}},
                   {"points", ofJson::array()}};
    // Point i sits at (0.2 + 0.3i, 0.3 + 0.2i), so (0.2, 0.3), (0.5, 0.5) and (0.8, 0.7). Its
    // "1/8" value is 0.9, 0.5 and 0.1. The edits below press on those spots to reach point 0, 1 or
    // 2.
    for (int i = 0; i < 3; ++i)
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.2 + 0.3 * i}, {"y", 0.3 + 0.2 * i}}},
                                  {"parameters", {{"1/7", 0.3}, {"1/8", 0.9 - 0.4 * i}}}});
    return data;
}

// The same points with the features "f" and "g" that place them, as an
// analysis leaves them.
ofJson analysedData() {
    // Starts from interpolateData, so positions and parameters match it; only the features and the
    // selected axes are added.
    ofJson data = interpolateData();
    data["features"] = {"f", "g"};
    data["selected"] = {"f", "g"};
    // "f" runs 0, 1, 2 and "g" runs 2, 1, 0, so the two features order the points in opposite
    // directions.
    for (int i = 0; i < 3; ++i)
        data["points"][std::size_t(i)]["features"] = {{"f", i}, {"g", 2 - i}};
    return data;
}

// Nine points, as many as the layout analysis needs at its perplexity: it
// adds none before it runs.
ofJson ninePointData() {
    // Keeps the header of interpolateData but replaces all the points.
    ofJson data = interpolateData();
    data["points"] = ofJson::array();
    // Point i has x = 0.1(i + 0.5), from 0.05 to 0.85, and y cycles 0.05, 0.15, 0.25. "1/7" rises
    // from 0 to 0.8 and "1/8" falls from 0.9 to 0.1.
    for (int i = 0; i < 9; ++i)
        data["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.1 * (i + 0.5)}, {"y", 0.05 + 0.1 * (i % 3)}}},
                                  {"parameters", {{"1/7", 0.1 * i}, {"1/8", 0.9 - 0.1 * i}}}});
    return data;
}

// Four units of two files with two features.
ofJson corpusData() {
    // "radius" is 0.3 here, so the radius slider edit below starts from that value.
    ofJson data = {{"active", false},
                   {"radius", 0.3},
                   {"features", {"loudness", "spectral_centroid"}},
                   {"selected", {"", ""}},
                   {"points", ofJson::array()}};
    // Units 0 to 2 come from a.wav at positions 0, 250 and 500. Unit 3 comes from b.wav at
    // position 0, since 3 % 3 is 0. "single-file-position" instead runs 0, 250, 500, 750. x runs
    // 0.25 to 0.625 and loudness runs -3 to -21.
    for (int i = 0; i < 4; ++i)
        data["points"].push_back({{"name", i < 3 ? "/sounds/a.wav" : "/sounds/b.wav"},
                                  {"position", 250.0 * (i % 3)},
                                  {"single-file-position", 250.0 * i},
                                  {"x", 0.25 + 0.125 * i},
                                  {"y", 0.5},
                                  {"loudness", -6.0 * i - 3.0},
                                  {"spectral_centroid", 440.0 * (i + 1)}});
    return data;
}

// Tries each page-owning node type on module 0 in turn and returns the first that matches. The
// throw makes the test fail rather than read a page of a kind it cannot name.
Page& pageOf(AppHarness& h) {
    ModuleInterface& m = *h.app->graph.modules().at(0);
    if (auto* n = dynamic_cast<ModuleNode<NNIPage>*>(&m)) return n->getPage();
    if (auto* c = dynamic_cast<ModuleNode<CBCSPage>*>(&m)) return c->getPage();
    if (auto* g = dynamic_cast<ModuleNode<NoiseGenerator>*>(&m)) return g->getPage();
    if (auto* g = dynamic_cast<ModuleNode<GesturePage>*>(&m)) return g->getPage();
    if (auto* t = dynamic_cast<ModuleNode<TriggerPage>*>(&m)) return t->getPage();
    if (auto* d = dynamic_cast<ModuleNode<RGBPage>*>(&m)) return d->getPage();
    throw std::runtime_error("no page of a kind this test knows");
}

// The window point at unit position p of the page's square.
glm::vec2 at(AppHarness& h, glm::vec2 p) {
    // The square is read on each call, so points follow the page after a resize. With a square of
    // {150.5, 0, 600, 600}, p = (0.25, 0.75) gives (300.5, 450).
    const ofRectangle& s = pageOf(h).getSquare();
    return {s.x + p.x * s.width, s.y + p.y * s.height};
}

// Clicks the folder only when it is closed, so calling this for a folder already open leaves it
// open. A frame runs in either case.
void openFolder(AppHarness& h, const char* name) {
    ofxDatGuiFolder* folder = pageOf(h).getPanel()->getFolder(name);
    ASSERT_NE(folder, nullptr) << name;
    if (!folder->getIsExpanded()) click(folder);
    h.frame();
}

// A null item stops this helper at the ASSERT, and gtest records the failure.
void clickItem(AppHarness& h, ofxDatGuiComponent* item) {
    ASSERT_NE(item, nullptr);
    click(item);
    h.frame();
}

// A drag along the slider's track from one fraction of it to another.
void dragSlider(AppHarness& h, ofxDatGuiSlider* slider, float from, float to) {
    // The press lands at the "from" fraction of the track, four drags follow at quarter steps, and
    // the release lands at "to". For 0.2 to 0.7 the drags fall at 0.325, 0.45, 0.575 and 0.7 of
    // the width. A frame runs after each drag so the page sees each value on the way.
    ASSERT_NE(slider, nullptr);
    const ofRectangle track = slider->getTrackBounds();
    const int y = int(track.getCenter().y);
    h.press(int(track.x + from * track.width), y);
    for (int i = 1; i <= 4; ++i) {
        h.loop().notifyMouseDragged(
            int(track.x + (from + (to - from) * float(i) / 4) * track.width), y, 0);
        h.frame();
    }
    h.release(int(track.x + to * track.width), y);
    h.frame();
}

// A press on the point at p picks it (and its parameter sliders show).
void pick(AppHarness& h, glm::vec2 p) {
    // The 1000 ms advance puts the next press well after this one, outside the 100 ms gap that
    // doubleClick uses.
    const glm::vec2 w = at(h, p);
    h.click(int(w.x), int(w.y));
    h.advance(1000);
    h.frame();
}

// Two recorded gestures.
ofJson gestureData() {
    // Gesture g has 3 + g samples 20 ms apart, so gesture "00" has 3 samples and "01" has 4. x
    // steps by 0.25 from 0.125, and y stays at 0.25 for the first gesture and 0.75 for the second.
    ofJson gestures = ofJson::array();
    for (int g = 0; g < 2; ++g) {
        ofJson samples = ofJson::array();
        for (int i = 0; i < 3 + g; ++i)
            samples.push_back({{"time", 20.0 * i},
                               {"dtime", i == 0 ? 0.0 : 20.0},
                               {"x", 0.125 + 0.25 * i},
                               {"y", 0.25 + 0.5 * g}});
        gestures.push_back({{"name", "0" + std::to_string(g)}, {"data", samples}});
    }
    return {{"gestures", gestures}};
}

// Two presses at p, close enough in time to be a double click.
void doubleClick(AppHarness& h, glm::vec2 p) {
    // The presses come 100 ms apart. The later 1000 ms advance and frame keep the next press from
    // joining them.
    const glm::vec2 w = at(h, p);
    h.click(int(w.x), int(w.y));
    h.advance(100);
    h.click(int(w.x), int(w.y));
    h.frame();
    h.advance(1000);
    h.frame();
}

void dragFromTo(AppHarness& h, glm::vec2 p, glm::vec2 q) {
    // One drag event at the midpoint and one at the end, each followed by a frame, then the
    // release at the end point.
    const glm::vec2 from = at(h, p), to = at(h, q);
    h.press(int(from.x), int(from.y));
    h.loop().notifyMouseDragged(int((from.x + to.x) / 2), int((from.y + to.y) / 2), 0);
    h.frame();
    h.loop().notifyMouseDragged(int(to.x), int(to.y), 0);
    h.frame();
    h.release(int(to.x), int(to.y));
    h.frame();
}

// An image of the data folder dropped on the Draw page at p.
void dropImage(AppHarness& h, glm::vec2 p) {
    // The DialogAnswer holds the full path of tile_icon.png in the data folder and lives only
    // until this function returns, so it spans just the double click.
    DialogAnswer answer(ofToDataPath("tile_icon.png", true));
    doubleClick(h, p);
}

// A named edit on a page of module kind "kind". "data" is optional: when null, the module keeps
// the data it was added with and no set is saved and reopened.
struct PageEdit {
    const char* what;
    const char* kind;
    std::function<ofJson()> data;
    std::function<void(AppHarness&)> edit;
    // Before the document is taken (a zone or an image to work on).
    std::function<void(AppHarness&)> prepare = nullptr;
};

// Built once on first call. Each entry must change the set's document as exactly one undo step.
// "prepare" creates the zone or image an edit works on before the "before" document is taken, so
// that creation is not counted.
const std::vector<PageEdit>& pageEdits() {
    static const std::vector<PageEdit> edits = {
        {"a point added by a double click", "interpolate", interpolateData,
         [](AppHarness& h) {
             // (0.9, 0.1) lies away from all three points, so the double click adds a point rather
             // than picking one.
             const glm::vec2 w = at(h, {0.9f, 0.1f});
             h.click(int(w.x), int(w.y));
             h.advance(100);
             h.click(int(w.x), int(w.y));
             h.frame();
         }},
        {"a point dragged", "interpolate", interpolateData,
         [](AppHarness& h) {
             // Point 1 sits at (0.5, 0.5), so the drag starts on it and moves it to (0.6, 0.8).
             dragFromTo(h, {0.5f, 0.5f}, {0.6f, 0.8f});
         }},
        {"a zone added by a double click", "trigger", nullptr,
         [](AppHarness& h) {
             // No data is given, so the trigger page starts empty, and the double click makes a
             // zone at (0.3, 0.3).
             doubleClick(h, {0.3f, 0.3f});
         }},
        {"a zone dragged", "trigger", nullptr,
         [](AppHarness& h) {
             // The drag starts at (0.3, 0.3), where "prepare" has put a zone.
             dragFromTo(h, {0.3f, 0.3f}, {0.7f, 0.6f});
         },
         [](AppHarness& h) {
             doubleClick(h, {0.3f, 0.3f});
         }},
        {"a zone removed by the right button", "trigger", nullptr,
         [](AppHarness& h) {
             const glm::vec2 w = at(h, {0.3f, 0.3f});
             // Button 2 is the right mouse button in openFrameworks.
             h.click(int(w.x), int(w.y), 2);
             h.frame();
         },
         [](AppHarness& h) {
             doubleClick(h, {0.3f, 0.3f});
         }},
        {"an image dropped", "draw", nullptr,
         [](AppHarness& h) {
             dropImage(h, {0.4f, 0.4f});
         }},
        {"an image dragged", "draw", nullptr,
         [](AppHarness& h) {
             dragFromTo(h, {0.4f, 0.4f}, {0.6f, 0.7f});
         },
         [](AppHarness& h) {
             dropImage(h, {0.4f, 0.4f});
         }},
        {"a point removed by the right button", "interpolate", interpolateData,
         [](AppHarness& h) {
             // Point 2 sits at (0.8, 0.7).
             const glm::vec2 w = at(h, {0.8f, 0.7f});
             h.click(int(w.x), int(w.y), 2);
             h.frame();
         }},
        {"a parameter learned from MIDI", "interpolate", interpolateData,
         [](AppHarness& h) {
             // Point 0 is picked so its parameter sliders show. Then learning is switched on, and
             // the MIDI message on 2, 9 arrives while it is on.
             pick(h, {0.2f, 0.3f});
             clickItem(h, pageOf(h).getPanel()->getToggle("parameterLearn"));
             h.app->graph.modules()[0]->midiInput("port", 2, 9, 0.25f);
             h.frame();
         }},
        {"a parameter named in the text field", "interpolate", interpolateData,
         [](AppHarness& h) {
             pick(h, {0.2f, 0.3f});
             // The name is typed into the "add" field and sent with Return. The key release also
             // goes through the main loop.
             click(pageOf(h).getPanel()->getTextInput("add"));
             typeText("3/4");
             pressKey(OF_KEY_RETURN);
             h.loop().notifyKeyReleased(OF_KEY_RETURN);
             h.frame();
         }},
        {"a parameter removed by the right button", "interpolate", interpolateData,
         [](AppHarness& h) {
             pick(h, {0.2f, 0.3f});
             // "1/8" is the second of the two parameters in interpolateData.
             ofxDatGuiSlider* slider = pageOf(h).getPanel()->getSlider("1/8");
             ASSERT_NE(slider, nullptr);
             // Like the label click in the sort tests, this lands 10 px into the slider, away from
             // its track, but with the right button.
             h.click(slider->getX() + 10, slider->getY() + slider->getHeight() / 2, 2);
             h.frame();
         }},
        {"a parameter slider dragged", "interpolate", interpolateData,
         [](AppHarness& h) {
             pick(h, {0.2f, 0.3f});
             // The drag moves "1/8" of the picked point 0 from 0.2 to 0.7 of the track.
             dragSlider(h, pageOf(h).getPanel()->getSlider("1/8"), 0.2f, 0.7f);
         }},
        {"the glide time slider dragged", "interpolate", interpolateData,
         [](AppHarness& h) {
             openFolder(h, "Glide");
             // The glide time slider lies in the "Glide" folder, which must be open before the
             // slider has a place to drag.
             dragSlider(h, pageOf(h).getPanel()->getSlider("glideTime"), 0.2f, 0.7f);
         }},
        {"\"Linear curve\" ticked", "trigger", nullptr,
         [](AppHarness& h) {
             openFolder(h, "Glide");
             // This trigger page has no data; only the toggle's state changes the document.
             clickItem(h, pageOf(h).getPanel()->getToggle("glideLinear"));
         }},
        {"a parameter locked", "interpolate", interpolateData,
         [](AppHarness& h) { clickItem(h, pageOf(h).getPanel()->getToggle("lock/1/8")); }},
        {"a point excluded", "interpolate", interpolateData,
         [](AppHarness& h) {
             pick(h, {0.2f, 0.3f});
             // Exclusion applies to the picked point, so point 0 is picked first.
             clickItem(h, pageOf(h).getPanel()->getToggle("excludePoint"));
         }},
        {"\"generate\"", "interpolate", interpolateData,
         [](AppHarness& h) {
             openFolder(h, "Arrange");
             // The "generate" button lies in the "Arrange" folder.
             clickItem(h, pageOf(h).getPanel()->getButton("generate"));
         }},
        {"\"Random\"", "interpolate", interpolateData,
         [](AppHarness& h) {
             pick(h, {0.2f, 0.3f});
             // "randomParameters" works on the picked point, so point 0 is picked first.
             clickItem(h, pageOf(h).getPanel()->getButton("randomParameters"));
         }},
        {"an axis chosen", "interpolate", analysedData,
         [](AppHarness& h) {
             // analysedData gives the sort dropdowns the features "f" and "g" to offer, and
             // "selected" starts as f, g.
             openFolder(h, "Arrange");
             clickItem(h, pageOf(h).getPanel()->getToggle("showSortGui"));
             ofxDatGuiDropdown* d = pageOf(h).getSortPanel()->getDropdown("sort-x");
             clickItem(h, d);
             // Child 1 is the second option. With the features listed first it is "g", which
             // differs from x's current "f".
             clickItem(h, d->getChildAt(1));
         }},
        {"an analysis result taken", "interpolate", ninePointData,
         [](AppHarness& h) {
             // ninePointData supplies the nine points the analysis needs.
             openFolder(h, "Arrange");
             // Taken after the folder opens, so the wait below ends only on the analysis result.
             const std::string before = h.app->setDocument().dump();
             clickItem(h, pageOf(h).getPanel()->getButton("analyze"));
             // The program's result comes a few seconds later, in a frame.
             for (int i = 0; i < 600 && h.app->setDocument().dump() == before; ++i) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                 h.frame();
             }
         }},
        {"a MIDI mapping learned", "interpolate", interpolateData,
         [](AppHarness& h) {
             // Learning is switched on, then slider "x" is touched at a quarter of its track, away
             // from where it stands, so that it reports a change. Then a message on 1, 7 arrives
             // to be mapped to it.
             openFolder(h, "Control");
             PagePanel& panel = *pageOf(h).getPanel();
             clickItem(h, panel.getToggle("controlLearn"));
             const ofRectangle track = panel.getSlider("x")->getTrackBounds();
             h.click(int(track.x + 0.25f * track.width), int(track.getCenter().y));
             h.frame();
             h.app->graph.modules()[0]->midiInput("port", 1, 7, 0.5f);
             h.frame();
         }},
        {"the MIDI mappings cleared", "interpolate",
         [] {
             // The set starts with one mapping, slider/x to 1/7, so clearing it changes the
             // document.
             ofJson data = interpolateData();
             data["midi"] = {{{"name", "slider/x"}, {"value", "1/7"}}};
             return data;
         },
         [](AppHarness& h) {
             openFolder(h, "Control");
             clickItem(h, pageOf(h).getPanel()->getButton("clearMIDI"));
         }},
        {"a noise slider dragged", "noise", nullptr,
         [](AppHarness& h) {
             // The slider is dragged from 0.1 to 0.9 of its track.
             dragSlider(h, pageOf(h).getPanel()->getSlider("radius x"), 0.1f, 0.9f);
         }},
        {"a gesture recorded and stored", "gesture", nullptr,
         [](AppHarness& h) {
             openFolder(h, "Transport");
             // The first click on Record starts recording and the last one stops it. The stroke is
             // recorded between the two clicks.
             ofxDatGuiToggle* record = pageOf(h).getPanel()->getToggle("Record");
             clickItem(h, record);
             const glm::vec2 from = at(h, {0.2f, 0.2f});
             h.press(int(from.x), int(from.y));
             // Ten drag steps 20 ms apart move from (0.25, 0.24) to (0.7, 0.6). The release lands
             // on that last point.
             for (int i = 1; i <= 10; ++i) {
                 const glm::vec2 p = at(h, {0.2f + 0.05f * float(i), 0.2f + 0.04f * float(i)});
                 h.loop().notifyMouseDragged(int(p.x), int(p.y), 0);
                 h.advance(20);
                 h.frame();
             }
             const glm::vec2 to = at(h, {0.7f, 0.6f});
             h.release(int(to.x), int(to.y));
             h.frame();
             clickItem(h, record);
         }},
        {"a gesture deleted", "gesture", gestureData,
         [](AppHarness& h) { clickItem(h, pageOf(h).getPanel()->getButton("Delete")); }},
        {"the gesture speed slider dragged", "gesture", gestureData,
         [](AppHarness& h) {
             // Takes gestureData so there are gestures for the speed to act on.
             openFolder(h, "Transport");
             dragSlider(h, pageOf(h).getPanel()->getSlider("Speed"), 0.2f, 0.6f);
         }},
        {"a gesture direction ticked", "gesture", gestureData,
         [](AppHarness& h) {
             openFolder(h, "Transport");
             // Ticking the direction toggle changes the document on its own; no gesture is played.
             clickItem(h, pageOf(h).getPanel()->getToggle("Ping-pong"));
         }},
        {"gesture quantise ticked", "gesture", gestureData,
         [](AppHarness& h) {
             openFolder(h, "Transport");
             // Ticking Quantise likewise needs no gesture to play.
             clickItem(h, pageOf(h).getPanel()->getToggle("Quantise"));
         }},
        {"a value typed", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "settings");
             // Eight backspaces delete at most eight characters of the address before "/other" is
             // typed. Return then commits it, and the release is also delivered.
             click(pageOf(h).getPanel()->getTextInput("address"));
             h.frame();
             for (int i = 0; i < 8; ++i) {
                 h.loop().notifyKeyPressed(OF_KEY_BACKSPACE);
                 h.loop().notifyKeyReleased(OF_KEY_BACKSPACE);
             }
             typeText("/other");
             h.loop().notifyKeyPressed(OF_KEY_RETURN);
             h.loop().notifyKeyReleased(OF_KEY_RETURN);
             h.frame();
         }},
        {"\"Normalize\"", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "Arrange");
             // "Normalize" lies in the "Arrange" folder of the concatenate page.
             clickItem(h, pageOf(h).getPanel()->getButton("Normalize"));
         }},
        {"the concatenate radius slider dragged", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "Control");
             // corpusData sets the radius to 0.3, and the drag runs from 0.3 to 0.8 of the track.
             dragSlider(h, pageOf(h).getPanel()->getSlider("radius"), 0.3f, 0.8f);
         }},
        {"the concatenate max units slider dragged", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "settings");
             // The max units slider lies in the "settings" folder.
             dragSlider(h, pageOf(h).getPanel()->getSlider("units"), 0.1f, 0.6f);
         }},
        {"the concatenate trigger mode chosen", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "Trigger");
             ofxDatGuiDropdown* d = pageOf(h).getPanel()->getDropdown("triggerMode");
             // Opens the trigger mode dropdown, then takes its second option.
             clickItem(h, d);
             clickItem(h, d->getChildAt(1));
         }},
        {"the concatenate period slider dragged", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "Trigger");
             // The period slider lies in the "Trigger" folder.
             dragSlider(h, pageOf(h).getPanel()->getSlider("period"), 0.1f, 0.6f);
         }},
        {"\"Farthest first\" ticked", "concatenate", corpusData,
         [](AppHarness& h) {
             openFolder(h, "Trigger");
             // The "farthestFirst" toggle lies in the "Trigger" folder.
             clickItem(h, pageOf(h).getPanel()->getToggle("farthestFirst"));
         }},
        {"a MIDI mapping learned on the concatenate page", "concatenate", corpusData,
         [](AppHarness& h) {
             // These are the same learning steps as on the Interpolate page, so the concatenate
             // page is checked to map slider "x" the same way.
             openFolder(h, "Control");
             PagePanel& panel = *pageOf(h).getPanel();
             clickItem(h, panel.getToggle("controlLearn"));
             const ofRectangle track = panel.getSlider("x")->getTrackBounds();
             h.click(int(track.x + 0.25f * track.width), int(track.getCenter().y));
             h.frame();
             h.app->graph.modules()[0]->midiInput("port", 1, 7, 0.5f);
             h.frame();
         }},
    };
    return edits;
}

// A corpus of n units spread over the square.
ofJson largeCorpusData(int n) {
    // Keeps the header of corpusData and replaces the units.
    ofJson data = corpusData();
    data["points"] = ofJson::array();
    // All units come from one file. Each row holds 100 units with x = (i % 100)/100, and i / 100
    // is integer division. With n = 5000 there are 50 rows, and y runs from 0 to 49/50 = 0.98.
    for (int i = 0; i < n; ++i)
        data["points"].push_back({{"name", "/sounds/long.wav"},
                                  {"position", 100.0 * i},
                                  {"single-file-position", 100.0 * i},
                                  {"x", double(i % 100) / 100.0},
                                  {"y", double(i / 100) / (n / 100.0)},
                                  {"loudness", -0.001 * i},
                                  {"spectral_centroid", 440.0 + i}});
    return data;
}

// The set of one module of the kind holding data, loaded, and its page
// opened by two presses on its box.
void openPageWith(AppHarness& h, const TempFolder& dir, const char* kind, const ofJson& data) {
    // The module's data is put into a saved set and opened, so the page gets it the way it would
    // from a set on disk.
    h.app->addModule(kind, 0.4f, 0.4f);
    ofJson doc = h.app->setDocument();
    doc["Modules"][0]["data"] = data;
    ofSavePrettyJson(dir / "page.vrk", doc);
    // Reopening the set builds module 0 anew, so boxCentre(0) and pageOf refer to the loaded
    // module.
    ASSERT_TRUE(h.app->openSet((dir / "page.vrk").string()));
    h.frame();
    glm::vec2 c = h.boxCentre(0);
    h.click(int(c.x), int(c.y));
    h.advance(100);
    h.click(int(c.x), int(c.y));
    h.frame();
    // The advance and frame after opening keep a later press from being read as a third click.
    ASSERT_EQ(h.app->viewMode, ViewMode::page);
    h.advance(1000);
    h.frame();
}

}  // namespace

// Uses 5000 units, so saving the page's data on every gesture would be costly.
TEST(PageUndo, AGestureThatChangesNothingOnALargeCorpusSavesNoPageData) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    openPageWith(h, dir, "concatenate", largeCorpusData(5000));
    openFolder(h, "Control");
    // The first gesture on the page takes its data once, as the state that
    // later steps start from.
    const glm::vec2 inside = at(h, {0.5f, 0.5f});
    // The first gesture takes the data once, so the counts read next already include it.
    h.click(int(inside.x), int(inside.y));
    h.frame();

    const std::string document = h.app->setDocument().dump();
    const std::size_t steps = h.app->undoHistory().undoCount();
    const std::size_t snapshots = h.app->pageSnapshotCount();
    const std::vector<std::pair<const char*, std::function<void()>>> idle = {
        {"a click in the square",
         [&] {
             h.click(int(inside.x), int(inside.y));
             h.frame();
         }},
        {"the cursor's slider dragged",
         [&] { dragSlider(h, pageOf(h).getPanel()->getSlider("x"), 0.2f, 0.7f); }},
        {"the wheel turned",
         [&] {
             h.loop().notifyMouseScrolled(int(inside.x), int(inside.y), 0, -1);
             h.frame();
         }},
    };
    // Each idle gesture must leave both the snapshot count and the undo count unchanged.
    for (const auto& [what, gesture] : idle) {
        SCOPED_TRACE(what);
        gesture();
        EXPECT_EQ(h.app->pageSnapshotCount(), snapshots) << "the page's data was saved";
        EXPECT_EQ(h.app->undoHistory().undoCount(), steps);
    }
    // The cursor moved, which the page does not save.
    EXPECT_EQ(h.app->setDocument().dump(), document);

    // A value from OSC changes the data: the next gesture starts from it,
    // and a slider dragged then is one step that undoes to it.
    h.app->graph.modules()[0]->controlInput("radius", 0.9f);
    h.frame();
    const std::string withValue = h.app->setDocument().dump();
    ASSERT_NE(withValue, document);
    // This click adds no step but starts from the new data. The undo below therefore goes back to
    // withValue and not to the document taken earlier.
    h.click(int(inside.x), int(inside.y));
    h.frame();
    EXPECT_EQ(h.app->undoHistory().undoCount(), steps);
    openFolder(h, "settings");
    // The units slider is dragged after the OSC value, so its one step undoes to withValue.
    dragSlider(h, pageOf(h).getPanel()->getSlider("units"), 0.1f, 0.6f);
    EXPECT_EQ(h.app->undoHistory().undoCount(), steps + 1);
    undoKey(h);
    EXPECT_EQ(h.app->setDocument().dump(), withValue);
}

TEST(PageUndo, PlayingAndMovingOnAPageOfLongGesturesSavesNoPageData) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    // Two gestures of 20,000 samples each.
    ofJson gestures = ofJson::array();
    for (int g = 0; g < 2; ++g) {
        ofJson samples = ofJson::array();
        // Each gesture has 20000 samples tracing an arc of radius 0.4 around the centre. The g
        // offset shifts y slightly between the two.
        for (int i = 0; i < 20000; ++i)
            samples.push_back({{"time", 20.0 * i},
                               {"dtime", i == 0 ? 0.0 : 20.0},
                               {"x", 0.5 + 0.4 * std::sin(0.001 * i)},
                               {"y", 0.5 + 0.4 * std::cos(0.001 * (i + g))}});
        gestures.push_back({{"name", "0" + std::to_string(g)}, {"data", samples}});
    }
    openPageWith(h, dir, "gesture", {{"gestures", gestures}});
    openFolder(h, "Transport");
    const glm::vec2 inside = at(h, {0.5f, 0.5f});
    // As with the corpus, the first click takes the page's data before the counts are read.
    h.click(int(inside.x), int(inside.y));
    h.frame();

    const std::string document = h.app->setDocument().dump();
    const std::size_t steps = h.app->undoHistory().undoCount();
    const std::size_t snapshots = h.app->pageSnapshotCount();
    const std::vector<std::pair<const char*, std::function<void()>>> idle = {
        {"a drag in the square",
         [&] {
             dragFromTo(h, {0.3f, 0.3f}, {0.7f, 0.6f});
         }},
        {"\"Play\"", [&] { clickItem(h, pageOf(h).getPanel()->getButton("Play")); }},
        {"\"Next\"", [&] { clickItem(h, pageOf(h).getPanel()->getButton("Next")); }},
        {"\"Stop\"", [&] { clickItem(h, pageOf(h).getPanel()->getButton("Stop")); }},
    };
    // Moving, playing and stepping through gestures must save no data and add no step.
    for (const auto& [what, gesture] : idle) {
        SCOPED_TRACE(what);
        gesture();
        EXPECT_EQ(h.app->pageSnapshotCount(), snapshots) << "the page's data was saved";
        EXPECT_EQ(h.app->undoHistory().undoCount(), steps);
    }
    EXPECT_EQ(h.app->setDocument().dump(), document);
    // A gesture deleted is a step, undone back to both.
    clickItem(h, pageOf(h).getPanel()->getButton("Delete"));
    EXPECT_EQ(h.app->undoHistory().undoCount(), steps + 1);
    undoKey(h);
    EXPECT_EQ(h.app->setDocument().dump(), document);
}

TEST(PageUndo, EachPageEditIsOneStepUndoneAndRedoneWhole) {
    // Each edit gets a fresh harness and a temporary folder, so no state carries over between
    // edits.
    for (const PageEdit& e : pageEdits()) {
        SCOPED_TRACE(e.what);
        AppHarness h;
        REQUIRE_APP(h);
        TempFolder dir;
        h.app->addModule(e.kind, 0.4f, 0.4f);
        // Edits without data use the module as added and skip the save-and-reopen.
        if (e.data) {
            ofJson doc = h.app->setDocument();
            doc["Modules"][0]["data"] = e.data();
            ofSavePrettyJson(dir / "page.vrk", doc);
            ASSERT_TRUE(h.app->openSet((dir / "page.vrk").string()));
        }
        // Open the page as a user does: two presses on its box.
        h.frame();
        glm::vec2 c = h.boxCentre(0);
        h.click(int(c.x), int(c.y));
        h.advance(100);
        h.click(int(c.x), int(c.y));
        h.frame();
        ASSERT_EQ(h.app->viewMode, ViewMode::page);
        h.advance(1000);
        h.frame();
        // "prepare" runs after the page is open and before "before" is taken.
        if (e.prepare) e.prepare(h);

        const std::string before = h.app->setDocument().dump();
        const std::size_t steps = h.app->undoHistory().undoCount();
        e.edit(h);
        h.frame();
        const std::string after = h.app->setDocument().dump();
        // A failed ASSERT here ends the whole test, so later edits do not run.
        ASSERT_NE(after, before) << "the edit changed nothing";
        EXPECT_EQ(h.app->undoHistory().undoCount(), steps + 1) << "one step";

        // Undo and redo alternate twice, once with Shift+Z and once with Y, and each lands exactly
        // on "before" or "after".
        undoKey(h);
        EXPECT_EQ(h.app->setDocument().dump(), before);
        redoKey(h, RedoKey::shiftZ);
        EXPECT_EQ(h.app->setDocument().dump(), after);
        undoKey(h);
        EXPECT_EQ(h.app->setDocument().dump(), before);
        redoKey(h, RedoKey::y);
        EXPECT_EQ(h.app->setDocument().dump(), after);
        EXPECT_EQ(h.app->viewMode, ViewMode::page) << "the page stays open";
    }
}
