/*
 * Checks ofShader loading and uniforms, and uses instanced cones with the depth test to split a
 * frame buffer into nearest-apex cells. renderCones builds one cone mesh and gives each instance
 * its colour through a colour divisor and its placement through matrices in a buffer texture, then
 * renders with a test shader. expectNearestApexColours compares each clearly decided pixel with
 * the nearest apex found by distance on the CPU. The other tests load shaders from the test data
 * folder and judge them by the pixels drawn, including the built-in drawing after an ended or
 * empty shader.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "GlTestWindow.h"
#include "LogCapture.h"
#include "of3dPrimitives.h"
#include "ofBufferObject.h"
#include "ofShader.h"
#include "ofTexture.h"

namespace {

std::string shaderFile(const std::string& name) {
    return std::string(ORVANE_TEST_DATA) + "/shaders/" + name;
}

// Renders one cone per apex, each in its own colour, into a w x h frame buffer
// with the depth test on, the way the Voronoi cells are rendered.
ofPixels renderCones(int w, int h, const std::vector<glm::vec2>& apexes,
                     const std::vector<ofColor>& colors) {
    const float coneHeight = 25;
    // The base radius is 1.5 times the width, more than the diagonal of a square frame (about 1.41
    // times the width), so one cone reaches every pixel from any apex inside it.
    ofConePrimitive cone(1.5f * float(w), coneHeight, 64, 6, 2, OF_PRIMITIVE_TRIANGLE_STRIP);
    ofVboMesh mesh = cone.getMesh();
    mesh.setUsage(GL_STATIC_DRAW);
    for (const auto& c : colors)
        mesh.addColor(ofFloatColor(c));
    mesh.setColorDivisor(1);

    std::vector<glm::mat4> matrices;
    for (auto p : apexes) {
        // Each instance is moved to its apex in x and y and back by half the cone height in z,
        // then turned 270 degrees about x.
        glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(p.x, p.y, -coneHeight * 0.5f));
        matrices.push_back(glm::rotate(m, glm::radians(270.0f), glm::vec3(1, 0, 0)));
    }
    ofBufferObject buffer;
    // The matrices are stored one after another; each 16-float mat4 fills four RGBA32F texels of
    // the buffer texture.
    buffer.allocate(matrices.size() * sizeof(glm::mat4), matrices.data(), GL_STREAM_DRAW);
    ofTexture transforms;
    transforms.allocateAsBufferTexture(buffer, GL_RGBA32F);

    ofShader shader;
    EXPECT_TRUE(shader.load(shaderFile("instanced.vert"), shaderFile("instanced.frag")));
    return renderToPixels(w, h, [&] {
        // With the depth test on, each pixel keeps the surface of one cone only, which gives that
        // pixel the colour of its cell.
        ofEnableDepthTest();
        shader.begin();
        shader.setUniformTexture("tex", transforms, 0);
        mesh.drawInstanced(OF_MESH_FILL, int(apexes.size()));
        shader.end();
        ofDisableDepthTest();
    });
}

// Checks every pixel whose nearest apex is clearly nearer than the second
// nearest (by two pixels) against that apex's colour.
void expectNearestApexColours(int w, int h, const std::vector<glm::vec2>& apexes,
                              const std::vector<ofColor>& colors) {
    ofPixels px = renderCones(w, h, apexes, colors);
    int checked = 0, wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are measured from pixel centres, not from pixel corners.
            glm::vec2 centre(x + 0.5f, y + 0.5f);
            float best = 1e9f, second = 1e9f;
            std::size_t nearest = 0;
            for (std::size_t i = 0; i < apexes.size(); ++i) {
                float d = glm::distance(centre, apexes[i]);
                if (d < best) {
                    // The old best moves down to second before it is replaced.
                    second = best, best = d, nearest = i;
                } else if (d < second) {
                    second = d;
                }
            }
            // With a single apex, second stays 1e9 and every pixel is checked. With apexes (16,
            // 32) and (48, 32), x 31 gives 15.5 and 16.5, a margin of 1, and is skipped; x 30
            // gives 14.5 and 17.5 and is checked.
            if (second - best < 2.0f) continue;
            ++checked;
            if (!colorNear(px.getColor(x, y), colors[nearest], 1)) ++wrong;
        }
    // More than half the frame must be judged, or passing would say little.
    EXPECT_GT(checked, w * h / 2);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels checked";
}

}  // namespace

TEST(InstancedCones, PartitionTheFrameBufferByNearestApex) {
    const std::vector<ofColor> colors = {
        ofColor(255, 0, 0),   ofColor(0, 255, 0),   ofColor(0, 0, 255), ofColor(255, 255, 0),
        ofColor(0, 255, 255), ofColor(128, 0, 128), ofColor(20, 40, 60)};
    // One cone covers everything.
    expectNearestApexColours(64, 64, {{10, 50}}, {colors[0]});
    // Two cones split the square down the middle.
    expectNearestApexColours(64, 64, {{16, 32}, {48, 32}}, {colors[0], colors[1]});
    // Cones at and beyond the edges still own their cells.
    expectNearestApexColours(96, 96, {{0, 0}, {96, 96}, {90, 5}, {30, 70}},
                             {colors[0], colors[1], colors[2], colors[3]});
    // A fixed seed gives the same seven scattered apexes on every run, inside the 128 x 128 frame.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0, 128);
    std::vector<glm::vec2> scattered;
    for (int i = 0; i < 7; ++i)
        scattered.push_back({unit(random), unit(random)});
    expectNearestApexColours(128, 128, scattered, colors);
}

TEST(Shader, SetsIntFloatAndVec2Uniforms) {
    ofShader shader;
    ASSERT_TRUE(shader.load(shaderFile("uniforms.vert"), shaderFile("uniforms.frag")));
    ofPixels px = renderToPixels(40, 10, [&] {
        shader.begin();
        shader.setUniform1i("redLevel", 100);
        shader.setUniform1f("green", 0.5f);
        shader.setUniform2f("u_resolution", 40, 10);
        shader.setUniform1f("noSuchUniform", 1);  // ignored
        ofDrawRectangle(0, 0, 40, 10);
        shader.end();
        ofSetColor(0);
        ofDrawRectangle(0, 8, 40, 2);  // the built-in shader again after end
    });
    // Red comes from the int uniform, and green 0.5 reads back as 128; blue is expected to differ
    // between x 5 and x 35.
    EXPECT_TRUE(colorNear(px.getColor(5, 5), ofColor(100, 128, 0), 1));
    EXPECT_TRUE(colorNear(px.getColor(35, 5), ofColor(100, 128, 255), 1));
    EXPECT_TRUE(colorNear(px.getColor(5, 9), ofColor(0)));
}

TEST(Shader, MissingOrFaultyFilesAreLoggedAndLeaveTheShaderEmpty) {
    struct Case {
        std::string vertex, fragment;
    };
    const Case cases[] = {{shaderFile("missing.vert"), shaderFile("uniforms.frag")},
                          {shaderFile("uniforms.vert"), shaderFile("missing.frag")},
                          {shaderFile("uniforms.vert"), shaderFile("broken.frag")}};
    for (const auto& c : cases) {
        // A fresh capture for each case, so a logged line belongs to that pair of files.
        LogCapture log;
        ofShader shader;
        EXPECT_FALSE(shader.load(c.vertex, c.fragment)) << c.fragment;
        EXPECT_FALSE(shader.isLoaded());
        EXPECT_FALSE(log.lines().empty());
        // Begun while empty, it changes nothing: the built-in shader draws.
        ofPixels px = renderToPixels(10, 10, [&] {
            shader.begin();
            ofSetColor(0, 0, 255);
            ofDrawRectangle(0, 0, 10, 10);
            shader.end();
        });
        EXPECT_TRUE(colorNear(px.getColor(5, 5), ofColor(0, 0, 255)));
    }
}
