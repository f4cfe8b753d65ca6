// The Draw map: sampling of test-made images, the trigger hysteresis, the
// output list, placing by features and parameters, resizing, and the
// rendered map read back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "RGBMap.h"
#include "RGBTestSupport.h"
#include "ofTime.h"

namespace {

// Sets a fixed elapsed time for as long as it lives, and the destructor removes the override, so
// the tests after this one see the real clock again.
struct HeldClock {
    explicit HeldClock(uint64_t ms) { ofSetElapsedTimeMillis(ms); }
    ~HeldClock() { ofClearElapsedTimeOverride(); }
};

// The point takes the image's own width and height, so the offsets and radii passed to sample are
// in that image's pixels.
RGBPoint pointOf(const ofImage& image) {
    RGBPoint point(int(image.getWidth()), int(image.getHeight()), 100);
    point.setImage(image, "test.png");
    return point;
}

// A map of the given size with one point (an image) at the corner.
struct OnePointMap {
    // Parameter 1/1 at 1 and 1/2 at 0.5 make the two outputs the darkness and half of it: a
    // darkness of 0.5 is expected to send 0.5 and 0.25.
    explicit OnePointMap(const ofImage& image, int size = 1024, glm::vec2 at = {0, 0}) {
        map.setup(size, size);
        map.addImagePoint(at, image, "test.png");
        map.points[0].setParameter("1/1", 1.0f);
        map.points[0].setParameter("1/2", 0.5f);
    }
    RGBMap map;
};

}  // namespace

