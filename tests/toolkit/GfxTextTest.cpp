/*
 * Checks text drawing against the font's own measurements: bounding boxes relative to the
 * baseline, drawn ink inside its box, bitmap strings, fonts that fail to load, and batched bitmap
 * strings. Each drawing test renders into a white frame buffer through renderToPixels, which needs
 * the hidden GL window opened first by the global environment, then measures the result with
 * inkBox.
 */
#include <cstring>

#include "GlTestWindow.h"
#include "LogCapture.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"

namespace {

// The load result is not checked here; only the first test asserts isLoaded.
ofTrueTypeFont dataFont(int size) {
    ofTrueTypeFont font;
    font.load("Verdana2.ttf", size, true, true, false, 0.3f, 0);
    return font;
}

// The box of the pixels darker than the threshold; empty when none.
ofRectangle inkBox(const ofPixels& px, int threshold = 128) {
    // Starting the minimums past the image and the maximums at -1 lets the first dark pixel set
    // all four. A dark span from x=3 to x=5 gives width 5-3+1=3.
    int minX = px.getWidth(), minY = px.getHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < px.getHeight(); ++y)
        for (int x = 0; x < px.getWidth(); ++x)
            if (px.getColor(x, y).r < threshold) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // A maxX still at -1 means no dark pixel was found, and the empty box's width of 0 is what the
    // tests read as nothing drawn.
    if (maxX < 0) return {};
    return ofRectangle(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
}

}  // namespace

TEST(Font, TheBoundingBoxSitsOnTheBaselineAndGrowsWithTheText) {
    ofTrueTypeFont font = dataFont(8);
    ASSERT_TRUE(font.isLoaded());
    EXPECT_EQ(font.getSize(), 8);
    ofRectangle box = font.getStringBoundingBox("interpolate/1", 0, 0);
    EXPECT_GT(box.width, 40);
    EXPECT_LT(box.y, 0);               // ink rises above the baseline
    EXPECT_GT(box.y + box.height, 0);  // "p" descends below it
    ofRectangle moved = font.getStringBoundingBox("interpolate/1", 100, 50);
    EXPECT_FLOAT_EQ(moved.x, box.x + 100);
    EXPECT_FLOAT_EQ(moved.y, box.y + 50);
    EXPECT_GT(font.getStringBoundingBox("interpolate/12", 0, 0).width, box.width);
    EXPECT_GT(font.getLineHeight(), 8);
    // Doubling the size must nearly double the width; 1.8 rather than 2 leaves slack, since widths
    // need not scale exactly.
    EXPECT_GT(dataFont(16).getStringBoundingBox("interpolate/1", 0, 0).width, 1.8f * box.width);
    EXPECT_EQ(font.getStringBoundingBox("", 5, 6), ofRectangle(5, 6, 0, 0));
}

TEST(Font, DrawnTextLiesInsideItsBoundingBox) {
    ofTrueTypeFont font = dataFont(16);
    const std::string text = "Orvane \xc3\xa9t\xc3\xa9 0.25";  // with non-ASCII letters
    ofRectangle box = font.getStringBoundingBox(text, 10, 40);
    ofPixels px = renderToPixels(300, 60, [&] {
        ofSetColor(0);
        font.drawString(text, 10, 40);
    });
    ofRectangle ink = inkBox(px);
    ASSERT_GT(ink.width, 0) << "no text drawn";
    // Each edge may stray one pixel past the box.
    EXPECT_GE(ink.x, box.x - 1);
    EXPECT_GE(ink.y, box.y - 1);
    EXPECT_LE(ink.getRight(), box.getRight() + 1);
    EXPECT_LE(ink.getBottom(), box.getBottom() + 1);
    // The ink must also fill most of the box's width, so an oversized box fails too.
    EXPECT_GT(ink.width, box.width * 0.9f);
}

TEST(Font, TheBitmapStringDrawsAboveItsBaseline) {
    ofPixels px = renderToPixels(100, 30, [] {
        ofSetColor(0);
        ofDrawBitmapString("12", 10, 20);
    });
    ofRectangle ink = inkBox(px);
    ASSERT_GT(ink.width, 0);
    EXPECT_GE(ink.x, 9);
    // The y given is the baseline, so no ink may reach more than one pixel below row 20.
    EXPECT_LE(ink.getBottom(), 21);
}

TEST(Font, AMissingOrBrokenFontIsLoggedAndDrawsNothing) {
    LogCapture log;
    ofTrueTypeFont missing;
    EXPECT_FALSE(missing.load("no-such-font.ttf", 8));
    ofTrueTypeFont notAFont;
    EXPECT_FALSE(notAFont.load(std::string(ORVANE_TEST_DATA) + "/json/pretty.json", 8));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getLineHeight(), 0);
    EXPECT_EQ(missing.getStringBoundingBox("abc", 3, 4), ofRectangle(3, 4, 0, 0));
    ofPixels px = renderToPixels(50, 20, [&] {
        ofSetColor(0);
        missing.drawString("abc", 5, 15);
    });
    EXPECT_EQ(inkBox(px).width, 0);
}

TEST(Font, ABatchOfBitmapStringsDrawsWhatEachDrawnAloneDraws) {
    const std::vector<std::pair<std::string, glm::vec2>> texts = {
        {"0", {5, 15}}, {"17", {40.5f, 30}}, {"126", {70, 62.25f}}, {"", {10, 50}}};
    auto draw = [&](bool batched) {
        return renderToPixels(100, 80, [&] {
            ofBackground(255);
            ofSetColor(0);
            ofBitmapStringBatch batch;
            for (const auto& [text, at] : texts) {
                if (batched) {
                    batch.add(text, at.x, at.y);
                } else {
                    ofDrawBitmapString(text, at.x, at.y);
                }
            }
            // This is called in both modes. When not batching, the batch is empty, so its draw
            // must add nothing to the image.
            batch.draw();
        });
    };
    ofPixels alone = draw(false), together = draw(true);
    ASSERT_EQ(alone.size(), together.size());
    EXPECT_GT(inkBox(alone).width, 0);
    EXPECT_EQ(std::memcmp(alone.getData(), together.getData(), alone.size()), 0);
}
