/*
 * Draws primitives, meshes and polylines into small frames and checks single pixels against
 * expected colours: with colorNear, or darkNear where a thin line need only pass near a point. The
 * cases pin the origin at the top left, filled against outline drawing, centred rect mode and the
 * style stack, alpha blending, the depth test, vertex ranges of a mesh and resampling a polyline
 * by count.
 */
#include "GlTestWindow.h"
#include "ofMesh.h"
#include "ofPolyline.h"

namespace {
// Expected colours; white is what the frame shows where nothing is drawn.
const ofColor kWhite(255), kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0);
}

// One probe: a pixel position and the colour expected there.
struct PixelCase {
    int x, y;
    ofColor expected;
};

TEST(Shapes, FilledShapesCoverTheirAreaWithTheOriginAtTheTopLeft) {
    ofPixels px = renderToPixels(100, 100, [] {
        ofSetColor(255, 0, 0);
        ofDrawRectangle(10, 10, 20, 30);  // x 10..30, y 10..40
        ofSetColor(0, 0, 255);
        // Centre (70, 20), radius 10: (77, 20) is 7 away and inside, while (70, 32) at 12 and (62,
        // 12) at about 11.3 are outside.
        ofDrawCircle(70, 20, 10);
        ofSetColor(0);
        // The slanted side runs from (40, 90) to (10, 60) along y = x + 50; (12, 88) is inside,
        // and (35, 65) is above that side, since 65 < 85, so it is outside.
        ofDrawTriangle(10, 90, 40, 90, 10, 60);
        ofSetColor(0, 255, 0);
        // Half-sizes 20 and 5: (92, 75) is 17 across and inside; (75, 82) is 7 down and outside.
        ofDrawEllipse(75, 75, 40, 10);  // centred, 40 wide and 10 high
    });
    const PixelCase cases[] = {
        {15, 15, kRed},
        {29, 39, kRed},
        {5, 5, kWhite},
        {35, 20, kWhite},
        {15, 45, kWhite},
        {70, 20, kBlue},
        {77, 20, kBlue},
        {70, 32, kWhite},
        {62, 12, kWhite},
        {12, 88, kBlack},
        {35, 65, kWhite},
        {75, 75, ofColor(0, 255, 0)},
        {92, 75, ofColor(0, 255, 0)},
        {75, 82, kWhite},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(colorNear(px.getColor(c.x, c.y), c.expected)) << c.x << ", " << c.y;
}

TEST(Shapes, OutlinesDrawOnlyTheEdgeInTheLineWidth) {
    ofPixels px = renderToPixels(100, 100, [] {
        ofNoFill();
        ofSetColor(0);
        ofSetLineWidth(3);
        // Edges at 20 and 80: (20, 50) lies on the left edge and (50, 79) on the bottom one, and
        // (24, 50) is past a 3-wide line.
        ofDrawRectangle(20, 20, 60, 60);
        ofSetLineWidth(1);
        ofDrawLine(0, 10, 100, 10);
    });
    EXPECT_TRUE(colorNear(px.getColor(20, 50), kBlack));
    EXPECT_TRUE(colorNear(px.getColor(50, 79), kBlack));
    EXPECT_TRUE(colorNear(px.getColor(50, 50), kWhite));
    EXPECT_TRUE(colorNear(px.getColor(24, 50), kWhite));
    EXPECT_TRUE(darkNear(px, 50, 10));
    EXPECT_TRUE(colorNear(px.getColor(50, 12), kWhite));
    EXPECT_TRUE(colorNear(px.getColor(50, 8), kWhite));
}

TEST(Shapes, CentredRectangleModeAndTheStyleStack) {
    ofPixels px = renderToPixels(100, 100, [] {
        ofSetColor(255, 0, 0);
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofSetColor(0, 0, 255);
        ofDrawRectangle(50, 50, 20, 20);  // 40..60
        // Popping restores both the red colour and the corner rect mode set before the push.
        ofPopStyle();
        ofDrawRectangle(0, 0, 10, 10);  // red again, from the corner
    });
    EXPECT_TRUE(colorNear(px.getColor(41, 41), kBlue));
    EXPECT_TRUE(colorNear(px.getColor(61, 61), kWhite));
    EXPECT_TRUE(colorNear(px.getColor(5, 5), kRed));
    // The style after rendering must also be back in corner mode.
    EXPECT_EQ(ofGetStyle().rectMode, OF_RECTMODE_CORNER);
}

TEST(Shapes, TranslucentColoursBlendOverWhatIsThere) {
    ofPixels px = renderToPixels(20, 20, [] {
        ofSetColor(0, 0, 0, 185);
        ofDrawRectangle(0, 0, 20, 20);
    });
    // Black at alpha 185 over white leaves 255 * (1 - 185 / 255) = 70 in each channel.
    EXPECT_NEAR(px.getColor(10, 10).r, 255 - 185, 2);
}

TEST(Shapes, ATriangleMeshDrawnAsOutlinesJoinsVerticesThreeAtATime) {
    ofMesh mesh;
    // Two triangles and two leftover vertices that must draw nothing.
    for (glm::vec3 v :
         {glm::vec3(10, 10, 0), glm::vec3(40, 10, 0), glm::vec3(10, 40, 0), glm::vec3(60, 60, 0),
          glm::vec3(90, 60, 0), glm::vec3(60, 90, 0), glm::vec3(10, 90, 0), glm::vec3(90, 90, 0)})
        mesh.addVertex(v);
    ofPixels px = renderToPixels(100, 100, [&] {
        ofSetColor(0);
        mesh.drawWireframe();
    });
    EXPECT_TRUE(darkNear(px, 25, 10));                    // edge 1-2
    EXPECT_TRUE(darkNear(px, 25, 25));                    // edge 2-3 (the diagonal)
    EXPECT_TRUE(darkNear(px, 75, 60));                    // second triangle
    EXPECT_TRUE(colorNear(px.getColor(20, 20), kWhite));  // inside stays empty
    EXPECT_TRUE(colorNear(px.getColor(50, 90), kWhite));  // no line between the leftovers
    EXPECT_TRUE(colorNear(px.getColor(50, 50), kWhite));  // no line between the triangles

    ofPixels filled = renderToPixels(100, 100, [&] {
        ofSetColor(0);
        // Filled, the first triangle is solid, while the two leftover vertices still make no
        // shape.
        mesh.draw();
    });
    EXPECT_TRUE(colorNear(filled.getColor(20, 20), kBlack));
    EXPECT_TRUE(colorNear(filled.getColor(50, 88), kWhite));
}

TEST(Shapes, DepthTestKeepsTheNearestSurface) {
    ofVboMesh nearQuad, farQuad;
    for (auto* mesh : {&nearQuad, &farQuad})
        mesh->setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
    for (glm::vec2 v : {glm::vec2(0, 0), glm::vec2(20, 0), glm::vec2(0, 20), glm::vec2(20, 20)}) {
        nearQuad.addVertex(glm::vec3(v, 5));
        // The two quads cover the same 20 x 20 square, at z 5 and z -5.
        farQuad.addVertex(glm::vec3(v, -5));
    }
    ofPixels px = renderToPixels(20, 20, [&] {
        ofEnableDepthTest();
        ofSetColor(255, 0, 0);
        nearQuad.draw();
        ofSetColor(0, 0, 255);
        farQuad.draw();  // drawn later but behind
        ofDisableDepthTest();
    });
    // Red was drawn first and still shows, so z 5 is the nearer of the two here.
    EXPECT_TRUE(colorNear(px.getColor(10, 10), kRed));
}

TEST(Shapes, AVboMeshRangeDrawsOnlyItsVerticesAndStopsAtTheMeshEnd) {
    ofVboMesh mesh;
    // Three triangles side by side: x 0..30, 35..65 and 70..100.
    for (float x0 : {0.0f, 35.0f, 70.0f})
        for (glm::vec2 v : {glm::vec2(x0, 0), glm::vec2(x0 + 30, 0), glm::vec2(x0, 30)})
            mesh.addVertex(glm::vec3(v, 0));
    struct Case {
        std::size_t first, count;
        bool shown[3];
    };
    // Nine vertices: {3, 100} runs past the end and stops there, drawing the second and third
    // triangles; {9, 3} starts at the end and draws nothing, as does a count of 0.
    const Case cases[] = {
        {3, 3, {false, true, false}},  {3, 100, {false, true, true}}, {0, 6, {true, true, false}},
        {9, 3, {false, false, false}}, {0, 0, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", count " << c.count);
        ofPixels px = renderToPixels(100, 30, [&] {
            ofSetColor(0);
            mesh.drawRange(c.first, c.count);
        });
        // Probes at x 5, 40 and 75 with y 5, each inside the corner of one triangle.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(colorNear(px.getColor(35 * t + 5, 5), kBlack), c.shown[t])
                << "triangle " << t;
    }
}

TEST(Polyline, ResamplingByCountSpacesPointsEvenlyAlongTheLength) {
    ofPolyline l;
    l.addVertex(0, 0);
    l.addVertex(30, 0);
    l.addVertex(30, 10);  // length 40
    // Length 40 over 4 gaps puts a point every 10, and the corner at (30, 0) falls exactly on the
    // fourth point.
    ofPolyline r = l.getResampledByCount(5);
    ASSERT_EQ(r.size(), 5u);
    const glm::vec3 expected[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {30, 10, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(r[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(r[i].y, expected[i].y, 1e-4) << i;
    }
    EXPECT_EQ(l.getResampledByCount(20).size(), 20u);
    // An empty polyline gives an empty result whatever count is asked for.
    EXPECT_TRUE(ofPolyline().getResampledByCount(20).empty());
    ofPolyline dot;
    dot.addVertex(0.5f, 0.5f);
    dot.addVertex(0.5f, 0.5f);
    // Two equal points have length 0, yet all 20 points are still returned at that spot.
    ofPolyline d = dot.getResampledByCount(20);
    ASSERT_EQ(d.size(), 20u);
    EXPECT_EQ(d[19], glm::vec3(0.5f, 0.5f, 0));
}

TEST(Polyline, DrawsItsSegments) {
    ofPolyline l;
    l.addVertex(5, 5);
    l.addVertex(45, 5);
    l.addVertex(45, 45);
    ofPixels px = renderToPixels(50, 50, [&] {
        ofSetColor(0);
        ofSetLineWidth(2);
        l.draw();
    });
    EXPECT_TRUE(darkNear(px, 25, 5));
    EXPECT_TRUE(darkNear(px, 45, 25));
    // A closing segment from (45, 45) back to (5, 5) would pass through (25, 25), so white there
    // shows the line is drawn open.
    EXPECT_TRUE(colorNear(px.getColor(25, 25), kWhite));
}
