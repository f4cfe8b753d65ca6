/*
 * Starts the application through AppHarness and checks what setup leaves: the window, panel and
 * font sized by the content scale, the untitled title, no module selected and the tile icon
 * loaded. The intro checks follow its frame index as frames are drawn, what ends the intro, and
 * that its images are freed when it ends. A data folder with nothing in it must only be logged,
 * leaving an empty intro that the first frame ends.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "TempFolder.h"

struct ScaleCase {
    float scale;
    int width, height, panelWidth, fontSize;
};

TEST(AppSetup, ScalesThePanelFontAndWindowByTheContentScale) {
    // Panel and font scale with the factor, so 1.25 turns 300 and 8 into 375 and 10. The window
    // grows from its 900 by 600 at scale 1 but is not shrunk: at 0.75 it stays 900 by 600.
    const ScaleCase cases[] = {{1.0f, 900, 600, 300, 8},
                               {1.25f, 1125, 750, 375, 10},
                               {2.0f, 1800, 1200, 600, 16},
                               {0.75f, 900, 600, 225, 6}};
    for (const auto& c : cases) {
        AppHarness h(c.scale);
        REQUIRE_APP(h);
        EXPECT_EQ(ofGetWidth(), c.width) << c.scale;
        EXPECT_EQ(ofGetHeight(), c.height) << c.scale;
        EXPECT_EQ(h.app->panelWidth, c.panelWidth) << c.scale;
        EXPECT_EQ(h.app->font.getSize(), c.fontSize) << c.scale;
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");
        EXPECT_EQ(h.app->selectedModule, -1);
        EXPECT_EQ(h.app->tileIcon.getWidth(), 30);
    }
}

TEST(AppIntro, SixtyImagesPlayForOneHundredAndOneDrawnFrames) {
    // The index is static, so it is reset before each harness is made.
    ofApp::introFrameIndex = 0;
    AppHarness h(1.0f, false);
    REQUIRE_APP(h);
    ASSERT_EQ(h.app->introFrames.size(), 60u) << "the data folder's animated_logo";
    EXPECT_TRUE(h.app->introPlaying);
    h.frame(2);  // image 0 in drawn frames 1 and 2
    // Each drawn frame adds 0.6, which spreads 60 images over 100 frames; two frames give 1.2.
    EXPECT_FLOAT_EQ(ofApp::introFrameIndex, 1.2f);
    h.frame(99);
    EXPECT_TRUE(h.app->introPlaying) << "still playing after 101 drawn frames";
    EXPECT_LT(ofApp::introFrameIndex, 60.0f + 0.6f);
    h.frame();
    EXPECT_FALSE(h.app->introPlaying) << "the 102nd draw ends it";
    EXPECT_TRUE(h.app->introFrames.empty());
}

TEST(AppIntro, AKeyOrButtonReleaseEndsItAndAPressDoesNot) {
    for (int way = 0; way < 2; ++way) {
        ofApp::introFrameIndex = 0;
        AppHarness h(1.0f, false);
        REQUIRE_APP(h);
        h.frame(3);
        h.loop().notifyKeyPressed('a');
        h.press(10, 10);
        EXPECT_TRUE(h.app->introPlaying);
        if (way == 0)
            h.loop().notifyKeyReleased('a');
        else
            h.release(10, 10);
        EXPECT_FALSE(h.app->introPlaying);
        EXPECT_TRUE(h.app->introFrames.empty());
        // Three frames at 0.6 give 1.8; the check is near rather than equal because the sum is of
        // floats.
        EXPECT_NEAR(ofApp::introFrameIndex, 1.8f, 1e-5) << "the index keeps its value";
    }
}

TEST(AppSetup, MissingDataFilesAreOnlyLoggedAndTheFirstFrameEndsAnEmptyIntro) {
    TempFolder empty;
    auto saved = ofGetDataPathRoot();
    // The old root is restored only after the inner scope, once the harness is gone.
    ofSetDataPathRoot(empty.path());
    {
        LogCapture log;
        AppHarness h(1.0f, false);
        REQUIRE_APP(h);
        EXPECT_FALSE(log.lines().empty());
        EXPECT_FALSE(h.app->font.isLoaded());
        EXPECT_FALSE(h.app->tileIcon.isAllocated());
        EXPECT_TRUE(h.app->introFrames.empty());
        h.frame();
        EXPECT_FALSE(h.app->introPlaying);
        // Modules can still be made and drawn without a font.
        EXPECT_EQ(h.app->addModule("interpolate", 0.5f, 0.5f), 0);
        h.frame(2);
    }
    ofSetDataPathRoot(saved);
}