TEST(RGBPoint, DarknessIsOneMinusTheMeanGreyOfTheWindow) {
    struct Case {
        const char* what;
        ofImage image;
        glm::vec2 offset;
        float radius;
        float darkness;
    };
    // halfBlack is black on columns 0..49 and white on 50..99; in gradient each pixel's grey
    // equals its column, 0..255.
    const auto halfBlack = greyImage(100, 100, [](int x, int) { return x < 50 ? 0 : 255; });
    const auto gradient = greyImage(256, 10, [](int x, int) { return x; });
    // The window is the square of half side radius around the offset, columns offset - radius to
    // offset + radius - 1: at offset 50 and radius 10 that is columns 40..59, of which 40..49 are
    // black, hence 0.5.
    std::vector<Case> cases = {
        {"white", uniformImage(100, 100, 255), {50, 50}, 10, 0},
        {"black", uniformImage(100, 100, 0), {50, 50}, 10, 1},
        {"grey 200", uniformImage(100, 100, 200), {50, 50}, 10, 1 - 200.0f / 255},
        {"half black, window across the edge", halfBlack, {50, 50}, 10, 0.5f},
        {"half black, window in the black half", halfBlack, {20, 50}, 10, 1},
        // Columns 0..19 of the gradient: mean grey 9.5.
        {"gradient", gradient, {10, 5}, 10, 1 - 9.5f / 255},
        // Only the 10 x 10 pixels inside count: the black quarter.
        {"window sticking out at the top left", halfBlack, {0, 0}, 10, 1},
        // Inside: columns 90..99 (white) of rows 0..9.
        {"window sticking out at the top right", halfBlack, {100, 0}, 10, 0},
        {"window wholly outside", uniformImage(100, 100, 0), {-50, -50}, 10, 0},
        {"radius 0", uniformImage(100, 100, 0), {50, 50}, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        RGBPoint point = pointOf(c.image);
        // A tolerance of 1e-6 is tight enough that moving the window by one column would fail: the
        // gradient case would change by 1/255, about 0.004.
        EXPECT_NEAR(point.sample(c.offset, c.radius), c.darkness, 1e-6f);
    }
}

TEST(RGBPoint, TheStepThinsOutAboveTheStepBase) {
    EXPECT_EQ(samplingStep(10, 100), 1);
    EXPECT_EQ(samplingStep(100, 100), 1);
    EXPECT_EQ(samplingStep(150, 100), 2);
    EXPECT_EQ(samplingStep(512, 100), 6);

    // A step of 6 from column 0 reads columns 0, 6, 12, ...: an image black
    // on exactly those columns is black to the thinned window.
    RGBPoint point = pointOf(greyImage(1024, 64, [](int x, int) { return x % 6 == 0 ? 0 : 255; }));
    // With half side 512 around column 512 the window spans columns 0..1023, and a step of 6 reads
    // only the black columns, so the darkness is 1 although five of every six columns are white.
    EXPECT_FLOAT_EQ(point.sample({512, 0}, 512), 1);
    // At step 1, columns 412..611: 33 of the 200 are black.
    EXPECT_NEAR(point.sample({512, 0}, 100), 33.0f / 200, 1e-6f);
}

TEST(RGBPoint, AnImageWithoutPixelsYieldsZeroAndKeepsItsTriggerState) {
    // Built without setImage: a 10 x 10 point that holds no pixels.
    RGBPoint point(10, 10, 100);
    point.setTriggerMode(true);
    // The state is forced on here so that the check below shows sampling an empty point leaves it
    // alone.
    point.triggerState = true;
    EXPECT_EQ(point.sample({5, 5}, 5), 0);
    EXPECT_TRUE(point.triggerState);

    // Resized to nothing: no pixel in any window, and below 0.25.
    RGBPoint black = pointOf(uniformImage(20, 20, 0));
    black.setTriggerMode(true);
    black.triggerState = true;
    // Width 0 leaves no pixels; unlike the empty point above, this point is expected to drop its
    // state, because its darkness of 0 falls below the off threshold.
    black.resize(0, 20);
    EXPECT_EQ(black.sample({5, 5}, 5), 0);
    EXPECT_FALSE(black.triggerState);
}

TEST(RGBPoint, OffsetsAndRadiiFarOutsideTheImageReadNothing) {
    RGBPoint point = pointOf(uniformImage(50, 50, 0));
    // An offset of 1e30 or NaN must give 0 rather than an overflowing or undefined index into the
    // pixels.
    EXPECT_EQ(point.sample({1e30f, -1e30f}, 10), 0);
    EXPECT_EQ(point.sample({NAN, 5}, 10), 0);
    // A radius of 3e9 covers the whole 50 x 50 black image; only the pixels inside it count, so
    // the mean is 1.
    EXPECT_FLOAT_EQ(point.sample({25, 25}, 3e9f), 1);
}

TEST(RGBMap, TheWindowFollowsTheRadiusOnA1024WideMap) {
    // Black on the first 10 columns of a white image: a window of half side
    // 10 centred on column 10 is half black at step 1.
    const auto image = greyImage(1024, 1024, [](int x, int) { return x < 10 ? 0 : 255; });
    OnePointMap m(image);
    // A control x of 10/1024 lands on map column 10 and y 0.5 lands on row 512, so a window of
    // half side 10 spans columns 0..19, half of them black.
    m.map.setControls({{10.0f / 1024, 0.5f}});
    m.map.active = true;

    // The half side is the radius times the map width, truncated: 0.01 x 1024 = 10.24 gives 10,
    // and 0.5 x 1024 gives 512.
    m.map.setRadius(0.01f);
    EXPECT_EQ(m.map.windowHalfSide(), 10);
    m.map.computeOutput();
    ASSERT_EQ(m.map.output.size(), 2u);
    EXPECT_EQ(m.map.output[0].name, "1/1");
    EXPECT_FLOAT_EQ(m.map.output[0].value, 0.5f);
    EXPECT_FLOAT_EQ(m.map.output[1].value, 0.25f);

    m.map.setRadius(0.5f);
    EXPECT_EQ(m.map.windowHalfSide(), 512);
    // A half side of 512 is far above the step base of 100, so this window is read only at every
    // sixth pixel.
    EXPECT_EQ(samplingStep(512, 100), 6);

    // Radius 0 gives a half side of 0, an empty window of darkness 0; in continuous mode both
    // parameters are still sent, as zeros.
    m.map.setRadius(0);
    m.map.computeOutput();
    ASSERT_EQ(m.map.output.size(), 2u);
    EXPECT_EQ(m.map.output[0].value, 0);
    EXPECT_EQ(m.map.output[1].value, 0);
}

TEST(RGBMap, TriggerModeSendsOnTheRiseAndZerosOnTheFall) {
    // Columns of darkness 0.8, 0.5, 0.2, 0.6, 0.75 and 0.25 (grey = 255 (1 - d)).
    const std::vector<float> levels = {0.8f, 0.5f, 0.2f, 0.6f};
    // Darkness d becomes grey round(255 (1 - d)): 0.8 gives 51, 0.5 gives 128, 0.2 gives 204 and
    // 0.6 gives 102.
    auto greyFor = [](float d) { return int(std::lround(255 * (1 - d))); };
    // Each 100-column band holds one darkness: column x takes levels[x / 100].
    const auto image = greyImage(400, 100, [&](int x, int) { return greyFor(levels[x / 100]); });
    OnePointMap m(image, 400);
    m.map.setTriggerMode(0, true);
    // On the 400-wide map, 10/400 gives a half side of 10, so each window lies wholly within one
    // band.
    m.map.setRadius(10.0f / 400);
    // One control at the origin, which each frame then moves with setControl on index 0.
    m.map.setControls({{0, 0}});
    m.map.active = true;
    struct Frame {
        int column;
        std::vector<float> values;  // of 1/1 and 1/2; empty: nothing
    };
    // The expected first value comes from the rounded grey rather than from 0.8, so it matches
    // what the image actually holds.
    const float d0 = 1 - greyFor(0.8f) / 255.0f;
    // Darkness 0.8 rises past 0.75 and sends; 0.5 stays between the thresholds and sends nothing;
    // 0.2 falls below 0.25 and sends zeros; 0.6 is below the on threshold while off, so it sends
    // nothing.
    const std::vector<Frame> frames = {{0, {d0, 0.5f * d0}}, {1, {}}, {2, {0, 0}}, {3, {}}};
    for (const Frame& f : frames) {
        SCOPED_TRACE("darkness " + std::to_string(levels[f.column]));
        // The centre of a band: column 2 gives x (200 + 50) / 400 = 0.625, which is map column
        // 250, and y 50/400 is row 50.
        m.map.setControl({(f.column * 100 + 50) / 400.0f, 50 / 400.0f}, 0);
        m.map.computeOutput();
        // On frames that send nothing the output list is empty, not a list of old values.
        ASSERT_EQ(m.map.output.size(), f.values.size());
        for (std::size_t i = 0; i < f.values.size(); ++i)
            EXPECT_FLOAT_EQ(m.map.output[i].value, f.values[i]);
    }
}

TEST(RGBPoint, TheThresholdsThemselvesDoNotSwitch) {
    // 1 - 63.75 / 255 = 0.75: grey 63 and 64 on alternate columns of a
    // window of four columns make the mean exactly 63.75.
    const auto threeQuarters = greyImage(4, 4, [](int x, int) { return x % 4 == 0 ? 63 : 64; });
    RGBPoint on = pointOf(threeQuarters);
    on.setTriggerMode(true);
    // A centre of 2 with radius 2 spans columns 0..3, the whole image.
    EXPECT_FLOAT_EQ(on.sample({2, 2}, 2), 0.75f);
    // Exactly 0.75 is not above the on threshold, so the state stays off.
    EXPECT_FALSE(on.triggerState);
    on.triggerState = true;
    // 1 - 191.25 / 255 = 0.25.
    RGBPoint off = pointOf(greyImage(4, 4, [](int x, int) { return x % 4 == 0 ? 192 : 191; }));
    off.setTriggerMode(true);
    off.triggerState = true;
    EXPECT_FLOAT_EQ(off.sample({2, 2}, 2), 0.25f);
    // Exactly 0.25 is not below the off threshold, so the state stays on.
    EXPECT_TRUE(off.triggerState);
}

TEST(RGBMap, WithoutControlsContinuousSendsZerosAndTriggerNothing) {
    OnePointMap m(uniformImage(100, 100, 0));
    m.map.setRadius(0.01f);
    m.map.computeOutput();
    // With no controls nothing is sampled, yet continuous mode still lists each parameter, at 0.
    ASSERT_EQ(m.map.output.size(), 2u);
    EXPECT_EQ(m.map.output[0].value, 0);
    m.map.setTriggerMode(0, true);
    m.map.computeOutput();
    // In trigger mode the same situation sends nothing at all.
    EXPECT_TRUE(m.map.output.empty());
}

TEST(RGBMap, TheLargestDarknessOverTheControlsCountsAndEachPointSendsItsOwn) {
    RGBMap map;
    // A 200 x 200 map; a is black on its left half and b is white, and both sit at the corner, so
    // map pixels and image pixels coincide.
    map.setup(200, 200);
    map.addImagePoint({0, 0}, greyImage(200, 200, [](int x, int) { return x < 100 ? 0 : 255; }),
                      "a.png");
    map.addImagePoint({0, 0}, uniformImage(200, 200, 255), "b.png");
    map.points[0].setParameter("1/1", 1);
    map.points[1].setParameter("1/1", 1);
    // 0.05 x 200 gives a half side of 10.
    map.setRadius(0.05f);
    // On a, control 0 at pixel (150, 100) sees white and control 1 at (50, 100) sees black, while
    // control 2 lies wholly outside the map; a sends the largest of these, 1, and b, white
    // everywhere, sends 0.
    map.setControls({{0.75f, 0.5f}, {0.25f, 0.5f}, {-3, -3}});
    // Index 3 is past the three controls, so the call must change nothing and the count stays 3.
    map.setControl({9, 9}, 3);  // no such control
    map.computeOutput();
    ASSERT_EQ(map.output.size(), 2u);
    EXPECT_FLOAT_EQ(map.output[0].value, 1);
    EXPECT_FLOAT_EQ(map.output[1].value, 0);
    EXPECT_EQ(map.getControls().size(), 3u);
}

TEST(RGBMap, PlacingByFeaturesPullsBackAtTheRightAndBottomOnly) {
    RGBMap map;
    map.setup(1024, 1024);
    map.addImagePoint({0.3f, 0.3f}, uniformImage(1024, 256, 0), "a.png");
    map.addImagePoint({0.3f, 0.3f}, uniformImage(10, 10, 0), "b.png");
    // a is 1024 x 256 and b is 10 x 10; b is given no fx.
    map.points[0].setFeature("fx", 0.5f);
    map.points[0].setFeature("fy", 0.9f);
    map.points[1].setFeature("fy", -0.5f);
    map.setFeatureNames({"fx", "fy"});

    // An axis name that is no feature leaves every position alone and xFeature empty, even though
    // fx on its own is valid.
    map.setAxes("fx", "nothing");
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0.3f, 0.3f));
    EXPECT_EQ(map.xFeature, "");

    map.setAxes("fx", "fy");
    EXPECT_EQ(map.getAxes(), std::make_pair(std::string("fx"), std::string("fy")));
    // For a's x, 0.5 x 1024 + 1024 overruns the 1024 map, so x is pulled back to (1024 - 1024) /
    // 1024 = 0; for its y, 0.9 x 1024 + 256 also overruns, giving (1024 - 256) / 1024 = 0.75.
    EXPECT_FLOAT_EQ(map.points[0].getPosition().x, 0);
    EXPECT_FLOAT_EQ(map.points[0].getPosition().y, 0.75f);
    // b lacks fx and is expected at x -1; its y of -0.5 shows that nothing pulls an image back at
    // the left or top.
    EXPECT_FLOAT_EQ(map.points[1].getPosition().x, -1);
    EXPECT_FLOAT_EQ(map.points[1].getPosition().y, -0.5f);
}

