// A small demo of the platform layer: shapes, text, an image and a frame
// buffer in one window. Escape or closing the window quits.

#include <cmath>
#include <memory>

#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofTime.h"
#include "ofTrueTypeFont.h"

namespace {

// update draws into fbo_ every frame, so fbo_ needs the allocation done in setup. Until then,
// begin draws to the current target instead.
class DemoApp : public ofBaseApp {
  public:
    void setup() override {
        ofSetWindowTitle("Orvane - platform demo");
        ofSetFrameRate(60);
        font_.load("Verdana2.ttf", 14, true, true);
        image_.load("tile_icon.png");
        fbo_.allocate(200, 200);
    }

    void update() override {
        // A frame buffer redrawn every frame: a wandering dot over rings.
        float t = ofGetElapsedTimef();
        fbo_.begin();
        ofClear(240, 240, 250, 255);
        ofNoFill();
        ofSetColor(120, 120, 200);
        // Rings of radius 20 to 100 in steps of 20 around the buffer's centre (100, 100). The
        // largest ring touches the edges.
        for (int r = 20; r <= 100; r += 20)
            ofDrawCircle(100, 100, float(r));
        ofFill();
        ofSetColor(200, 40, 40);
        // The two noise inputs use offsets 1000 apart, so x and y wander separately. Scaling by
        // the buffer's 200 pixels keeps a 0..1 result inside it.
        ofDrawCircle(200 * ofNoise(t * 0.3f, 0.0f), 200 * ofNoise(t * 0.3f, 1000.0f), 8);
        fbo_.end();
    }

    void draw() override {
        ofBackground(255);
        ofSetColor(30, 30, 70, 190);
        ofDrawRectangle(40, 40, 160, 30);
        ofSetColor(30, 125, 30, 190);
        ofDrawRectangle(40, 100, 160, 30);
        ofSetColor(150);
        ofDrawCircle(40, 115, 3);
        ofSetColor(0);
        ofSetLineWidth(2);
        ofDrawLine(200, 55, 260, 115);
        ofSetColor(60);
        ofDrawTriangle(860, 300, 830, 330, 830, 270);
        ofSetColor(150, 150, 255, 100);
        ofDrawEllipse(120, 260, 160, 80);

        ofSetColor(255);
        // Places the label in the rectangle at (40, 40) of size 160 x 30. It starts 8% of the
        // width in from the left, and its baseline sits 0.375 line heights below the rectangle's
        // middle y of 55.
        font_.drawString("/interpolate/1", 40 + 0.08f * 160, 55 + 0.375f * font_.getLineHeight());
        ofSetColor(0);
        font_.drawString("Orvane platform layer: shapes, text, images, frame buffers", 40, 360);
        ofDrawBitmapString("bitmap font 0123", 40, 390);

        ofSetColor(255);
        // The image and then the frame buffer are each drawn at two sizes, stretched to the width
        // and height given.
        image_.draw(350, 40, 60, 60);
        image_.draw(430, 40, 30, 30);
        fbo_.draw(600, 40, 200, 200);
        fbo_.draw(600, 400, 100, 100);
    }

  private:
    ofTrueTypeFont font_;
    ofImage image_;
    ofFbo fbo_;
};

}  // namespace

int main() {
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    // If the window cannot be created, the program exits with status 1 and no app is run.
    if (!ofCreateWindow(settings)) return 1;
    return ofRunApp(std::make_shared<DemoApp>());
}
