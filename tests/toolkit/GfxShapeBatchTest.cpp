#include <cstring>
#include <functional>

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

ofPixels drawnScene(bool batched, const std::function<void(Painter&)>& scene) {
    return renderToPixels(160, 120, [&] {
        ofBackground(255);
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
            p.rectangle = [](float x, float y, float w, float h) { ofDrawRectangle(x, y, w, h); };
            p.circle = [](float x, float y, float r) { ofDrawCircle(x, y, r); };
            p.line = [](float x1, float y1, float x2, float y2) { ofDrawLine(x1, y1, x2, y2); };
            p.text = [](const ofTrueTypeFont& f, const std::string& s, float x, float y) {
                f.drawString(s, x, y);
            };
        }
        ofPushStyle();
        scene(p);
        ofPopStyle();
        batch.draw();
    });
}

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
    };
    const Scene scenes[] = {
        {"translucent shapes over each other",
         [](Painter& p) {
             ofSetColor(200, 30, 30, 120);
             p.rectangle(10.5f, 10.25f, 80, 50);
             ofSetColor(30, 30, 200, 90);
             p.circle(60, 40, 30.3f);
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
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        const ofPixels alone = drawnScene(false, scene.draw);
        const ofPixels batched = drawnScene(true, scene.draw);
        ASSERT_EQ(alone.size(), batched.size());
        int inked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if (alone.getColor(x, y) != ofColor(255)) ++inked;
        EXPECT_GT(inked, 500);
        EXPECT_EQ(std::memcmp(alone.getData(), batched.getData(), alone.size()), 0);
    }
}
