// The immediate draws go through a program of their own per kind of draw
// (plain colour, texture, glyphs; a colour a vertex or one for the draw).
// Every kind must give exactly the pixels of the one program that chooses
// by uniforms.

#include <cstring>
#include <functional>
#include <string>

#include "GlTestWindow.h"
#include "ofFbo.h"
#include "ofGLRenderer.h"
#include "ofImage.h"
#include "ofMesh.h"
#include "ofTrueTypeFont.h"

namespace {

// The scene drawn through the programs of each kind, or through the one.
ofPixels drawnThrough(bool oneProgram, const std::function<void()>& scene) {
    // The renderer is one shared instance, so the flag set here must be put back after rendering
    // for the draws that follow.
    ofgl::Renderer& renderer = ofgl::Renderer::get();
    // With true every draw goes through the program that chooses by uniforms; with false each kind
    // of draw uses its own program.
    renderer.oneProgram = oneProgram;
    ofPixels pixels = renderToPixels(160, 120, [&] {
        // A ground that no two colours share, for the blends to show on.
        ofVboMesh ground;
        ground.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
        // The strip covers the whole 160 x 120 frame with a different colour at each corner,
        // interpolated between them, so a blend at any pixel starts from a colour that varies
        // across the frame.
        const glm::vec3 corners[] = {{0, 0, 0}, {160, 0, 0}, {0, 120, 0}, {160, 120, 0}};
        const ofFloatColor colours[] = {
            {1, 0.9f, 0.2f, 1}, {0.1f, 0.6f, 1, 1}, {0.8f, 0.2f, 0.5f, 1}, {0.3f, 1, 0.4f, 1}};
        for (int i = 0; i < 4; ++i) {
            ground.addVertex(corners[i]);
            ground.addColor(colours[i]);
        }
        ground.draw();
        ofPushMatrix();
        // A fractional translation and an uneven scale put the scene's edges between pixel
        // centres, where any rounding difference between programs would show.
        ofTranslate(7.5f, -3.25f);
        ofScale(1.3f, 0.85f);
        scene();
        ofPopMatrix();
    });
    // The flag is set back to false, not to the value it had before the call.
    renderer.oneProgram = false;
    return pixels;
}

// Counts pixels whose colours differ at all, over a's size; b must be at least as large as a.
std::size_t differingPixels(const ofPixels& a, const ofPixels& b) {
    std::size_t count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getColor(x, y) != b.getColor(x, y)) ++count;
    return count;
}

// A picture with a colour and an alpha of its own in every pixel.
ofImage patterned(int w, int h) {
    ofPixels pixels;
    pixels.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    // Channel values wrap at 256 and alpha is 40 + (x * y) % 216, so it stays within 40..255; at
    // (2, 3) the pixel is 74, 159, 55 with alpha 46.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.setColor(x, y,
                            ofColor(std::uint8_t(x * 37), std::uint8_t(y * 53),
                                    std::uint8_t((x + y) * 11), std::uint8_t(40 + (x * y) % 216)));
    ofImage image;
    image.setFromPixels(pixels);
    return image;
}

}  // namespace

