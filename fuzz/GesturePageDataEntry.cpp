#include <cmath>
#include <memory>
#include <span>

#include "FuzzEntries.h"
#include "GesturePage.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofTime.h"

namespace {

bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The page's clock, held by the entry: each input plays the same way.
struct HeldClock {
    HeldClock() { ofSetElapsedTimeMillis(1000); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
    void advance(std::uint64_t ms) { ofSetElapsedTimeMillis(ofGetElapsedTimeMillis() + ms); }
};

// "/gestures/<i>/data", as a set file reads a Gesture page's samples.
bool samplesOfEachGesture(std::span<const ofJsonPlace> path) {
    return path.size() == 3 && path[0].key && *path[0].key == "gestures" && !path[1].key &&
           path[2].key && *path[2].key == "data";
}

}  // namespace

void fuzzGesturePageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    GesturePageData out;
    const bool taken = readGesturePageData(json, out);
    // The bytes read with each gesture's samples in a table: taken exactly
    // when the document is, to the same gestures.
    {
        ofJsonTables tables;
        const char* text = reinterpret_cast<const char*>(data);
        ofJsonReadResult read =
            ofParseJsonWithTables(text, text + size, {}, samplesOfEachGesture, tables);
        if (!read.ok()) __builtin_trap();
        GesturePageData tabled;
        if (readGesturePageData(read.document, tabled, &tables) != taken) __builtin_trap();
        if (taken) {
            if (tabled.gestures.size() != out.gestures.size()) __builtin_trap();
            for (std::size_t i = 0; i < out.gestures.size(); ++i)
                if (tabled.gestures[i].name != out.gestures[i].name ||
                    tabled.gestures[i].gesture.saveJson() != out.gestures[i].gesture.saveJson())
                    __builtin_trap();
        }
    }
    // Data that is taken is whole: every sample has a finite place, time and
    // time step, and what is written again reads back to the same.
    if (taken) {
        for (const GesturePageData::Entry& entry : out.gestures) {
            const Gesture& gesture = entry.gesture;
            if (int(gesture.polyline().size()) != gesture.size()) __builtin_trap();
            for (int i = 0; i < gesture.size(); ++i) {
                if (!finite(gesture.position(i)) || !std::isfinite(gesture.time(i)) ||
                    !std::isfinite(gesture.step(i)) || gesture.getPoint(i).parameters.size() != 2)
                    __builtin_trap();
            }
            const ofJson written = gesture.saveJson();
            Gesture again;
            if (!Gesture::readJson(written, again) || again.saveJson() != written) __builtin_trap();
        }
    }

    // The same bytes through a page (without a window, so without drawing):
    // refused data leaves it empty; taken data holds each name once, saves
    // to data the reader takes again, and plays and scrubs to finite places.
    HeldClock clock;
    auto page = std::make_unique<GesturePage>();
    page->setup("gesture/1", 1024, 1024, 300, ofTrueTypeFont(), GesturePage::kindQueueBound);
    const bool loaded = page->loadJson(json);
    if (loaded != taken) __builtin_trap();
    if (!loaded) {
        if (!page->getGestures().empty() || page->getCurrentIndex() != -1) __builtin_trap();
        return;
    }
    if (page->getGestureNames().size() != out.gestures.size() ||
        page->getGestures().size() != out.gestures.size() ||
        page->getGestureList()->getNumItems() != int(out.gestures.size()))
        __builtin_trap();
    GesturePageData saved;
    if (!readGesturePageData(page->saveJson(), saved) ||
        saved.gestures.size() != out.gestures.size() || saved.transport != out.transport)
        __builtin_trap();
    // Loaded places are any finite numbers: playback may go to any of them,
    // scrubbing anywhere along the line, but never to a place that is not
    // a number.
    auto placeIsANumber = [&] {
        if (!finite(page->getPosition())) __builtin_trap();
    };
    // Each gesture in turn: scrubbed along, then played for a few frames of
    // different lengths (a stall among them) so that many samples fall due
    // at once.
    const std::uint64_t frames[] = {16, 17, 500, 33, 16};
    for (std::size_t g = 0; g < out.gestures.size() && g < 8; ++g) {
        page->selectGesture(int(g));
        for (float f : {0.0f, 0.37f, 1.0f}) {
            page->scrub(f);
            placeIsANumber();
        }
        page->play();
        for (std::uint64_t ms : frames) {
            page->update();
            placeIsANumber();
            // A run passes a sample at most twice (ping-pong).
            const int played = int(page->getPlayedLine().size());
            if (played >
                runLength(page->getPlaybackGesture().size(), page->getTransport().direction))
                __builtin_trap();
            page->clearQueues();
            clock.advance(ms);
        }
        page->stop();
    }
}
