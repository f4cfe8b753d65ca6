// The frame-time readout on Ctrl+F, read back from the frames the
// application draws. Its own program: the pixels are read from the first
// window the process makes.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "ofFbo.h"
#include "ofKeys.h"

namespace {

void ctrlKey(AppHarness& h, int key) {
    h.loop().notifyKeyPressed(OF_KEY_CONTROL);
    h.key(key);
    h.loop().notifyKeyReleased(OF_KEY_CONTROL);
}

}  // namespace

TEST(FrameLog, ControlFTogglesTheReadoutInTheTopRightCornerAndDrawsNothingElse) {
    AppHarness h;
    REQUIRE_APP(h);
    h.frame(2);
    const ofPixels hidden = h.drawnFrame();
    h.key('f');
    EXPECT_FALSE(h.app->frameLog.readoutShown()) << "f alone is not the key";
    ctrlKey(h, 'f');
    EXPECT_TRUE(h.app->frameLog.readoutShown());
    h.frame();
    const ofPixels shown = h.drawnFrame();
    ctrlKey(h, 6);  // Ctrl+F as some keyboards report it
    EXPECT_FALSE(h.app->frameLog.readoutShown());
    h.frame();
    const ofPixels hiddenAgain = h.drawnFrame();

    int changedInCorner = 0, changedElsewhere = 0, changedAfter = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x) {
            const bool corner = x >= 450 && y < 40;
            if (shown.getColor(x, y) != hidden.getColor(x, y))
                ++(corner ? changedInCorner : changedElsewhere);
            if (hiddenAgain.getColor(x, y) != hidden.getColor(x, y)) ++changedAfter;
        }
    EXPECT_GT(changedInCorner, 2000) << "a dark box with text";
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(changedAfter, 0) << "hidden again, the frame is as before";
}
