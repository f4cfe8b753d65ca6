/*
 * Checks that ofShapeBatch gives, byte for byte, the pixels of the same rectangles, circles, lines
 * and strings drawn with the immediate calls. Each scene is written once against Painter, whose
 * function members drawnScene fills with either immediate calls or batch adds. It is then rendered
 * three ways: alone, batched and drawn in layers, and batched and drawn in the order of adding.
 * The batch is drawn only after the scene's style has been popped, so it must keep the colour,
 * fill, line width, circle resolution and rect mode that each shape was added with.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "GlTestWindow.h"
#include "ofGraphics.h"
#include "ofShapeBatch.h"
#include "ofTrueTypeFont.h"

namespace {

// What a scene draws, given either the immediate calls or a batch.
struct Painter {
    std::function<void(float, float, float, float)> rectangle;
    std::function<void(float, float, float)> circle;
    std::function<void(float, float, float, float)> line;
    std::function<void(const ofTrueTypeFont&, const std::string&, float, float)> text;
};

// Immediate calls, a batch drawn in layers, a batch drawn in the order of
// adding.
enum class Drawing { alone, batched, inOrder };

// mapped: under a translation and a scale, the batch drawn under them too.
ofPixels drawnScene(Drawing drawing, const std::function<void(Painter&)>& scene, bool mapped) {
    // Both batched kinds fill the batch the same way; they differ only in how it is drawn at the
    // end.
    const bool batched = drawing != Drawing::alone;
    return renderToPixels(160, 120, [&] {
        ofBackground(255);
        ofPushMatrix();
        if (mapped) {
            ofTranslate(30.5f, -6);
            ofScale(1.5f, 0.75f);
        }
        // A fresh batch for each render; the lambdas below hold it by reference and are called
        // only inside this render.
        ofShapeBatch batch;
        Painter p;
        if (batched) {
            p.rectangle = [&](float x, float y, float w, float h) {
                batch.addRectangle(x, y, w, h);
            };
            p.circle = [&](float x, float y, float r) { batch.addCircle(x, y, r); };
            p.line = [&](float x1, float y1, float x2, float y2) { batch.addLine(x1, y1, x2, y2); };
            p.text = [&](const ofTrueTypeFont& f, const std::string& s, float x, float y) {
                batch.addString(f, s, x, y);
            };
        } else {
            // Immediate calls draw at once and leave the batch empty.
            p.rectangle = [](float x, float y, float w, float h) { ofDrawRectangle(x, y, w, h); };
            p.circle = [](float x, float y, float r) { ofDrawCircle(x, y, r); };
            p.line = [](float x1, float y1, float x2, float y2) { ofDrawLine(x1, y1, x2, y2); };
            p.text = [](const ofTrueTypeFont& f, const std::string& s, float x, float y) {
                f.drawString(s, x, y);
            };
        }
        // The scene's style changes stay inside this push and pop, and the batch is drawn only
        // after the pop.
        ofPushStyle();
        scene(p);
        ofPopStyle();
        // Drawn before the matrix pop, so the batch is under the same translation and scale as the
        // immediate calls were.
        if (drawing == Drawing::inOrder)
            batch.drawInOrder();
        else
            batch.draw();
        ofPopMatrix();
    });
}

// Returned by value; the caller checks isLoaded itself.
ofTrueTypeFont dataFont(int size) {
    ofTrueTypeFont font;
    font.load("Verdana2.ttf", size, true, true, false, 0.3f, 0);
    return font;
}

}  // namespace

TEST(ShapeBatch, ABatchDrawsThePixelsOfEachShapeAndTextDrawnAloneInItsOrder) {
    const ofTrueTypeFont small = dataFont(9), large = dataFont(16);
    ASSERT_TRUE(small.isLoaded() && large.isLoaded());
    struct Scene {
        const char* what;
        std::function<void(Painter&)> draw;
        bool mapped = false;
    };
    const Scene scenes[] = {
        {"translucent shapes over each other",
         [](Painter& p) {
             ofSetColor(200, 30, 30, 120);
             p.rectangle(10.5f, 10.25f, 80, 50);
             ofSetColor(30, 30, 200, 90);
             p.circle(60, 40, 30.3f);
             // Changed between the two circles, so the second circle must be drawn at 7 segments
             // and the first at the resolution before.
             ofSetCircleResolution(7);
             ofSetColor(0, 150, 0, 200);
             p.circle(120, 90, 20);
             ofSetLineWidth(3);
             ofSetColor(0, 0, 0, 160);
             p.line(5, 115, 150, 3.5f);
         }},
        {"outlines and centred rectangles",
         [](Painter& p) {
             ofNoFill();
             ofSetLineWidth(2);
             ofSetColor(0);
             p.rectangle(20, 20, 60, 40);
             // Centre mode is set after the first rectangle, so it applies only to the second.
             ofSetRectMode(OF_RECTMODE_CENTER);
             ofFill();
             ofSetColor(255, 0, 0, 128);
             p.rectangle(80, 60, 50, 30);
         }},
        {"texts of two fonts between shapes that cover them",
         [&](Painter& p) {
             ofSetColor(80, 80, 80);
             p.rectangle(5, 5, 100, 30);
             ofSetColor(255);
             p.text(small, "/noise/1", 10, 25);
             ofSetColor(0, 0, 255, 100);
             p.rectangle(40, 10, 30, 60);
             ofSetColor(0);
             p.text(large, "Wq", 30, 60);
             ofSetColor(255, 0, 0, 150);
             p.text(small, "again", 45, 58);
             ofSetColor(0, 200, 0, 140);
             p.circle(50, 55, 12);
         }},
        // The layers: texts over shapes and shapes over texts, next to
        // others that touch nothing and may change places.
        {"labelled boxes in a row, each over the last one's label",
         [&](Painter& p) {
             for (int i = 0; i < 6; ++i) {
                 // x steps 22 per box while each box is 40 wide with a 6-wide tab, so neighbours
                 // overlap across; y cycles 8, 25, 42. At i = 1, x is 26 and y is 25.
                 float x = 4.0f + 22.0f * float(i), y = 8.0f + 17.0f * float(i % 3);
                 ofSetColor(60, 60, 110, 200);
                 p.rectangle(x, y, 40, 16);
                 ofSetColor(255);
                 p.text(small, "/node/" + std::to_string(i), x + 2, y + 12);
                 ofSetColor(150);
                 p.rectangle(x + 40, y, 6, 16);
                 p.circle(x, y + 8, 2.5f);
             }
             ofSetColor(0, 0, 0, 200);
             p.text(large, "top", 60, 110);
         }},
        // Triangles reaching past the target's edges are drawn in calls of
        // their own, clipped; the others around them without clipping.
        {"shapes and texts across every edge, between shapes inside",
         [&](Painter& p) {
             ofSetColor(255, 0, 0, 140);
             p.circle(0, 60, 12);
             ofSetColor(0, 0, 255, 140);
             p.rectangle(20, 20, 40, 40);
             ofSetColor(0, 120, 0, 160);
             // Spans x 140 to 180 and y -10 to 130, crossing the right, top and bottom edges of
             // the 160 x 120 frame.
             p.rectangle(140, -10, 40, 140);
             ofSetColor(0);
             // Starts left of the frame and ends right of and below it.
             p.line(-20, 5, 180, 115);
             p.text(large, "edge", 130, 8);
             ofSetColor(90, 0, 90, 170);
             p.rectangle(30, 100, 60, 40);
             p.text(small, "inside", 30, 40);
         }},
        {"boxes, a text, a line and a circle under a translation and a scale",
         [&](Painter& p) {
             ofSetColor(200, 30, 30, 120);
             p.rectangle(-25, 10, 60, 50);
             ofSetColor(255);
             p.text(large, "Wq", 0, 40);
             ofSetColor(30, 30, 200, 150);
             p.rectangle(10, 30, 30, 60);
             ofSetColor(0);
             p.line(0, 0, 120, 150);
             p.circle(90, 100, 20);
         },
         true},
        // A shape far out makes the layers' grid coarse; one not a number
        // has the batch drawn in order.
        {"a shape far out and one not a number, beside shapes inside",
         [&](Painter& p) {
             ofSetColor(200, 30, 30, 120);
             p.rectangle(10, 10, 80, 60);
             // Spans x from -3e30 to 3e30.
             p.rectangle(-3e30f, 20, 6e30f, 10);
             // std::nanf gives a quiet NaN as the line's first x.
             p.line(std::nanf(""), 0, 50, 50);
             ofSetColor(0);
             p.text(small, "still drawn", 20, 100);
             ofSetColor(30, 30, 200, 150);
             p.rectangle(40, 30, 60, 60);
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        const ofPixels alone = drawnScene(Drawing::alone, scene.draw, scene.mapped);
        // Counts pixels of the immediate drawing that are not white.
        int inked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if (alone.getColor(x, y) != ofColor(255)) ++inked;
        // More than 500 inked pixels, so the comparisons below cover real drawing.
        EXPECT_GT(inked, 500);
        for (Drawing drawing : {Drawing::batched, Drawing::inOrder}) {
            SCOPED_TRACE(drawing == Drawing::batched ? "in layers" : "in the order of adding");
            const ofPixels batched = drawnScene(drawing, scene.draw, scene.mapped);
            ASSERT_EQ(alone.size(), batched.size());
            // The whole buffer must match byte for byte, with no tolerance.
            EXPECT_EQ(std::memcmp(alone.getData(), batched.getData(), alone.size()), 0);
        }
    }
}