TEST(RGBMap, ArrangingByAParameterMovesOneAxisAndGivesZeroWithoutIt) {
    RGBMap map;
    map.setup(1000, 1000);
    map.addImagePoint({0.4f, 0.6f}, uniformImage(500, 100, 0), "a.png");
    map.addImagePoint({0.4f, 0.6f}, uniformImage(10, 10, 0), "b.png");
    map.points[0].setParameter("1/20", 0.8f);
    // a is 500 wide on a 1000 map, so 0.8 x 1000 + 500 overruns and x becomes (1000 - 500) / 1000
    // = 0.5; b has no 1/20 and goes to 0; y is not touched.
    map.arrangeByParameter(false, "1/20");
    EXPECT_EQ(map.points[0].getPosition(), glm::vec2(0.5f, 0.6f));
    EXPECT_EQ(map.points[1].getPosition(), glm::vec2(0, 0.6f));
    // Along y, a is 100 high: 0.8 x 1000 + 100 = 900 fits, so 0.8 is kept.
    map.arrangeByParameter(true, "1/20");
    EXPECT_FLOAT_EQ(map.points[0].getPosition().y, 0.8f);
    EXPECT_EQ(map.points[1].getPosition().y, 0);
}

TEST(RGBMap, ResizingStretchesTheDrawingAndResamplesOnlyThePixels) {
    // Black left half of a 100 x 100 image.
    RGBMap map;
    map.setup(400, 400);
    map.addImagePoint({0, 0}, greyImage(100, 100, [](int x, int) { return x < 50 ? 0 : 255; }),
                      "a.png");
    // The sampled pixels are resampled to 200 x 50, while the image and its fbo keep their own 100
    // x 100.
    map.setPointSize(0, 200, 50);
    const RGBPoint& p = map.points[0];
    EXPECT_EQ(p.getWidth(), 200);
    EXPECT_EQ(p.getHeight(), 50);
    EXPECT_EQ(p.pixels.getWidth(), 200);
    EXPECT_EQ(p.pixels.getHeight(), 50);
    // The black left half now covers columns 0..99 of the 200.
    EXPECT_EQ(p.pixels.getColor(99, 10).r, 0);
    EXPECT_EQ(p.pixels.getColor(100, 10).r, 255);
    EXPECT_EQ(p.image.getWidth(), 100);
    EXPECT_EQ(p.fbo.getWidth(), 100);
    EXPECT_EQ(p.fbo.getHeight(), 100);
    // Sampled over the resized pixels: columns 90..109 are half black.
    EXPECT_FLOAT_EQ(map.points[0].sample({100, 25}, 10), 0.5f);

    // The image is drawn stretched over 200 x 50 at the corner, with white below and beside it and
    // a red outline around it.
    map.redraw();
    ofPixels drawn;
    map.fbo.readToPixels(drawn);
    // Column 60 falls in the stretched black half and column 140 in the white half; row 60 lies
    // below the 50-high image.
    EXPECT_TRUE(colorNear(drawn.getColor(60, 30), ofColor(0)));
    EXPECT_TRUE(colorNear(drawn.getColor(140, 30), ofColor(255)));
    EXPECT_TRUE(colorNear(drawn.getColor(140, 60), ofColor(255)));        // below the image
    // Column 199 is the last column of the drawn image, where its outline is expected.
    EXPECT_TRUE(colorNear(drawn.getColor(199, 30), ofColor(255, 0, 0)));  // outline
}

