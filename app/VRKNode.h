#pragma once
// The box of a graph node, module or endpoint: its name (the key by which
// connections and routing find it), normalised position, pixel size, ports,
// colour and label font. Copied by value.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofShapeBatch.h"
#include "ofTrueTypeFont.h"

class VRKNode {
  public:
    VRKNode();

    void setup(float x, float y, float height, int inputs, int outputs, const ofTrueTypeFont& font,
               const ofColor& color);
    // The name, with "/" and the id appended when withId; the box's width
    // follows the measured text.
    void setName(const std::string& name, bool withId);
    void setInputEndpoint(bool flag);
    void setOutputEndpoint(bool flag);
    void setId(int value) { id = value; }
    void setPosition(float x, float y) { box.setPosition(x, y); }
    void setTypeKey(const std::string& key) { typeKey = key; }
    // An endpoint whose device is not there: drawn greyed.
    void setOffline(bool flag) { offline = flag; }
    bool isOffline() const { return offline; }
    // An offline endpoint whose port is opening: drawn half greyed.
    void setOpening(bool flag) { opening = flag; }
    bool isOpening() const { return opening; }

    ofRectangle getBox() const { return box; }
    glm::vec2 getPosition() const { return {box.x, box.y}; }
    int getWidth() const { return int(box.width); }
    int getHeight() const { return int(box.height); }
    int getId() const { return id; }
    const std::string& getName() const { return name; }
    const std::string& getTypeKey() const { return typeKey; }
    int getNumInputs() const { return nInputs; }
    int getNumOutputs() const { return nOutputs; }
    bool isInput() const { return isInputEndpoint; }
    bool isOutput() const { return isOutputEndpoint; }
    int getSelectedOutput() const { return selectedOutput; }
    // As placed by the latest drawing; the index must name an existing port.
    ofRectangle getOutputRect(int port) const { return outputRects.at(std::size_t(port)); }
    // The box in window pixels, 30 wide: where connection lines end.
    ofRectangle getInputArea() const;
    // The box in window pixels.
    ofRectangle pixelBox() const;

    void draw();
    // Adds to the batch what draw draws, in the same order and the same
    // pixels, placing the ports as draw does.
    void draw(ofShapeBatch& batch);
    // 0 box, 1 output port, -1 nothing; points on a border are outside.
    int hitTest(int x, int y, bool select);

  private:
    // The box's colour: greyed offline, half greyed while opening.
    ofColor fillColor() const;
    bool isInputEndpoint = false;
    bool isOutputEndpoint = false;
    bool offline = false;
    bool opening = false;
    int nInputs = 0;
    int nOutputs = 0;
    int selectedOutput = -1;
    int portSize = 10;
    ofRectangle box{0, 0, 50, 30};
    std::vector<ofRectangle> outputRects;
    ofTrueTypeFont font;
    ofColor color{80, 80, 80, 255};
    std::string name = "VRKNode";
    std::string typeKey;
    int id = 0;
};
