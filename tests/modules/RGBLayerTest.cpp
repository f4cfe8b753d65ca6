// The Draw map's images kept composited in a layer of their own: the page
// view and the grid tile show what clearing and drawing every image every
// frame shows, through edits, moves and views.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "PageTestHelpers.h"
#include "RGBPage.h"
#include "RGBTestSupport.h"
#include "ofGraphics.h"

namespace {

// Brings RGBPage's map member into the public section so the tests can edit the map and read its
// buffer.
class LayeredRGBPage : public RGBPage {
  public:
    using RGBPage::map;
};

// Reads the map's frame buffer back into CPU pixels so the two pages can be compared pixel by
// pixel.
ofPixels mapPixels(const LayeredRGBPage& page) {
    ofPixels px;
    page.map.fbo.readToPixels(px);
    return px;
}

ofImage stripes(int w, int h, int period) {
    // Diagonal bands period pixels wide, alternating grey 220 and 30; with period 3, x+y of 0 to 2
    // gives 220 and 3 to 5 gives 30. These sharp edges make any pixel drawn out of place show as a
    // difference.
    return greyImage(w, h, [period](int x, int y) { return ((x + y) / period) % 2 ? 30 : 220; });
}

}  // namespace

TEST(RGBLayer, TheLayeredMapShowsWhatAWholeRedrawShowsThroughEditsMovesAndViews) {
    auto layered = std::make_unique<LayeredRGBPage>();
    auto whole = std::make_unique<LayeredRGBPage>();
    // Both pages are built identically; they differ only in fullRedraw, set on the reference page
    // below.
    for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
        page->setup("draw/1", 200, 200, 100, ofTrueTypeFont(), 50);
        // Lets the pages send values, so their value queues can be compared after each step.
        page->setSendsValues(true);
        // Six overlapping images, each with one parameter of its own.
        for (int i = 0; i < 6; ++i) {
            // Positions step by 0.12 across and 0.1 down while sizes grow with i, so neighbouring
            // images overlap; each has its own stripe period, so an image drawn in the wrong order
            // shows.
            const int k =
                page->map.addImagePoint({0.1f + 0.12f * float(i), 0.15f + 0.1f * float(i)},
                                        stripes(30 + 4 * i, 24 + 3 * i, 3 + i), "");
            page->map.points[std::size_t(k)].setParameter("1/" + std::to_string(i), 0.5f);
        }
    }
    // The reference page redraws every image every frame; the layered page has to match it.
    whole->map.fullRedraw = true;

    // pageView draws the selected page, gridTile draws its thumbnail unselected, and offScreen
    // marks only the layered page as off screen.
    enum View { pageView, gridTile, offScreen };
    struct Step {
        const char* what;
        View view;
        std::function<void(RGBMap&)> act;
    };
    auto nothing = [](RGBMap&) {};
    // Builds a step that moves control 0 to (x, y).
    auto control = [](float x, float y) { return [x, y](RGBMap& m) { m.setControl({x, y}, 0); }; };
    const std::vector<Step> steps = {
        {"first frame", pageView, nothing},
        {"nothing changed", pageView, nothing},
        {"active, a radius", pageView,
         [](RGBMap& m) {
             m.active = true;
             m.setRadius(0.05f);
         }},
        {"the control moves", pageView, control(0.3f, 0.4f)},
        {"the control moves in the grid", gridTile, control(0.5f, 0.5f)},
        {"an image dragged", pageView,
         [](RGBMap& m) {
             m.setPosition(2, {0.6f, 0.1f});
         }},
        {"an image sized", gridTile, [](RGBMap& m) { m.setPointSize(4, 70, 20); }},
        {"a wider radius", pageView, [](RGBMap& m) { m.setRadius(0.12f); }},
        {"off screen: an image moves, the control too", offScreen,
         [](RGBMap& m) {
             m.setPosition(0, {0.7f, 0.7f});
             m.setControl({0.72f, 0.75f}, 0);
         }},
        {"off screen: nothing", offScreen, nothing},
        {"back on screen", gridTile, nothing},
        {"an image replaced by one of its size", pageView,
         [](RGBMap& m) { m.points[1].setImage(stripes(34, 27, 2), ""); }},
        {"an image added", pageView,
         [](RGBMap& m) {
             m.addImagePoint({0.4f, 0.4f}, stripes(50, 50, 5), "");
         }},
        {"an image over the edge", pageView,
         [](RGBMap& m) {
             m.setPosition(3, {0.95f, -0.1f});
         }},
        {"an image far off the map", pageView,
         [](RGBMap& m) {
             // A coordinate far beyond the map, so the image lies wholly outside it.
             m.setPosition(5, {1e12f, 0.5f});
         }},
        {"an image deleted", gridTile, [](RGBMap& m) { m.points.erase(m.points.begin() + 2); }},
        {"a second control", pageView,
         [](RGBMap& m) {
             m.setControls({{0.2f, 0.2f}, {0.8f, 0.6f}});
         }},
        {"inactive", pageView, [](RGBMap& m) { m.active = false; }},
        {"inactive, the control moves", gridTile, control(0.1f, 0.9f)},
        {"active again", pageView, [](RGBMap& m) { m.active = true; }},
    };
    ofPixels shownBefore;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
            step.act(page->map);
            page->setSelected(step.view == pageView);
            // The reference page always stays on screen, so its buffer is kept up to date while
            // the layered page skips frames.
            page->setOnScreen(page == whole.get() || step.view != offScreen);
            page->update();
        }
        // The values sent must match whichever way the map is drawn; both queues are cleared so
        // each step compares only its own values.
        EXPECT_EQ(layered->valueQueueView(), whole->valueQueueView());
        layered->clearQueues();
        whole->clearQueues();
        if (step.view == offScreen) {
            // The buffer keeps what the last frame on screen showed.
            EXPECT_EQ(firstDifference(mapPixels(*layered), shownBefore), "");
            continue;
        }
        // firstDifference yields "" when the pixels match; the buffers are compared first, then
        // the drawn page or tile.
        EXPECT_EQ(firstDifference(mapPixels(*layered), mapPixels(*whole)), "");
        auto show = [&](LayeredRGBPage& p) {
            return renderToPixels(320, 240, [&] {
                if (step.view == pageView)
                    p.draw();
                else
                    p.drawThumbnail(10, 10, 90, 90, 6);
            });
        };
        EXPECT_EQ(firstDifference(show(*layered), show(*whole)), "");
        // Saved only on on-screen steps, because off-screen steps continue before reaching here.
        shownBefore = mapPixels(*layered);
    }
}

