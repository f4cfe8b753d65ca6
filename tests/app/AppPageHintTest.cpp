// What an empty page says on its square and what a page says while
// "active" holds its map, in the pixels the application draws. Its own program: the pixels are read
// from frame buffers of the first window the process makes.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ofxDatGuiToggle.h"

namespace {

// The note box's fill: the panels' light grey.
bool noteGrey(const ofColor& c) {
    return c.r == 0xD8 && c.g == 0xD8 && c.b == 0xDB;
}

int notePixels(const ofPixels& frame, const ofRectangle& r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            if (noteGrey(frame.getColor(x, y))) ++n;
    return n;
}

ofRectangle squareOf(AppHarness& h, int module) {
    ModuleInterface& m = *h.app->graph.modules().at(std::size_t(module));
    glm::vec2 at = m.getPagePosition();
    float side = float(m.getPageHeight());
    return {at.x, at.y, side, side};
}

// The square's middle band, where the hint of an empty page goes, and its
// top band, where the note of an active one goes.
ofRectangle middleBand(const ofRectangle& s) {
    return {s.x, s.y + s.height / 2 - 20, s.width, 40};
}
ofRectangle topBand(const ofRectangle& s) {
    return {s.x, s.y, s.width, 60};
}

// The control of an empty Trigger map starts at the square's top-left
// corner; its lines, drawn there, left lighter bands along the square's top
// and left edges where the window's white showed through them.
bool topEdgeIsPlain(const ofPixels& frame, const ofRectangle& square) {
    const ofColor plain =
        frame.getColor(int(square.x + square.width / 2), int(square.y + square.height - 40));
    for (int y = int(square.y) + 2; y < int(square.y) + 8; ++y)
        for (int x = int(square.x) + 40; x < int(square.x + square.width) - 40; x += 7)
            if (frame.getColor(x, y) != plain) return false;
    return true;
}

void showPage(AppHarness& h, int module) {
    h.app->viewMode = ViewMode::graph;
    h.frame();
    glm::vec2 c = h.boxCentre(module);
    h.click(int(c.x), int(c.y));
    h.advance(100);
    h.click(int(c.x), int(c.y));
    h.advance(1000);
    h.frame(2);
    ASSERT_EQ(h.app->viewMode, ViewMode::page);
}

void doubleClickAt(AppHarness& h, glm::vec2 p) {
    h.advance(1000);
    h.click(int(p.x), int(p.y));
    h.advance(100);
    h.click(int(p.x), int(p.y));
    h.advance(1000);
    h.frame(2);
}

}  // namespace

TEST(PageHints, EmptyPagesSayHowToBeginWithoutStrayLinesAndActiveMapsSayEditingIsOff) {
    AppHarness h;
    REQUIRE_APP(h);
    const char* kinds[] = {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"};
    for (int i = 0; i < 6; ++i)
        h.app->addModule(kinds[i], 0.1f + 0.13f * float(i), 0.1f + 0.12f * float(i));

    // Every page of points or gestures, empty, carries its hint; a noise
    // page has nothing to begin with.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kinds[i]);
        showPage(h, i);
        const ofRectangle square = squareOf(h, i);
        const ofPixels frame = h.drawnFrame();
        const int note = notePixels(frame, middleBand(square));
        if (i == 2) EXPECT_TRUE(topEdgeIsPlain(frame, square)) << "the control's lines show";
        if (i == 5)
            EXPECT_EQ(note, 0);
        else
            EXPECT_GT(note, 200) << "no hint on the empty square";
    }

    // The Interpolate page's double-click adds a point, as its hint says,
    // and the hint goes.
    showPage(h, 0);
    const ofRectangle square = squareOf(h, 0);
    doubleClickAt(h, square.getCenter() + glm::vec2(square.width / 4, square.height / 4));
    ASSERT_EQ(h.app->graph.modules()[0]->saveJson()["points"].size(), 1u);
    EXPECT_EQ(notePixels(h.drawnFrame(), middleBand(square)), 0) << "the hint outlived the point";

    // Ticked "active" stops the mouse editing the map: the square says so,
    // and a double-click adds nothing.
    EXPECT_EQ(notePixels(h.drawnFrame(), topBand(square)), 0);
    h.app->graph.modules()[0]->controlInput("active", 1);
    h.frame(2);
    EXPECT_GT(notePixels(h.drawnFrame(), topBand(square)), 200) << "no sign of the active map";
    doubleClickAt(h, square.getCenter() - glm::vec2(square.width / 4, square.height / 4));
    EXPECT_EQ(h.app->graph.modules()[0]->saveJson()["points"].size(), 1u);
}
