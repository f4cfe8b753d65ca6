// What a panel draws, read back from a frame buffer.

#include <gtest/gtest.h>

#include "GlTestWindow.h"
#include "ofxDatGui.h"

namespace {

// Colours that cannot be mistaken for one another.
class TestTheme : public ofxDatGuiTheme {
  public:
    TestTheme() {
        color.guiBackground = ofColor(200, 0, 0);
        color.background = ofColor(0, 0, 200);
        color.inputAreaBackground = ofColor(0, 200, 0);
        color.sliderFill = ofColor(250, 250, 0);
        stripe.visible = false;
        init();
    }
};

}  // namespace

TEST(PanelDrawing, TheSliderFillCoversItsShareOfTheTrackOverThePanelBackground) {
    ofxDatGui panel(0, 0);
    panel.setAutoDraw(false);
    panel.setTheme(std::make_shared<TestTheme>());
    panel.setWidth(300, 0.3f);
    panel.addButton("first");
    ofxDatGuiSlider* s = panel.addSlider("x", 0, 1, 0.25);
    ofPixels px = renderToPixels(320, 120, [&] { panel.draw(); });

    ofRectangle t = s->getTrackBounds();
    const int midY = int(t.y + t.height / 2);
    EXPECT_TRUE(colorNear(px.getColor(int(t.x + t.width * 0.1f), midY), ofColor(250, 250, 0)));
    EXPECT_TRUE(colorNear(px.getColor(int(t.x + t.width * 0.4f), midY), ofColor(0, 200, 0)));
    // The item behind the label, and the panel in the gap between rows.
    EXPECT_TRUE(colorNear(px.getColor(s->getX() + 3, s->getY() + 2), ofColor(0, 0, 200)));
    EXPECT_TRUE(colorNear(px.getColor(150, s->getY() - 1), ofColor(200, 0, 0)));
    // Nothing below the panel.
    EXPECT_TRUE(colorNear(px.getColor(150, panel.getHeight() + 5), ofColor(255)));
}

TEST(PanelDrawing, AHiddenPanelDrawsNothingAndOpacityThinsOnlyTheBackgrounds) {
    ofxDatGui panel(0, 0);
    panel.setAutoDraw(false);
    panel.setTheme(std::make_shared<TestTheme>());
    ofxDatGuiSlider* s = panel.addSlider("x", 0, 1, 1);
    panel.setVisible(false);
    ofPixels hidden = renderToPixels(320, 60, [&] { panel.draw(); });
    EXPECT_TRUE(colorNear(hidden.getColor(s->getX() + 3, s->getY() + 3), ofColor(255)));

    panel.setVisible(true);
    panel.setOpacity(0.5f);
    ofPixels half = renderToPixels(320, 60, [&] { panel.draw(); });
    ofRectangle t = s->getTrackBounds();
    // Half the panel's red over white, then half the item's blue over that
    // (only the colour channels: the frame buffer's alpha blends as well).
    ofColor item = half.getColor(s->getX() + 3, s->getY() + 3);
    EXPECT_TRUE(colorNear(item, ofColor(113, 63, 163, item.a), 4));
    EXPECT_TRUE(colorNear(half.getColor(int(t.x + t.width / 2), int(t.y + t.height / 2)),
                          ofColor(250, 250, 0)));
}
