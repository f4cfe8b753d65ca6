// The Draw map's images kept composited in a layer of their own: the page
// view and the grid tile show what clearing and drawing every image every
// frame shows, through edits, moves and views.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "PageTestHelpers.h"
#include "RGBPage.h"
#include "RGBTestSupport.h"

namespace {

class LayeredRGBPage : public RGBPage {
  public:
    using RGBPage::map;
};

ofPixels mapPixels(const LayeredRGBPage& page) {
    ofPixels px;
    page.map.fbo.readToPixels(px);
    return px;
}

ofImage stripes(int w, int h, int period) {
    return greyImage(w, h, [period](int x, int y) { return ((x + y) / period) % 2 ? 30 : 220; });
}

}  // namespace

TEST(RGBLayer, TheLayeredMapShowsWhatAWholeRedrawShowsThroughEditsMovesAndViews) {
    auto layered = std::make_unique<LayeredRGBPage>();
    auto whole = std::make_unique<LayeredRGBPage>();
    for (LayeredRGBPage* page : {layered.get(), whole.get()}) {
        page->setup("draw/1", 200, 200, 100, ofTrueTypeFont(), 50);
        page->setSendsValues(true);
        // Six overlapping images, each with one parameter of its own.
        for (int i = 0; i < 6; ++i) {
            const int k =
                page->map.addImagePoint({0.1f + 0.12f * float(i), 0.15f + 0.1f * float(i)},
                                        stripes(30 + 4 * i, 24 + 3 * i, 3 + i), "");
            page->map.points[std::size_t(k)].setParameter("1/" + std::to_string(i), 0.5f);
        }
    }
    whole->map.fullRedraw = true;

    enum View { pageView, gridTile, offScreen };
    struct Step {
        const char* what;
        View view;
        std::function<void(RGBMap&)> act;
    };
    auto nothing = [](RGBMap&) {};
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
            page->setOnScreen(page == whole.get() || step.view != offScreen);
            page->update();
        }
        EXPECT_EQ(layered->valueQueueView(), whole->valueQueueView());
        layered->clearQueues();
        whole->clearQueues();
        if (step.view == offScreen) {
            // The buffer keeps what the last frame on screen showed.
            EXPECT_EQ(firstDifference(mapPixels(*layered), shownBefore), "");
            continue;
        }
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
        shownBefore = mapPixels(*layered);
    }
}
