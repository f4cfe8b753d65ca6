/*
 * Gives a page with no controls of its own a layout and a drawing: setup fits the square into the
 * window space left of the panel, two panels start hidden and disabled, update lets only the main
 * one follow whether the page is shown, and draw paints the square white with a dark strip for the
 * panel.
 */
#include "PlaceholderPage.h"

#include "PageTheme.h"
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

void PlaceholderPage::setupGui(const std::string& name) {
    auto theme = std::make_shared<PageTheme>();
    panel = std::make_unique<PagePanel>();
    panel->addHeader(name, false);
    sortPanel = std::make_unique<PagePanel>();
    sortPanel->addHeader("Select features", false);
    for (PagePanel* p : {panel.get(), sortPanel.get()}) {
        p->setAutoDraw(false);
        p->setTheme(theme);
        p->setOpacity(0.5f);
        p->setWidth(panelWidth, 0.3f);
        p->setVisible(false);
        p->setEnabled(false);
    }
    // The main panel sits right of the square; the sort panel sits over the square's left edge.
    panel->setPosition(int(square.x + square.width), 0);
    sortPanel->setPosition(int(square.x), 0);
}

void PlaceholderPage::update() {
    // Only the page on screen shows and takes input.
    panel->setVisible(shown);
    panel->setEnabled(shown);
    panel->update();
}

void PlaceholderPage::draw() {
    ofPushStyle();
    ofSetColor(255);
    ofDrawRectangle(square);
    ofSetColor(50);
    ofDrawRectangle(square.x + square.width, 0, float(panelWidth), square.height);
    ofPopStyle();
    panel->draw();
}

void PlaceholderPage::drawThumbnail(int x, int y, int w, int h, int margin) {
    ofPushStyle();
    ofSetColor(255);
    // The card is inset by half the margin on each side: x 0, width 100 and margin 10 give a card
    // from 5 to 95.
    ofDrawRectangle(float(x + margin / 2), float(y + margin / 2), float(w - margin),
                    float(h - margin));
    ofSetColor(0);
    font.drawString(getHeaderLabel(), float(x + margin + 4), float(y + margin + 14));
    ofPopStyle();
}
