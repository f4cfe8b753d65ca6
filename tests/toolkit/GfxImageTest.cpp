/*
 * Loads test images and checks ofImage, ofPixels and ofImageSequenceLoader against known pixels.
 * Decoding, greyscale conversion, nearest-neighbour resizing and drawing are compared with fixed
 * colours. The sequence loader is compared with what a plain load of each path gives on the test's
 * own thread. Each failing load gets its own LogCapture, so a logged line can be tied to that one
 * path. Drawing goes through renderToPixels, whose frame these checks expect to show white
 * wherever nothing is drawn.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "GlTestWindow.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "ofImage.h"
#include "ofImageSequenceLoader.h"

namespace {
std::string fixture(const std::string& name) {
    return std::string(ORVANE_TEST_DATA) + "/images/" + name;
}
}  // namespace

TEST(Image, LoadsAPngWithItsSizeAndColoursTopRowFirst) {
    ofImage image;
    ASSERT_TRUE(image.load(fixture("four-by-two.png")));
    EXPECT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getHeight(), 2);
    const ofPixels& px = image.getPixels();
    EXPECT_EQ(px.getColor(0, 0), ofColor(255, 0, 0));
    EXPECT_EQ(px.getColor(1, 0), ofColor(0, 255, 0));
    EXPECT_EQ(px.getColor(2, 0), ofColor(0, 0, 255));
    EXPECT_EQ(px.getColor(1, 1), ofColor(128, 128, 128));
    EXPECT_EQ(px.getColor(3, 1).a, 0);
}

TEST(Image, LoadsAJpegAndConvertsToGreyscale) {
    ofImage jpeg;
    ASSERT_TRUE(jpeg.load(fixture("grey200.jpg")));
    EXPECT_EQ(jpeg.getWidth(), 16);
    EXPECT_NEAR(jpeg.getPixels().getColor(3, 3).r, 200, 2);

    ofImage colour(fixture("four-by-two.png"));
    colour.setImageType(OF_IMAGE_GRAYSCALE);
    EXPECT_EQ(colour.getPixels().getNumChannels(), 1);
    // Red (255, 0, 0) becomes the integer mean of its three channels: (255 + 0 + 0) / 3 = 85.
    EXPECT_EQ(colour.getPixels().getColor(0, 0).r, 255 / 3);
    EXPECT_EQ(colour.getPixels().getColor(0, 1).r, 0);
}

TEST(Image, ResizesByNearestNeighbourAndDrawsAtAnySize) {
    ofImage image(fixture("four-by-two.png"));
    ofImage big = image;  // copies stay independent
    big.resize(8, 4);
    EXPECT_EQ(image.getWidth(), 4);
    // Nearest neighbour at twice the size maps x 3 to source x 3 * 4 / 8 = 1 and y 1 to 1 * 2 / 4
    // = 0, which is the green texel at (1, 0); the copy it came from keeps its width of 4.
    EXPECT_EQ(big.getPixels().getColor(3, 1), ofColor(0, 255, 0));

    // Each texel becomes a 20 x 20 block, so (10, 10), (50, 10), (50, 30) and (70, 30) below are
    // the centres of texels (0, 0), (2, 0), (2, 1) and (3, 1).
    ofPixels px = renderToPixels(80, 40, [&] { image.draw(0, 0, 80, 40); });
    // Stretched with linear filtering: texel centres are exact, nearby pixels
    // take a few percent of their neighbours.
    EXPECT_TRUE(colorNear(px.getColor(10, 10), ofColor(255, 0, 0), 16));
    EXPECT_TRUE(colorNear(px.getColor(50, 10), ofColor(0, 0, 255), 16));
    EXPECT_TRUE(colorNear(px.getColor(50, 30), ofColor(255, 255, 0), 16));
    EXPECT_TRUE(colorNear(px.getColor(70, 30), ofColor(255), 16));  // transparent shows white
}

TEST(Image, MissingOrBrokenFilesAreLoggedLeaveTheImageEmptyAndDrawNothing) {
    TempFolder dir;
    std::ofstream(dir / "not-an-image.png") << "just text";
    std::ofstream(dir / "truncated.png", std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0";
    for (auto path : {dir / "missing.png", dir / "not-an-image.png", dir / "truncated.png"}) {
        LogCapture log;
        // The image starts out loaded, so the checks below show that a failed load also clears
        // pixels it already held.
        ofImage image(fixture("four-by-two.png"));
        EXPECT_FALSE(image.load(path.string())) << path;
        EXPECT_FALSE(image.isAllocated());
        EXPECT_FALSE(log.lines().empty()) << path;
        ofPixels px = renderToPixels(10, 10, [&] { image.draw(0, 0, 10, 10); });
        // An empty image draws nothing, so the centre keeps the white the frame starts with.
        EXPECT_TRUE(colorNear(px.getColor(5, 5), ofColor(255)));
    }
}

TEST(Pixels, ResizeAndColourAccessStayInsideTheBuffer) {
    ofPixels px;
    px.allocate(3, 2, OF_IMAGE_COLOR);
    px.setColor(2, 1, ofColor(1, 2, 3));
    px.setColor(5, 5, ofColor(9));  // outside: ignored
    EXPECT_EQ(px.getColor(2, 1), ofColor(1, 2, 3));
    // A read outside the buffer gives a colour whose alpha is 0.
    EXPECT_EQ(px.getColor(-1, 0).a, 0);
    px.resize(200, 50);
    EXPECT_EQ(px.getWidth(), 200);
    // Nearest neighbour maps (199, 49) back to (199 * 3 / 200, 49 * 2 / 50) = (2, 1), the one
    // pixel set above.
    EXPECT_EQ(px.getColor(199, 49), ofColor(1, 2, 3));
    px.resize(0, 10);
    // A zero width leaves no buffer at all, even though the height asked for is 10.
    EXPECT_FALSE(px.isAllocated());
}

// The frames of an animation, read on the loader's thread, hold what reading
// each in turn gives; a file that cannot be read leaves its frame empty.
TEST(ImageSequence, LoadsEveryImageInOrderAsLoadingEachWould) {
    const std::vector<std::string> paths = {fixture("four-by-two.png"), fixture("grey200.jpg"),
                                            fixture("no-such-image.png"),
                                            fixture("four-by-two.png")};
    std::vector<ofImage> frames;
    ofImageSequenceLoader loader;
    {
        LogCapture log;
        // start sizes the vector to the path count before it returns, and wait(i) returns once
        // frame i is filled.
        loader.start(frames, paths);
        ASSERT_EQ(frames.size(), paths.size()) << "sized at once";
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            loader.wait(i);
            ofImage expected;
            // The reference load runs here; the third path does not exist, so both sides stay
            // unallocated and the pixel comparison is skipped for it.
            expected.load(paths[i]);
            ASSERT_EQ(frames[i].isAllocated(), expected.isAllocated());
            if (!expected.isAllocated()) continue;
            EXPECT_EQ(frames[i].getWidth(), expected.getWidth());
            EXPECT_EQ(frames[i].getHeight(), expected.getHeight());
            const ofPixels &got = frames[i].getPixels(), &want = expected.getPixels();
            ASSERT_EQ(got.size(), want.size());
            // The decoded bytes must match exactly, with no tolerance.
            EXPECT_TRUE(std::equal(got.getData(), got.getData() + got.size(), want.getData()));
        }
        loader.wait(paths.size());  // past the list: at once
    }
    // Drawn on the main thread, which makes the texture there.
    frames[0].draw(0, 0);
    loader.stop();
}

TEST(ImageSequence, StoppingEndsTheLoadingAndStartingAgainReplacesTheImages) {
    // Two hundred paths keep the loader busy when stop is called after only the first frame.
    std::vector<std::string> many(200, fixture("four-by-two.png"));
    std::vector<ofImage> frames;
    ofImageSequenceLoader loader;
    loader.start(frames, many);
    loader.wait(0);
    loader.stop();
    // Frame 0 was waited for, so it must still be filled after stopping.
    EXPECT_TRUE(frames[0].isAllocated());
    // Then the images are the caller's: clearing them is safe.
    frames.clear();
    // Starting again on the cleared vector sizes it to the new one-path list.
    loader.start(frames, {fixture("grey200.jpg")});
    loader.wait(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].getWidth(), 16);
    // An empty list empties the frames at once, before any wait.
    loader.start(frames, {});
    EXPECT_TRUE(frames.empty());
    loader.wait(0);  // nothing to wait for
}
