#include "PlaceholderPage.h"

#include "ofAppRunner.h"
#include "ofGraphics.h"

void PlaceholderPage::setup(const std::string& name, int /*mapWidth*/, int /*mapHeight*/, int width,
                            ofTrueTypeFont pageFont, int bound) {
    panelWidth = width;
    font = std::move(pageFont);
    queueBound = bound;
    square = fitSquare(ofGetWidth() - panelWidth, ofGetHeight());
    setupGui(name);
}

void PlaceholderPage::draw() {
    ofPushStyle();
    ofSetColor(255);
    ofDrawRectangle(square);
    ofSetColor(50);
    ofDrawRectangle(square.x + square.width, 0, float(panelWidth), square.height);
    ofSetColor(255);
    font.drawString(getHeaderLabel(), square.x + square.width + 10, 20);
    ofPopStyle();
}

void PlaceholderPage::drawThumbnail(int x, int y, int w, int h, int margin) {
    ofPushStyle();
    ofSetColor(255);
    ofDrawRectangle(float(x + margin / 2), float(y + margin / 2), float(w - margin),
                    float(h - margin));
    ofSetColor(0);
    font.drawString(getHeaderLabel(), float(x + margin + 4), float(y + margin + 14));
    ofPopStyle();
}