TEST(RGBMap, SetUpGivesTheSizeLabelAWhiteMapAndNoRadius) {
    RGBMap map;
    map.setup(1024, 512);
    // The label is "(", the width, "x", the height and ")".
    EXPECT_EQ(map.sizeLabel, "(1024x512)");
    EXPECT_EQ(map.radius, 0);
    EXPECT_TRUE(map.controls.empty());
    ofPixels drawn;
    map.fbo.readToPixels(drawn);
    // A buffer just after setup reads white anywhere, checked here at (500, 300).
    EXPECT_TRUE(colorNear(drawn.getColor(500, 300), ofColor(255)));
}

TEST(RGBMap, TheRenderedMapShowsLaterImagesOverEarlierOnesAndTheControlOnlyWhileActive) {
    RGBMap map;
    map.setup(200, 200);
    // On 200 x 200, black covers pixels 20..119 and grey covers 60..159, so the two overlap on
    // 60..119.
    map.addImagePoint({0.1f, 0.1f}, uniformImage(100, 100, 0), "black.png");
    map.addImagePoint({0.3f, 0.3f}, uniformImage(100, 100, 200), "grey.png");
    // The control at 0.9 is pixel (180, 180), so its window spans 170..189.
    map.setRadius(0.05f);  // r = 10
    map.setControls({{0.9f, 0.9f}});
    ofPixels drawn;
    auto grey = [&](int x, int y) { return int(drawn.getColor(x, y).r); };
    auto redAt = [&](int x, int y) {
        ofColor c = drawn.getColor(x, y);
        return c.r > 200 && c.g < 50 && c.b < 50;
    };

    map.update();
    map.fbo.readToPixels(drawn);
    EXPECT_NEAR(grey(40, 40), 0, 2);              // black only
    // Pixel 100 lies in both images and reads grey, so the later image is drawn over the earlier
    // one.
    EXPECT_NEAR(grey(100, 100), 200, 2);          // grey over black
    // Either column 20, the black image's left edge, or its neighbour 19 is accepted as the
    // outline.
    EXPECT_TRUE(redAt(20, 50) || redAt(19, 50));  // outline
    // Pixel 25 lies inside the red corner square; pixel 31 is already past it and shows the black
    // image.
    EXPECT_TRUE(redAt(25, 25));                   // corner square
    EXPECT_NEAR(grey(31, 31), 0, 2);
    EXPECT_NEAR(grey(180, 20), 255, 2);   // no bar
    EXPECT_NEAR(grey(172, 180), 255, 2);  // no frame

    map.active = true;
    map.update();
    map.fbo.readToPixels(drawn);
    // The bars beside the window: grey 80 at alpha 50 over white.
    const int bar = int(std::lround(255 + (80 - 255) * 50 / 255.0));
    // (180, 20) lies on the vertical bar through the control's column, (20, 180) on the horizontal
    // bar through its row, and (195, 180) on the horizontal bar to the right of the window.
    EXPECT_NEAR(grey(180, 20), bar, 3);
    EXPECT_NEAR(grey(20, 180), bar, 3);
    EXPECT_NEAR(grey(195, 180), bar, 3);
    // The frame's left stroke at px - r = 170, and the window inside it.
    EXPECT_NEAR(grey(172, 180), 40, 2);
    EXPECT_NEAR(grey(180, 172), 40, 2);
    EXPECT_NEAR(grey(180, 180), 255, 2);
    // The bars stop at the window.
    EXPECT_NEAR(grey(180, 178), 255, 2);
}

