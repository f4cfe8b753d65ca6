// The graph view, the single-page view and the grid view.

#include <algorithm>
#include <cmath>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

// Connections are drawn before the nodes, so each node covers the ends of its lines. In oneByOne
// mode every shape is its own draw call; otherwise all shapes are added to graphBatch and drawn
// together at the end, in adding order for batchedInOrder and through graphBatch.draw() for any
// other mode.
void ofApp::drawGraph() {
    ofPushStyle();
    glm::vec2 from, to;
    if (graphDrawing == GraphDrawing::oneByOne) {
        if (connecting && pendingConnectionLine(from, to)) {
            ofSetColor(0);
            ofDrawLine(from.x, from.y, to.x, to.y);
        }
        for (const auto& c : graph.connections()) {
            auto [a, b] = connectionLine(c);
            // Dump connections are red and all others are black; the colour set before each add is
            // the one the batch records.
            ofSetColor(c.isDump ? ofColor(255, 0, 0) : ofColor(0));
            ofDrawLine(a.x, a.y, b.x, b.y);
        }
        for (auto& module : graph.modules())
            module->node().draw();
        for (auto& node : graph.inputNodes())
            node.draw();
        for (auto& node : graph.outputNodes())
            node.draw();
    } else {
        // Some three hundred small shapes: one call each cost the software
        // renderer a buffer upload each, most of the frame.
        graphBatch.clear();
        if (connecting && pendingConnectionLine(from, to)) {
            ofSetColor(0);
            graphBatch.addLine(from.x, from.y, to.x, to.y);
        }
        // The lines meet the ports where the previous frame placed them,
        // before the nodes below place them again.
        for (const auto& c : graph.connections()) {
            auto [a, b] = connectionLine(c);
            ofSetColor(c.isDump ? ofColor(255, 0, 0) : ofColor(0));
            graphBatch.addLine(a.x, a.y, b.x, b.y);
        }
        for (auto& module : graph.modules())
            module->node().draw(graphBatch);
        for (auto& node : graph.inputNodes())
            node.draw(graphBatch);
        for (auto& node : graph.outputNodes())
            node.draw(graphBatch);
        if (graphDrawing == GraphDrawing::batchedInOrder)
            graphBatch.drawInOrder();
        else
            graphBatch.draw();
    }
    // The tile icon sits tileMargin in from the bottom-right corner: with a 900 px width, a 32 px
    // icon and a margin of 10, x is 858. It is fully opaque while hovered and at alpha 150
    // otherwise.
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    ofSetColor(tileHovered ? ofColor(255) : ofColor(255, 150));
    tileIcon.draw(w - (tileIcon.getWidth() + float(tileMargin)),
                  h - (tileIcon.getHeight() + float(tileMargin)));
    ofSetColor(0);
    // The menu is drawn last, so it lies over the graph and the icon.
    if (menu) menu->draw();
    ofPopStyle();
}

// Every module, input node and output node is searched by name, and the last match wins. The
// source is the output rectangle at fromOutput, but only when that index is in range; the target
// is the node's input area. An end that is never matched keeps a default rectangle. The line runs
// from the centre of the output port to the middle of the input area's left edge.
std::pair<glm::vec2, glm::vec2> ofApp::connectionLine(const Connection& c) {
    ofRectangle source, target;
    auto look = [&](VRKNode& node) {
        if (node.getName() == c.fromId && c.fromOutput >= 0 && c.fromOutput < node.getNumOutputs())
            source = node.getOutputRect(c.fromOutput);
        if (node.getName() == c.toId) target = node.getInputArea();
    };
    for (auto& module : graph.modules())
        look(module->node());
    for (auto& node : graph.inputNodes())
        look(node);
    for (auto& node : graph.outputNodes())
        look(node);
    return {{source.x + 0.5f * source.width, source.y + 0.5f * source.height},
            {target.x, target.y + 0.5f * target.height}};
}

// Output nodes are not searched, and the line always starts at output 0. The input-node loop still
// runs after a module has matched, so an input node with the same name would replace that module's
// port.
bool ofApp::pendingConnectionLine(glm::vec2& from, glm::vec2& to) {
    bool found = false;
    ofRectangle port;
    for (auto& module : graph.modules()) {
        VRKNode& node = module->node();
        if (node.getName() == pendingPort.nodeName && node.getNumOutputs() > 0) {
            port = node.getOutputRect(0);
            found = true;
            break;
        }
    }
    for (auto& node : graph.inputNodes()) {
        if (node.getName() == pendingPort.nodeName && node.getNumOutputs() > 0) {
            port = node.getOutputRect(0);
            found = true;
            break;
        }
    }
    // Returning false means the caller draws no pending line.
    if (!found) return false;
    from = {port.x + port.width, port.y + 0.5f * port.height};
    to = {float(mouseX), float(mouseY)};
    return true;
}

