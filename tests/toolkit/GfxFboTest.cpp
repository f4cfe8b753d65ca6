/*
 * Tests ofFbo through GlTestWindow's renderToPixels, whose canvas starts white as the expected
 * colours show, and colorNear. The cases draw into a frame buffer between begin and end, read it
 * back with the top row first, draw it stretched, nest it inside another target, copy it, refuse a
 * zero-size allocation, and copy one region while a scissor limits drawing.
 */
#include "GlTestWindow.h"
#include "LogCapture.h"

TEST(FrameBuffer, ReadsBackTopRowFirstAndDrawsStretchedUpright) {
    ofFbo small;
    small.allocate(2, 2);
    EXPECT_EQ(small.getWidth(), 2);
    small.begin();
    ofClear(255, 255, 255, 255);
    ofSetColor(255, 0, 0);
    ofDrawRectangle(0, 0, 1, 1);  // top left
    ofSetColor(0, 0, 255);
    ofDrawRectangle(1, 1, 1, 1);  // bottom right
    small.end();
    ofPixels px;
    small.readToPixels(px);
    // Row 0 of the read-back pixels is the top, where the red square was drawn.
    EXPECT_EQ(px.getColor(0, 0), ofColor(255, 0, 0));
    EXPECT_EQ(px.getColor(1, 1), ofColor(0, 0, 255));
    EXPECT_EQ(px.getColor(1, 0), ofColor(255));

    // Scaled twenty times, each source pixel covers a 20 by 20 block. Samples near the corners
    // stay clear of edge blending, and the tolerance of 4 covers filtering.
    ofPixels big = renderToPixels(40, 40, [&] {
        ofSetColor(255);
        small.draw(0, 0, 40, 40);
    });
    EXPECT_TRUE(colorNear(big.getColor(3, 3), ofColor(255, 0, 0), 4));
    EXPECT_TRUE(colorNear(big.getColor(37, 37), ofColor(0, 0, 255), 4));
    EXPECT_TRUE(colorNear(big.getColor(37, 3), ofColor(255), 4));
}

TEST(FrameBuffer, NestsAndRestoresTheOuterTarget) {
    ofFbo inner;
    inner.allocate(10, 10);
    ofPixels outer = renderToPixels(20, 20, [&] {
        ofSetColor(0, 255, 0);
        ofDrawRectangle(0, 0, 5, 5);
        // Drawing into the inner buffer mid-frame must hand the outer target back with its own
        // size and coordinates; (10, 10) was never drawn and stays white.
        inner.begin();
        ofClear(0, 0, 0, 255);
        inner.end();
        ofDrawRectangle(15, 15, 5, 5);  // still into the outer one, in its coordinates
    });
    EXPECT_TRUE(colorNear(outer.getColor(2, 2), ofColor(0, 255, 0)));
    EXPECT_TRUE(colorNear(outer.getColor(17, 17), ofColor(0, 255, 0)));
    EXPECT_TRUE(colorNear(outer.getColor(10, 10), ofColor(255)));
}

TEST(FrameBuffer, ACopyHoldsTheSamePictureInItsOwnBuffer) {
    ofFbo original;
    original.allocate(8, 8);
    original.begin();
    ofClear(10, 20, 30, 255);
    original.end();
    // Clearing the original afterwards must not reach the copy.
    ofFbo copy = original;
    original.begin();
    ofClear(200, 200, 200, 255);
    original.end();
    ofPixels px;
    copy.readToPixels(px);
    EXPECT_EQ(px.getColor(4, 4), ofColor(10, 20, 30));
}

TEST(FrameBuffer, AnEmptyFrameBufferIsLoggedReadsEmptyAndDrawsNothing) {
    LogCapture log;
    ofFbo bad;
    // A zero width is refused and logged. Reading then yields unallocated pixels, and begin, end
    // and draw change nothing, so the canvas stays white.
    bad.allocate(0, 10);
    EXPECT_FALSE(bad.isAllocated());
    EXPECT_FALSE(log.lines().empty());
    ofPixels px;
    bad.readToPixels(px);
    EXPECT_FALSE(px.isAllocated());
    ofPixels drawn = renderToPixels(10, 10, [&] {
        bad.begin();
        ofSetColor(0);
        bad.end();
        bad.draw(0, 0, 10, 10);
    });
    EXPECT_EQ(drawn.getColor(5, 5), ofColor(255));
}

TEST(FrameBuffer, CopyRegionCopiesOnlyTheRectangleAndScissorBoundsDrawing) {
    ofFbo source, target;
    source.allocate(20, 20);
    target.allocate(20, 20);
    auto fill = [](ofFbo& fbo, const ofColor& c) {
        fbo.begin();
        ofClear(c);
        fbo.end();
    };
    fill(source, ofColor(200, 0, 0));
    fill(target, ofColor(0, 0, 200));
    // Copies a 4 by 3 rectangle at x 5 to 8 and y 2 to 4, exactly the area the loop below expects
    // to be red.
    target.copyRegion(source, 5, 2, 4, 3, false);
    target.begin();
    // Although the rectangle covers the whole buffer, only the 2 by 2 area at (12, 12) turns
    // green.
    ofEnableScissor(12, 12, 2, 2);
    ofSetColor(0, 200, 0);
    ofDrawRectangle(0, 0, 20, 20);
    ofDisableScissor();
    target.end();
    ofPixels px;
    target.readToPixels(px);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool copied = x >= 5 && x < 9 && y >= 2 && y < 5;
            bool drawn = x >= 12 && x < 14 && y >= 12 && y < 14;
            ofColor expected = copied  ? ofColor(200, 0, 0)
                               : drawn ? ofColor(0, 200, 0)
                                       : ofColor(0, 0, 200);
            // Exact equality holds here because nothing is scaled or filtered.
            ASSERT_EQ(px.getColor(x, y), expected) << x << ", " << y;
        }
}