// The layer is drawn again only where images changed, and there only what no
// later image covers; the map's buffer is copied again only there and where
// the cross-hair was and is. A long script of overlapping images on a map of
// no power-of-two size: images moved above and below others, over the edges
// and off the map, sized down to nothing, replaced, added, deleted and all
// moved at once, the controls moving, and frames drawn with a wide line or
// with rectangles by their centre.
TEST(RGBLayer, TheLayeredMapShowsWhatAWholeRedrawShowsThroughAScriptOfOverlappingImages) {
    auto layered = std::make_unique<LayeredRGBPage>();
    auto whole = std::make_unique<LayeredRGBPage>();
    for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
        // A 300 by 260 map, neither side a power of two.
        page->setup("draw/1", 300, 260, 100, ofTrueTypeFont(), 50);
        // The same seed on each page gives both pages identical images and positions.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-0.1f, 0.8f);
        for (int i = 0; i < 20; ++i)
            page->map.addImagePoint({place(random), place(random)},
                                    stripes(40 + 7 * (i % 9), 30 + 11 * (i % 7), 2 + i % 5), "");
        page->map.active = true;
        page->map.setRadius(0.06f);
        page->map.setControls({{0.4f, 0.5f}});
    }
    whole->map.fullRedraw = true;

    enum Style { plain, wideLine, centredRectangles };
    struct Frame {
        std::string what;
        std::function<void(RGBMap&)> act;
        Style style = plain;
        bool onScreen = true;
    };
    // Both pages take the same frames; the script's choices are drawn once.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Frame> frames;
    for (int f = 0; f < 90; ++f) {
        const int kind = f % 10;
        // a and b lie in [-0.2, 1.1), so positions can leave the map on either side.
        const float a = unit(random) * 1.3f - 0.2f, b = unit(random) * 1.3f - 0.2f;
        const int pick = int(unit(random) * 1000.0f);
        // The image is picked when the step runs, modulo the count of points at that moment, since
        // adds and deletes change it; pick 537 with 20 points picks image 17.
        auto image = [pick](const RGBMap& m) { return std::size_t(pick) % m.points.size(); };
        Frame frame;
        switch (kind) {
            case 0:
            case 1:
                frame = {"an image moved", [=](RGBMap& m) {
                             m.setPosition(int(image(m)), {a, b});
                         }};
                break;
            case 2:
                frame = {"the control moved", [=](RGBMap& m) { m.setControl({a, b}, 0); }};
                break;
            case 3:
                frame = {"the top image moved by a pixel", [](RGBMap& m) {
                             glm::vec2 p = m.points.back().getPosition();
                             // A step of 1/300 of the width, one pixel on this 300-pixel-wide map.
                             m.setPosition(int(m.points.size()) - 1, p + glm::vec2(1.0f / 300, 0));
                         }};
                break;
            case 4:
                frame = {"an image sized", [=](RGBMap& m) {
                             const int sides[] = {0, 3, 9, 60, 170};
                             // Sides include 0, so images can be sized down to nothing; pick 537
                             // gives 537 % 5 = 2 and 107 % 5 = 2, so 9 by 9.
                             m.setPointSize(int(image(m)), sides[pick % 5], sides[(pick / 5) % 5]);
                         }};
                break;
            case 5:
                frame = {"the bottom image moved and the control too", [=](RGBMap& m) {
                             m.setPosition(0, {b, a});
                             m.setControl({b, a}, 0);
                         }};
                break;
            case 6: {
                // Cycles by tens: frame 6 replaces an image, 16 adds one, 26 deletes one, 36 moves
                // all of them, 46 sends one far off, 56 sets two controls, then 66 starts again
                // with a replacement.
                const int what = (f / 10) % 6;
                if (what == 0)
                    frame = {"an image replaced", [=](RGBMap& m) {
                                 m.points[image(m)].setImage(stripes(50, 44, 3), "");
                             }};
                else if (what == 1)
                    frame = {"an image added", [=](RGBMap& m) {
                                 m.addImagePoint({a, b}, stripes(64, 38, 4), "");
                             }};
                else if (what == 2)
                    frame = {"an image deleted", [=](RGBMap& m) {
                                 m.points.erase(m.points.begin() + std::ptrdiff_t(image(m)));
                             }};
                else if (what == 3)
                    frame = {"every image moved", [=](RGBMap& m) {
                                 for (std::size_t i = 0; i < m.points.size(); ++i)
                                     m.setPosition(int(i), m.points[i].getPosition() * 0.9f +
                                                               glm::vec2(a, b) * 0.1f);
                             }};
                else if (what == 4)
                    frame = {"an image far off the map", [=](RGBMap& m) {
                                 m.setPosition(int(image(m)), {1e12f, b});
                             }};
                else
                    frame = {"two controls, a wider radius", [=](RGBMap& m) {
                                 m.setControls({{a, b}, {b, a}});
                                 m.setRadius(0.15f);
                             }};
                break;
            }
            case 7:
                frame = {"a wide line",
                         [=](RGBMap& m) {
                             m.setPosition(int(image(m)), {b, a});
                         },
                         wideLine};
                break;
            case 8:
                frame = {"rectangles by their centre",
                         [=](RGBMap& m) {
                             m.setPosition(int(image(m)), {a, a});
                         },
                         centredRectangles};
                break;
            default:
                frame = {"off screen: an image moved and the control too",
                         [=](RGBMap& m) {
                             m.setPosition(int(image(m)), {a, b});
                             m.setControl({b, b}, 0);
                         },
                         plain, false};
        }
        // Overrides the frame chosen above: frame 40 would have moved an image and 45 the bottom
        // image and the control.
        if (f == 40) frame = {"inactive", [](RGBMap& m) { m.active = false; }};
        if (f == 45) frame = {"active again", [](RGBMap& m) { m.active = true; }};
        // A run of frames in a wide line: the layer keeps it between them.
        if (f >= 60 && f < 70 && frame.style == plain) frame.style = wideLine;
        frames.push_back(frame);
    }
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        SCOPED_TRACE("frame " + std::to_string(f) + ": " + frame.what);
        // Every third frame is checked as a grid tile and the rest as the page view.
        const bool pageView = f % 3 != 0;
        for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
            frame.act(page->map);
            page->setSelected(pageView);
            page->setOnScreen(page == whole.get() || frame.onScreen);
            // The line width and rect mode are pushed and popped around each update, so they reach
            // only what that update draws and never the next page.
            ofPushStyle();
            if (frame.style == wideLine) ofSetLineWidth(3);
            if (frame.style == centredRectangles) ofSetRectMode(OF_RECTMODE_CENTER);
            page->update();
            ofPopStyle();
        }
        // The layered page drew nothing this frame, so there is nothing to compare.
        if (!frame.onScreen) continue;
        // ASSERT stops at the first frame that differs, so one divergence does not make every
        // later frame fail as well.
        ASSERT_EQ(firstDifference(mapPixels(*layered), mapPixels(*whole)), "");
        auto show = [&](LayeredRGBPage& p) {
            return renderToPixels(320, 240, [&] {
                if (pageView)
                    p.draw();
                else
                    p.drawThumbnail(10, 10, 90, 90, 6);
            });
        };
        ASSERT_EQ(firstDifference(show(*layered), show(*whole)), "");
    }
}

