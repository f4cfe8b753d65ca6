#pragma once
// The map every point module builds on: the points, a map-wide parameter
// table, the output list the page reads each frame, the flags pages switch,
// the selection, a palette and the analysis features offered for the axes.
// T is Point or a record that extends it. Main thread only.

#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Point.h"
#include "ValueMessage.h"
#include "ofColor.h"
#include "ofGraphics.h"
#include "ofRectangle.h"
#include "ofTime.h"
#include "ofTrueTypeFont.h"

// The palette a map starts with: four hues of five shades each.
std::vector<ofColor> initialMapPalette();

// Rescales each axis of the list into 0..1; an axis whose values are all
// equal keeps them.
std::vector<glm::vec2> normalizePositions(const std::vector<glm::vec2>& positions);

// The window position p in unit coordinates of r; an axis of size zero keeps
// p's coordinate. Positions outside r give values outside 0..1.
glm::vec2 normalizeInRect(glm::vec2 p, const ofRectangle& r);

// The text of the selected point's label: each coordinate cut to two
// decimals toward zero, in the default number form, joined by ", ".
std::string selectionLabelText(glm::vec2 position);

template <class T>
class BaseMap {
  public:
    BaseMap() = default;

    // Stores the size and allocates the map's drawing resources.
    virtual void setup(int width, int height) = 0;
    // Once per frame: recomputes the output while active.
    virtual void update() = 0;
    // Into the rectangle (x, y, w, h) of the window.
    virtual void draw(int x, int y, int w, int h, ofTrueTypeFont& font) = 0;
    virtual std::vector<ValueMessage> getOutput() { return output; }

    // Appends the point and returns its index.
    int addPoint(const T& point) {
        points.push_back(point);
        dirty = true;
        return int(points.size()) - 1;
    }
    // A new point at the position carrying the parameter table; returns the
    // new number of points.
    int addPointAt(glm::vec2 position) {
        T point;
        point.setPosition(position);
        point.setParameters(parameterTable);
        addPoint(point);
        return int(points.size());
    }
    void addPointCopy(const Point& point) { addPoint(T(point)); }

    // A name already in the table changes nothing; otherwise the table and
    // every point lacking the name get it with this value.
    void addParameter(const std::string& name, float value) {
        if (parameterTable.count(name)) return;
        parameterTable[name] = value;
        for (auto& point : points)
            if (!point.hasParameter(name)) point.setParameter(name, value);
    }
    void removeParameter(const std::string& name) {
        parameterTable.erase(name);
        for (auto& point : points)
            point.removeParameter(name);
    }
    // Only a name the table already has.
    void setParameter(const std::string& name, float value) {
        auto it = parameterTable.find(name);
        if (it != parameterTable.end()) it->second = value;
    }
    // Only when point i has the name. An index outside the points does nothing.
    void setPointParameter(int i, const std::string& name, float value) {
        if (validIndex(i) && points[i].hasParameter(name)) points[i].setParameter(name, value);
    }
    // Only when point i lacks the name.
    void setPointParameterIfAbsent(int i, const std::string& name, float value) {
        if (validIndex(i) && !points[i].hasParameter(name)) points[i].setParameter(name, value);
    }

    // An index outside the points reads as a default point.
    T getPoint(int i) const { return validIndex(i) ? points[i] : T(); }
    std::vector<T> getPoints() const { return points; }

    // Moves point i and selects it; an index outside the points does nothing.
    void setPosition(int i, glm::vec2 position) {
        if (!validIndex(i)) return;
        points[i].setPosition(position);
        dirty = true;
        selected = i;
        selectTime = clockMillis();
    }

