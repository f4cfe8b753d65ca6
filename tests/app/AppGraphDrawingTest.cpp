// The graph view drawn as one batch, in layers and in the order of adding,
// against the same view drawn one call a shape, pixel for pixel, over a
// scripted run of edits and moves. Its own
// program: the pixels are read from frame buffers of the first window the
// process makes.

#include <gtest/gtest.h>

#include <functional>

#include "AppHarness.h"
#include "ofFbo.h"

namespace {

ofPixels drawnGraph(AppHarness& h, ofApp::GraphDrawing drawing) {
    h.app->graphDrawing = drawing;
    return h.drawnFrame();
}

int differingPixels(const ofPixels& a, const ofPixels& b) {
    int n = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x)
            if (a.getColor(x, y) != b.getColor(x, y)) ++n;
    return n;
}

int pixelsUnlike(const ofPixels& a, const ofColor& background) {
    int n = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x)
            if (a.getColor(x, y) != background) ++n;
    return n;
}

// One module of every kind, two offline MIDI nodes, connections plain and
// dump, two modules overlapping, one selected.
void buildPatch(ofApp& app) {
    const char* kinds[] = {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"};
    for (int i = 0; i < 6; ++i)
        app.addModule(kinds[i], 0.1f + 0.13f * float(i), 0.2f + 0.1f * float(i % 3));
    app.addModule("interpolate", 0.12f, 0.215f);  // over the first
    app.addMidiIn("no such device in", 0.02f, 0.7f);
    app.addMidiOut("no such device out", 0.6f, 0.8f);
    const auto& m = app.graph.modules();
    auto connect = [&](const std::string& from, const std::string& to, bool toOutput, bool dump,
                       bool fromInput) {
        Connection c;
        c.fromId = from;
        c.toId = to;
        c.toOutputNode = toOutput;
        c.isDump = dump;
        c.fromInputNode = fromInput;
        app.graph.connect(c);
    };
    for (std::size_t i = 0; i + 1 < 6; ++i)
        connect(m[i]->node().getName(), m[i + 1]->node().getName(), false, false, false);
    connect(app.graph.inputNodes().front().getName(), m[2]->node().getName(), false, false, true);
    connect(m[4]->node().getName(), app.graph.outputNodes().front().getName(), true, true, false);
    m[3]->setSelected(true);
}

}  // namespace

TEST(GraphDrawing, TheBatchedGraphViewShowsTheSamePixelsAsOneCallAShape) {
    AppHarness h;
    REQUIRE_APP(h);
    buildPatch(*h.app);
    ASSERT_TRUE(h.app->graph.inputNodes().front().isOffline()) << "drawn grey";
    ASSERT_TRUE(h.app->graph.outputNodes().front().isOffline());
    h.frame(2);

    auto port = [&](int module) {
        ofRectangle r = h.app->graph.modules().at(std::size_t(module))->node().getOutputRect(0);
        return glm::ivec2(int(r.x + r.width / 2), int(r.y + r.height / 2));
    };
    auto moveNode = [&](int module, float x, float y) {
        return [&h, module, x, y] {
            h.app->graph.modules().at(std::size_t(module))->node().setPosition(x, y);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"as built", [] {}},
        {"a port hovered", [&] { h.loop().notifyMouseMoved(port(1).x, port(1).y); }},
        {"a node moved, its lines still at its old ports", moveNode(2, 0.45f, 0.55f)},
        {"a connection being made",
         [&] {
             h.press(port(0).x, port(0).y);
             h.loop().notifyMouseMoved(700, 500);
         }},
        {"a node moved onto another", moveNode(5, 0.14f, 0.22f)},
        {"the pointer off every port", [&] { h.loop().notifyMouseMoved(5, 5); }},
        // Shapes reaching past the window's edges are drawn in calls of
        // their own; the rest of the batch in between.
        {"modules added on the left and right edges, connected",
         [&] {
             h.app->addModule("trigger", 0.0f, 0.05f);
             h.app->addModule("noise", 0.95f, 0.9f);
             const auto& m = h.app->graph.modules();
             Connection c;
             c.fromId = m[m.size() - 2]->node().getName();
             c.toId = m[m.size() - 1]->node().getName();
             h.app->graph.connect(c);
             c.fromId = m[m.size() - 1]->node().getName();
             c.toId = m[0]->node().getName();
             h.app->graph.connect(c);
             h.frame();  // the new ports placed, for every drawing below alike
         }},
        {"a node renamed, its box wider, over its neighbour",
         [&] { h.app->graph.inputNodes().front().setName("a much longer device name", false); }},
        {"a module removed",
         [&] {
             h.app->graph.removeModule(1);
             h.frame();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Both drawings start from the ports the previous frame placed: the
        // connection lines are drawn to those before the nodes place them.
        std::vector<glm::vec2> before;
        for (auto& module : h.app->graph.modules())
            before.push_back(module->node().getPosition());
        step.edit();
        std::vector<glm::vec2> after;
        for (auto& module : h.app->graph.modules())
            after.push_back(module->node().getPosition());
        // A step that adds or removes modules draws a frame itself.
        auto place = [&](const std::vector<glm::vec2>& at) {
            if (before.size() != after.size()) return;
            for (std::size_t i = 0; i < at.size(); ++i)
                h.app->graph.modules()[i]->node().setPosition(at[i].x, at[i].y);
        };
        const ofPixels reference = drawnGraph(h, ofApp::GraphDrawing::oneByOne);
        place(before);
        drawnGraph(h, ofApp::GraphDrawing::oneByOne);
        place(after);
        const ofPixels inOrder = drawnGraph(h, ofApp::GraphDrawing::batchedInOrder);
        place(before);
        drawnGraph(h, ofApp::GraphDrawing::oneByOne);
        place(after);
        const ofPixels batched = drawnGraph(h, ofApp::GraphDrawing::batched);
        EXPECT_GT(pixelsUnlike(batched, ofColor(255)), 5000) << "nodes, labels and lines drawn";
        EXPECT_EQ(differingPixels(reference, inOrder), 0) << "in the order of adding";
        EXPECT_EQ(differingPixels(reference, batched), 0) << "in layers";
        h.frame();
    }
}