// Hundreds of images piled on a small map: the pieces each image shows
// splinter, or among more than the layer hides between (300) every image is
// drawn within the box whole; each way the layer shows what a whole redraw
// shows.
TEST(RGBLayer, APileOfImagesShowsWhatAWholeRedrawShows) {
    // 60 and 250 images stay at or below the 300 the comment names, and 300 reaches it, so both
    // ways of drawing are compared.
    for (int count : {60, 250, 300}) {
        SCOPED_TRACE(std::to_string(count) + " images");
        auto layered = std::make_unique<LayeredRGBPage>();
        auto whole = std::make_unique<LayeredRGBPage>();
        for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
            // A 90 by 70 map, so even small images pile up deeply.
            page->setup("draw/1", 90, 70, 100, ofTrueTypeFont(), 50);
            // Each page reseeds, so both get the same pile.
            std::mt19937 random(5);
            std::uniform_real_distribution<float> place(0.0f, 0.8f);
            for (int i = 0; i < count; ++i)
                page->map.addImagePoint({place(random), place(random)},
                                        stripes(12 + i % 17, 9 + i % 13, 2 + i % 3), "");
            // Both pages stay on screen, so every frame updates both buffers.
            page->setOnScreen(true);
        }
        whole->map.fullRedraw = true;
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
                // Images low, in the middle and on top of the pile move.
                for (int k : {1, count / 2, count - 1 - f})
                    page->map.setPosition(k, {0.1f * float(f), 0.7f - 0.1f * float(f)});
                page->update();
            }
            // Only the buffers are compared here, after both pages have updated for the frame.
            ASSERT_EQ(firstDifference(mapPixels(*layered), mapPixels(*whole)), "");
        }
    }
}