    // (index, distance) of the point nearest to p, the earlier one on ties;
    // (-1, 0) on an empty map. With select it becomes the selected point.
    std::pair<float, float> nearest(glm::vec2 p, bool select) {
        int index = -1;
        float distance = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            float d = glm::distance(points[i].getPosition(), p);
            if (index < 0 || d < distance) {
                index = int(i);
                distance = d;
            }
        }
        if (select) {
            selected = index;
            selectTime = clockMillis();
        }
        return {float(index), distance};
    }

    // Point i becomes the selected one, its label shown for a second from
    // now; an index outside the points selects none. With showLabel false
    // the label's clock is left as it is.
    void select(int i, bool showLabel = true) {
        selected = validIndex(i) ? i : -1;
        if (showLabel) selectTime = clockMillis();
    }
    // No point selected; the label's clock is left as it is.
    void deselect() { selected = -1; }
    // A selection that names no point any more (past the last) becomes none.
    void dropStaleSelection() {
        if (selected >= int(points.size())) selected = -1;
    }

    // Point i goes and the selection with it; while points are left the
    // label's clock is set back, so that no label shows until the next
    // selection. An index outside the points does nothing.
    void removePoint(int i) {
        if (!validIndex(i)) return;
        points.erase(points.begin() + i);
        dirty = true;
        selected = -1;
        if (!points.empty()) selectTime = 0;
    }
    // Every point goes; the selection is the caller's to set again.
    void clearPoints() {
        points.clear();
        dirty = true;
    }
    // The name goes from point i. An index outside the points does nothing.
    void removePointParameter(int i, const std::string& name) {
        if (validIndex(i)) points[i].removeParameter(name);
    }

    std::pair<std::string, std::string> getAxes() const { return {xFeature, yFeature}; }
    void setFeatureNames(const std::vector<std::string>& names) { featureNames = names; }

    // Places every point at its two features (-1 where it lacks one), rescaled
    // into the square. Names that are not feature names change nothing.
    void setAxes(const std::string& xName, const std::string& yName) {
        if (!isFeatureName(xName) || !isFeatureName(yName)) return;
        xFeature = xName;
        yFeature = yName;
        std::vector<glm::vec2> positions;
        for (const auto& point : points)
            positions.push_back({point.getFeature(xName), point.getFeature(yName)});
        writePositions(normalizePositions(positions));
    }

    // Replaces x (axis 0) or y (any other axis) by the parameter's value, 0
    // where a point lacks it, then rescales both axes.
    void arrangeByParameter(int axis, const std::string& name) {
        writePositions(normalizePositions(positionsByParameter(axis, name)));
    }

    std::vector<T> points;
    std::map<std::string, float> parameterTable;
    std::vector<ValueMessage> output;
    bool dirty = false;
    bool highlight = false;
    bool active = false;
    float driftSpeed = 0;
    int width = 100;
    int height = 100;
    int selectTime = 0;  // elapsed-time clock, ms, at the last selection change
    int selected = -1;
    std::vector<ofColor> palette = initialMapPalette();
    std::vector<std::string> featureNames;
    std::string xFeature;
    std::string yFeature;

  protected:
    // A map is destroyed as a member of its page, never through this base.
    ~BaseMap() = default;

    bool validIndex(int i) const { return i >= 0 && i < int(points.size()); }

    static int clockMillis() { return int(ofGetElapsedTimeMillis()); }

    bool isFeatureName(const std::string& name) const {
        for (const auto& f : featureNames)
            if (f == name) return true;
        return false;
    }

    std::vector<glm::vec2> positionsByParameter(int axis, const std::string& name) const {
        std::vector<glm::vec2> positions;
        for (const auto& point : points) {
            glm::vec2 p = point.getPosition();
            float v = point.hasParameter(name) ? point.getParameter(name) : 0.0f;
            (axis == 0 ? p.x : p.y) = v;
            positions.push_back(p);
        }
        return positions;
    }

    void writePositions(const std::vector<glm::vec2>& positions) {
        for (std::size_t i = 0; i < points.size() && i < positions.size(); ++i)
            points[i].setPosition(positions[i]);
    }

    // The selected point's label shows for one second after each selection
    // or move while highlight is on.
    bool selectionLabelShown() const {
        return highlight && validIndex(selected) &&
               int64_t(ofGetElapsedTimeMillis()) - int64_t(selectTime) < 1000;
    }

    // The label at the selected point: a black box with the given alpha
    // behind grey text, 10 pixels right of and above the point.
    void drawSelectedLabel(int x, int y, int w, int h, ofTrueTypeFont& font, int alpha) const {
        if (!validIndex(selected)) return;
        ofPushStyle();
        glm::vec2 p = points[selected].getPosition();
        float ax = float(x) + float(w) * p.x + 10;
        float ay = float(y) + float(h) * p.y - 10;
        std::string text = selectionLabelText(p);
        ofRectangle box = font.getStringBoundingBox(text, ax, ay);
        ofFill();
        ofSetColor(0, 0, 0, alpha);
        ofDrawRectangle(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
        ofSetColor(180);
        font.drawString(text, ax, ay);
        ofPopStyle();
    }
};
