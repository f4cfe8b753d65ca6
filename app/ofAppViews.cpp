// The graph view, the single-page view and the grid view.

#include <algorithm>
#include <cmath>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

void ofApp::drawGraph() {
    ofPushStyle();
    if (connecting) drawPendingConnection();
    for (const auto& c : graph.connections())
        drawConnections(c);
    for (auto& module : graph.modules())
        module->node().draw();
    for (auto& node : graph.inputNodes())
        node.draw();
    for (auto& node : graph.outputNodes())
        node.draw();
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    ofSetColor(tileHovered ? ofColor(255) : ofColor(255, 150));
    tileIcon.draw(w - (tileIcon.getWidth() + float(tileMargin)),
                  h - (tileIcon.getHeight() + float(tileMargin)));
    ofSetColor(0);
    if (menu) menu->draw();
    ofPopStyle();
}

void ofApp::drawConnections(const Connection& c) {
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
    ofPushStyle();
    ofSetColor(c.isDump ? ofColor(255, 0, 0) : ofColor(0));
    ofDrawLine(source.x + 0.5f * source.width, source.y + 0.5f * source.height, target.x,
               target.y + 0.5f * target.height);
    ofPopStyle();
}

void ofApp::drawPendingConnection() {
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
    if (!found) return;
    ofPushStyle();
    ofSetColor(0);
    ofDrawLine(port.x + port.width, port.y + 0.5f * port.height, float(mouseX), float(mouseY));
    ofPopStyle();
}

void ofApp::drawPageView() {
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    ofPushStyle();
    ofSetColor(0);
    ofDrawRectangle(0, 0, w, h);
    for (auto& module : graph.modules())
        if (module->isSelected()) module->draw();
    if (pageLeft <= 80) {
        edgeArrowsActive = false;
        ofPopStyle();
        return;
    }
    edgeArrowsActive = true;
    ofSetColor(mouseX < 40 ? 35 : 0);
    ofDrawRectangle(0, 0, float(pageLeft), h);
    ofSetColor(float(mouseX) > w - 40 ? 35 : 0);
    ofDrawRectangle(float(pageRight), 0, w - float(pageRight), h);
    ofSetColor(60);
    ofDrawTriangle(10, h / 2, 40, h / 2 + 30, 40, h / 2 - 30);
    ofDrawTriangle(w - 10, h / 2, w - 40, h / 2 + 30, w - 40, h / 2 - 30);
    ofPopStyle();
}

void ofApp::drawGrid() {
    int n = int(graph.modules().size());
    if (n == 0) return;
    int w = ofGetWidth(), h = ofGetHeight();
    ofPushStyle();
    ofSetColor(0);
    gridColumns = std::min(gridMaxColumns, n);
    gridRows = int(std::ceil(double(n) / double(gridColumns)));
    int tile = std::min(w / gridColumns, h / gridRows) - 10;
    int gapX = int(std::floor(double(w - gridColumns * tile) / double(gridColumns + 1)));
    int gapY = int(std::floor(double(h - gridRows * tile) / double(gridRows + 1)));
    for (int k = 0; k < n; ++k) {
        int r = k / gridColumns, c = k % gridColumns;
        graph.modules()[std::size_t(k)]->drawThumbnail(gapX * (c + 1) + c * tile,
                                                       gapY * (r + 1) + r * tile, tile, tile, 4);
    }
    ofPopStyle();
}