TEST(RGBMap, TheSelectionLabelShowsForOneSecond) {
    // The label's timing is measured against this held time of 10000.
    HeldClock clock(10000);
    RGBMap map;
    map.setup(200, 200);
    map.highlight = true;
    map.addImagePoint({0.2f, 0.2f}, uniformImage(20, 20, 255), "a.png");
    // Point 0 is moved to the map's centre, which is pixel (100, 100) in the 200 x 200 draw below.
    map.setPosition(0, {0.5f, 0.5f});
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("Verdana2.ttf", 8));
    auto darkLeftOfLabel = [&] {
        ofPixels shown = renderToPixels(200, 200, [&] { map.draw(0, 0, 200, 200, font); });
        // The box behind the label starts 10 px right of the point, its
        // text on the line 10 px above it.
        int dark = 0;
        // Rows 70..94 and columns 108..149 surround the label box placed 10 px right of the point
        // at (100, 100); more than 20 dark pixels there count as the label being shown.
        for (int y = 70; y < 95; ++y)
            for (int x = 108; x < 150; ++x)
                dark += shown.getColor(x, y).r < 100;
        return dark > 20;
    };
    map.update();
    EXPECT_TRUE(darkLeftOfLabel());
    // 11001 is 1001 ms after 10000, just past the one second the label lasts.
    ofSetElapsedTimeMillis(11001);
    EXPECT_FALSE(darkLeftOfLabel());
}
