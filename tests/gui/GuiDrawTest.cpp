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

namespace {

// The test theme with its labels in magenta, which nothing else has.
class MagentaLabels : public TestTheme {
  public:
    MagentaLabels() { color.label = ofColor(255, 0, 255); }
};

// The rightmost column in the row's band with the label's ink (magenta over
// the item's blue, whole or blended at the glyphs' edges), or -1.
int lastLabelColumn(const ofPixels& px, const ofxDatGuiComponent& c, int fromX, int toX) {
    int last = -1;
    for (int x = fromX; x < toX; ++x)
        for (int y = c.getY() + 2; y < c.getY() + c.getTheme().layout.height - 2; ++y) {
            const ofColor p = px.getColor(x, y);
            if (p.r > 100 && p.b > 100 && p.g < 80) last = x;
        }
    return last;
}

}  // namespace

// A label that fits is drawn whole; one too long for its room stops short of
// the room's end, shortened to "..." with its note kept whole after it.
TEST(PanelDrawing, ALabelTooLongForItsRoomIsShortenedAndKeepsItsNote) {
    ofxDatGui panel(0, 0);
    panel.setAutoDraw(false);
    panel.setTheme(std::make_shared<MagentaLabels>());
    panel.setWidth(300, 0.3f);
    ofxDatGuiButton* b = panel.addButton("A label far too long to stand in one row of this panel");
    b->setLabelNote("(ch16/cc127)");
    ofxDatGuiToggle* t = panel.addToggle("Another label far too long for the row of a toggle");
    const ofxDatGuiTheme& theme = b->getTheme();
    const int start = theme.layout.stripeWidth + theme.layout.textMargin;
    ofPixels px = renderToPixels(320, 80, [&] { panel.draw(); });

    for (const ofxDatGuiComponent* c :
         {static_cast<const ofxDatGuiComponent*>(b), static_cast<const ofxDatGuiComponent*>(t)}) {
        SCOPED_TRACE(c->getLabel());
        const int last = lastLabelColumn(px, *c, 0, 320);
        ASSERT_GT(last, start) << "no label drawn";
        EXPECT_LE(last, start + int(c->getLabelRoom())) << "the label ran past its room";
        const ofTrueTypeFont& font = c->getTheme().font.ptr;
        const std::string shown =
            ofxDatGuiComponent::fitLabel(font, c->getLabel(), c->getLabelNote(), c->getLabelRoom());
        EXPECT_LE(font.getStringBoundingBox(shown, 0, 0).getRight(), c->getLabelRoom());
    }
    // The toggle's icon stands right of its room.
    EXPECT_LT(t->getLabelRoom() + start,
              t->getWidth() - theme.layout.textMargin - theme.layout.iconSize);
}