// Only selected modules are drawn.
void ofApp::drawPageView() {
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    ofPushStyle();
    // The black ground as a clear, the same pixels as a black rectangle over
    // the window, which cost the software renderer a millisecond a frame.
    ofBackground(0);
    for (auto& module : graph.modules())
        if (module->isSelected()) module->draw();
    // With 80 px or less left of the page there is no room for the side bands. The style is popped
    // here too, so the push stays balanced.
    if (pageLeft <= 80) {
        edgeArrowsActive = false;
        ofPopStyle();
        return;
    }
    edgeArrowsActive = true;
    // A band lightens from 0 to 35 while the mouse is within 40 px of its window edge.
    ofSetColor(mouseX < 40 ? 35 : 0);
    ofDrawRectangle(0, 0, float(pageLeft), h);
    ofSetColor(float(mouseX) > w - 40 ? 35 : 0);
    ofDrawRectangle(float(pageRight), 0, w - float(pageRight), h);
    ofSetColor(60);
    ofDrawTriangle(10, h / 2, 40, h / 2 + 30, 40, h / 2 - 30);
    ofDrawTriangle(w - 10, h / 2, w - 40, h / 2 + 30, w - 40, h / 2 - 30);
    ofPopStyle();
}

// An empty graph draws nothing and leaves gridColumns and gridRows as they were.
void ofApp::drawGrid() {
    int n = int(graph.modules().size());
    if (n == 0) return;
    int w = ofGetWidth(), h = ofGetHeight();
    ofPushStyle();
    ofSetColor(0);
    gridColumns = std::min(gridMaxColumns, n);
    gridRows = int(std::ceil(double(n) / double(gridColumns)));
    // Every row keeps room above its tiles for the modules' names.
    const int nameRow = tileNameHeight();
    // The tile is square, 10 px smaller than the smaller of the column width and the row height
    // less the name band, and never below 1. With 7 modules, 4 columns, a 900x600 window and a 24
    // px band, there are 2 rows and the tile is min(225, 276) - 10 = 215.
    int tile = std::max(1, std::min(w / gridColumns, h / gridRows - nameRow) - 10);
    // The leftover space is split into equal gaps, one more than the columns or rows. In the
    // example, gapX = floor(40/5) = 8 and gapY = floor(122/3) = 40.
    int gapX = int(std::floor(double(w - gridColumns * tile) / double(gridColumns + 1)));
    int gapY = int(std::floor(double(h - gridRows * (tile + nameRow)) / double(gridRows + 1)));
    for (int k = 0; k < n; ++k) {
        int r = k / gridColumns, c = k % gridColumns;
        const int x = gapX * (c + 1) + c * tile;
        // Module 5 in the example is at row 1, column 1: x = 16 + 215 = 231 and y = 80 + 239 + 24
        // = 343. Its name band starts at y - nameRow.
        const int y = gapY * (r + 1) + r * (tile + nameRow) + nameRow;
        ModuleInterface& module = *graph.modules()[std::size_t(k)];
        module.drawThumbnail(x, y, tile, tile, 4);
        drawTileName(module.node().getName(), module.getTileCaption(), x, y - nameRow, tile,
                     nameRow);
    }
    ofPopStyle();
}

int ofApp::tileNameHeight() const {
    return int(std::ceil(font.getLineHeight() + 8 * uiScale));
}

void ofApp::drawTileName(const std::string& name, const std::string& caption, int x, int y,
                         int width, int height) {
    // As the graph view labels the module, on a band over the tile's width;
    // the caption to the right, where the band has room for it.
    const float pad = 4 * uiScale;
    // The baseline centres 0.75 of a line height in the band: with a height of 24 and a line
    // height of 16, it is y + 18.
    const float baseline = float(y) + (float(height) + 0.75f * font.getLineHeight()) * 0.5f;
    ofPushStyle();
    ofFill();
    ofSetColor(20, 20, 20, 220);
    ofDrawRectangle(float(x), float(y), float(width), float(height));
    ofSetColor(255);
    const std::string label = "/" + name;
    font.drawString(label, float(x) + pad, baseline);
    if (!caption.empty()) {
        const float nameRight = float(x) + pad + font.getStringBoundingBox(label, 0, 0).width;
        const float captionWidth = font.getStringBoundingBox(caption, 0, 0).width;
        const float captionX = float(x + width) - pad - captionWidth;
        // The caption is drawn only when it clears the name by more than two pads; otherwise it is
        // left out.
        if (captionX > nameRight + 2 * pad) {
            ofSetColor(170);
            font.drawString(caption, captionX, baseline);
        }
    }
    ofPopStyle();
}
