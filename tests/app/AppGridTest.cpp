// The grid view: every module's tile under a band with its name, as the
// graph view names it. Its own program: the pixels are read from frame
// buffers of the first window the process makes.

#include <gtest/gtest.h>

#include "AppHarness.h"

namespace {

bool nearWhite(const ofColor& c) {
    return c.r > 240 && c.g > 240 && c.b > 240;
}

// Pixels of region a that differ from the same place in region b.
int differingPixels(const ofPixels& frame, const ofRectangle& a, const ofRectangle& b) {
    int n = 0;
    for (int y = 0; y < int(a.height); ++y)
        for (int x = 0; x < int(a.width); ++x)
            if (frame.getColor(int(a.x) + x, int(a.y) + y) !=
                frame.getColor(int(b.x) + x, int(b.y) + y))
                ++n;
    return n;
}

int pixelsWhere(const ofPixels& frame, const ofRectangle& r, bool (*test)(const ofColor&)) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            if (test(frame.getColor(x, y))) ++n;
    return n;
}

}  // namespace

TEST(Grid, TwoModulesOfOneKindAreToldApartByTheNamesAboveTheirTiles) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("interpolate", 0.3f, 0.3f);
    h.app->addModule("interpolate", 0.6f, 0.3f);
    h.app->addModule("draw", 0.6f, 0.6f);
    h.app->viewMode = ViewMode::grid;
    h.frame();
    const ofPixels frame = h.drawnFrame();

    // One row of three tiles of 900 x 600: the tiles 290 wide at gaps of 7,
    // with the names' band above them.
    const int band = h.app->tileNameHeight();
    ASSERT_GT(band, 0);
    const int tile = 290, gap = 7;
    const int top = (600 - tile - band) / 2 + band;
    auto tileAt = [&](int c) {
        return ofRectangle(float(gap * (c + 1) + c * tile), float(top), float(tile), float(tile));
    };
    auto bandAt = [&](int c) {
        ofRectangle r = tileAt(c);
        return ofRectangle(r.x, r.y - float(band), r.width, float(band));
    };

    // Two empty Interpolate maps draw alike: only their names set them apart.
    EXPECT_EQ(differingPixels(frame, tileAt(0), tileAt(1)), 0);
    EXPECT_GT(differingPixels(frame, bandAt(0), bandAt(1)), 0) << "the names are not drawn";
    EXPECT_GT(pixelsWhere(frame, bandAt(0), nearWhite), 0) << "no light text on the band";

    // The Draw tile's size label went to its band: the empty canvas inside
    // the tile's black frame is white throughout.
    ofRectangle canvas = tileAt(2);
    canvas = ofRectangle(canvas.x + 4, canvas.y + 4, canvas.width - 8, canvas.height - 8);
    EXPECT_EQ(pixelsWhere(frame, canvas, [](const ofColor& c) { return !nearWhite(c); }), 0)
        << "something is drawn over the Draw map";
    ofRectangle captionPlace = bandAt(2), namePlace = bandAt(0);
    captionPlace.x += tile / 2;
    namePlace.x += tile / 2;
    captionPlace.width = namePlace.width = float(tile / 2);
    EXPECT_GT(differingPixels(frame, captionPlace, namePlace), 0)
        << "the Draw tile's size is not on its band";
}
