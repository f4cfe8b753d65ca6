#pragma once
// A page kind whose own controls are not built yet: it lays out its square,
// draws it blank with the module's name, and keeps no data. The module kinds
// derive from it until their pages are built out.

#include "Page.h"

class PlaceholderPage : public Page {
  public:
    // The output kinds, the address of string outputs and whether page-view
    // mouse events reach the page while another is shown.
    PlaceholderPage(bool values, bool multiValues, bool strings, std::string stringAddress,
                    bool mouseWhileHidden) {
        sendsValues = values;
        sendsMultiValues = multiValues;
        sendsStrings = strings;
        address = std::move(stringAddress);
        alwaysReceiveMouse = mouseWhileHidden;
    }

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // The main panel with the module's name as header, and the sort panel.
    void setupGui(const std::string& name) override;
    void update() override;
    void draw() override;
    void drawThumbnail(int x, int y, int w, int h, int margin) override;
    void setPalette(std::vector<ofColor> palette) override { this->palette = std::move(palette); }
    void mouseMoved(int, int) override {}
    void mouseDragged(int, int, int) override {}
    void mousePressed(int, int, int, bool) override {}
    void mouseReleased(int, int, int) override {}
    void mouseScrolled(int) override {}
    bool loadJson(const ofJson&) override { return true; }
    ofJson saveJson() override { return ofJson::object(); }
    void learnParameter(const std::string&, int, int, float) override {}
    void applyMidiMapping(const std::string&, int, int, float) override {}
    void setControl(const std::string&, float) override {}

  protected:
    std::vector<ofColor> palette;
};