TEST(Programs, EveryKindOfDrawGivesThePixelsOfTheOneProgramThatChoosesByUniforms) {
    ofTrueTypeFont font;
    font.load("Verdana2.ttf", 11, true, true, false, 0.3f, 0);
    ASSERT_TRUE(font.isLoaded());
    const ofImage image = patterned(23, 17);
    ofFbo drawnInto;
    // A 30 x 20 frame buffer cleared to a translucent green under a translucent red circle, so its
    // texture carries alpha of its own when drawn.
    drawnInto.allocate(30, 20);
    drawnInto.begin();
    ofClear(20, 200, 90, 160);
    ofSetColor(250, 10, 10, 200);
    ofDrawCircle(15, 10, 8);
    drawnInto.end();

    struct Scene {
        const char* what;
        std::function<void()> draw;
    };
    const Scene scenes[] = {
        {"shapes and outlines in opaque and translucent colours",
         [] {
             ofSetColor(200, 30, 30);
             ofDrawRectangle(10.5f, 10.25f, 40, 30);
             ofSetColor(30, 30, 200, 97);
             ofDrawCircle(60, 40, 30.3f);
             ofSetColor(0, 150, 0, 201);
             ofDrawTriangle(5, 100, 70, 90, 30, 60);
             ofSetLineWidth(3);
             ofSetColor(0, 0, 0, 163);
             ofDrawLine(5, 115, 110, 3.5f);
             ofNoFill();
             ofSetColor(255, 255, 255, 129);
             ofDrawRectangle(70, 50, 40, 30);
             ofDrawEllipse(90, 30, 30, 14);
         }},
        {"an image and a frame buffer stretched and tinted",
         [&] {
             ofSetColor(255);
             image.draw(3, 4, 50.5f, 40);
             ofSetColor(180, 240, 100, 170);
             image.draw(40, 30, 23, 17);
             ofSetColor(255, 255, 255, 211);
             drawnInto.draw(70, 60, 45, 33);
         }},
        {"text of a font and of the bitmap font, in colours with alpha",
         [&] {
             ofSetColor(20, 20, 90);
             font.drawString("/noise/1 Wq", 4, 20);
             ofSetColor(230, 40, 40, 150);
             font.drawString("glyphs", 30, 50);
             ofSetColor(0, 0, 0, 222);
             ofDrawBitmapString("bitmap 123", 10, 80);
         }},
        {"meshes with a colour a vertex, a colour an instance and none",
         [] {
             ofVboMesh fan;
             fan.setMode(OF_PRIMITIVE_TRIANGLES);
             const glm::vec3 points[] = {{10, 10, 0}, {90, 20, 0}, {40, 90, 0}};
             const ofFloatColor colours[] = {{1, 0, 0, 0.7f}, {0, 1, 0, 0.4f}, {0, 0, 1, 0.9f}};
             for (int i = 0; i < 3; ++i) {
                 fan.addVertex(points[i]);
                 fan.addColor(colours[i]);
             }
             fan.draw();
             ofVboMesh instanced;
             instanced.setMode(OF_PRIMITIVE_TRIANGLES);
             for (const glm::vec3& p :
                  {glm::vec3(60, 60, 0), glm::vec3(110, 70, 0), glm::vec3(80, 110, 0)})
                 instanced.addVertex(p);
             // Divisor 1 advances the colour once per instance; both instances use the same three
             // vertices, so the second colour blends over the first.
             instanced.setColorDivisor(1);
             instanced.addColor({0.9f, 0.5f, 0.1f, 0.3f});
             instanced.addColor({0.2f, 0.1f, 0.8f, 0.45f});
             instanced.drawInstanced(OF_MESH_FILL, 2);
             ofVboMesh plain;
             plain.setMode(OF_PRIMITIVE_TRIANGLES);
             for (const glm::vec3& p :
                  {glm::vec3(100, 5, 0), glm::vec3(115, 40, 0), glm::vec3(85, 35, 0)})
                 plain.addVertex(p);
             // This mesh has no colours, so the draw colour set here is what it is drawn in.
             ofSetColor(10, 120, 160, 190);
             plain.draw();
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        // Each scene is drawn in both modes over the same ground and under the same transform.
        const ofPixels one = drawnThrough(true, scene.draw);
        const ofPixels own = drawnThrough(false, scene.draw);
        ASSERT_EQ(one.getWidth(), own.getWidth());
        // The scene drew something over the ground.
        EXPECT_NE(differingPixels(one, drawnThrough(true, [] {})), 0u);
        // Exact equality: not one pixel may differ between the two modes.
        EXPECT_EQ(differingPixels(one, own), 0u);
    }
}
