#include "CBCS.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

#include "ofGraphics.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {

// The dots of the units layer: a white circle of diameter 12, a black one of
// 11 and one of 10 in (50, 50, 100), in that order; a selected unit gets one
// of diameter 10 in (150, 150, 255) in the view.
constexpr float unitOuter = 6.0f, unitMiddle = 5.5f, unitInner = 5.0f;
constexpr float selectedRadius = 5.0f;
const ofColor unitColor(50, 50, 100);
const ofColor selectedColor(150, 150, 255);
const ofColor searchColor(150, 150, 255, 100);
constexpr int circleResolution = 100;

void setColorUniform(const ofShader& shader, const char* name, const ofColor& c) {
    ofFloatColor f(c);
    shader.setUniform4f(name, f.r, f.g, f.b, f.a);
}

}  // namespace

void CBCS::setup(int w, int h) {
    width = w;
    height = h;
    unitsFbo.allocate(w, h, GL_RGBA, 0);
    unitsFbo.begin();
    ofClear(255, 255, 255, 0);
    ofPushStyle();
    ofFill();
    ofSetColor(255);
    ofDrawRectangle(0, 0, float(w), float(h));
    ofPopStyle();
    unitsFbo.end();
    viewFbo.allocate(w, h, GL_RGBA, 0);
    viewFbo.begin();
    ofClear(255, 255, 255, 0);
    viewFbo.end();

    dotShader.load("shaders/cbcs/dots.vert", "shaders/cbcs/dots.frag");
    // Two triangles over the square -1..1, drawn once per dot.
    const std::vector<glm::vec3> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                           {-1, -1, 0}, {1, 1, 0},  {-1, 1, 0}};
    for (ofVboMesh* dots : {&unitDots, &selectedDots}) {
        dots->clear();
        dots->setMode(OF_PRIMITIVE_TRIANGLES);
        dots->addVertices(square);
        dots->setColorDivisor(1);
    }
    selectedDots.setUsage(GL_DYNAMIC_DRAW);
    viewDrawn = false;
}

void CBCS::addUnit(const Point& unit) {
    addUnit(Point(unit));
}

void CBCS::addUnit(Point&& unit) {
    positions.push_back(unit.getPosition());
    points.push_back(std::move(unit));
    dirty = true;
}

void CBCS::reserveUnits(std::size_t count) {
    points.reserve(count);
    positions.reserve(count);
}

void CBCS::rebuild() {
    // Taken from the units themselves: a unit moved since the last rebuild
    // (the control address "point") is searched and drawn where it is now.
    positions.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        positions[i] = points[i].getPosition();
    // Indices of units that are no longer there are forgotten.
    const int count = int(points.size());
    std::erase_if(selection, [count](int i) { return i >= count; });
    std::erase_if(searchResults,
                  [count](const UnitIndex::Match& m) { return m.first >= std::size_t(count); });

    unitMesh.clear();
    unitMesh.setMode(OF_PRIMITIVE_TRIANGLES);
    for (const glm::vec2& p : positions)
        unitMesh.addVertex({p.x * float(width), p.y * float(height), 0});
    // What the index's building threw (running out of memory, say) is
    // thrown here, as it was when the index was built on this thread.
    std::exception_ptr indexFailure;
    {
        // The index is built on a thread of its own beside the layer, whose
        // drawing reads the positions too but changes neither them nor the
        // index; both are done when the rebuild returns.
        std::jthread indexing([this, &indexFailure] {
            try {
                buildIndex();
            } catch (...) {
                indexFailure = std::current_exception();
            }
        });
        if (drawing || fullRedraw) {
            drawUnits();
            // The software renderer starts on the layer's pixels only once
            // its commands are flushed: flushed here, its threads draw while
            // the index is finished.
            glFlush();
        } else {
            layerPending = true;
        }
    }
    if (indexFailure) std::rethrow_exception(indexFailure);
    ++layerVersion;
}

void CBCS::buildIndex() {
    kdTree.build(positions);
}

void CBCS::clear() {
    points.clear();
    positions.clear();
    selection.clear();
    searchResults.clear();
    trigger.forgetPlayed();
    selected = -1;
    dirty = true;
    ++selectionVersion;
    rebuild();
}

void CBCS::normalize() {
    if (points.size() < 2) return;
    std::vector<glm::vec2> current;
    current.reserve(points.size());
    for (const Point& unit : points)
        current.push_back(unit.getPosition());
    const std::vector<glm::vec2> scaled = normalizePositions(current);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].setPosition(scaled[i]);
    dirty = true;
    rebuild();
}

void CBCS::setAxes(const std::string& xName, const std::string& yName) {
    xFeature = xName;
    yFeature = yName;
    for (Point& unit : points)
        unit.setPosition(unit.getFeature(xName), unit.getFeature(yName));
    dirty = true;
    rebuild();
}

void CBCS::deleteSelected() {
    if (selection.empty()) return;
    std::vector<int> doomed = selection;
    // From the highest index down, so that the lower ones still name their units.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (int i : doomed) {
        if (i < 0 || i >= int(points.size())) continue;
        points.erase(points.begin() + i);
        positions.erase(positions.begin() + i);
        // The picked point keeps naming the same unit, or none once it went.
        if (selected == i)
            selected = -1;
        else if (selected > i)
            --selected;
    }
    selection.clear();
    searchResults.clear();
    // The indices played name other units now.
    trigger.forgetPlayed();
    // A mode that sends while the cursor stands would otherwise go on
    // without a selection (or, in "random", a circle) until it moves.
    if (trigger.settings().mode != TriggerMode::move) circleChanged = true;
    ++selectionVersion;
    dirty = true;
    rebuild();
}

void CBCS::setTrigger(const TriggerSettings& wanted) {
    const TriggerSettings next = keptInRange(wanted, trigger.settings());
    const TriggerSettings& now = trigger.settings();
    if (next.mode != now.mode || next.farthestFirst != now.farthestFirst) circleChanged = true;
    trigger.setSettings(next);
}

void CBCS::update() {
    if (active) {
        fire(search());
    } else {
        trigger.disarm();
    }
    drawView();
}

bool CBCS::search() {
    const bool moved = cursor != lastCursor || circleChanged;
    lastCursor = cursor;
    circleChanged = false;
    // Not a number fails every comparison and is no place to search.
    const bool inside = cursor.x >= 0 && cursor.x <= 1 && cursor.y >= 0 && cursor.y <= 1;
    if (!moved || !inside) return false;
    // Never a tree older than the units: units added since the last rebuild
    // are taken in first.
    if (kdTree.size() != points.size() || positions.size() != points.size()) rebuild();
    const TriggerSettings& settings = trigger.settings();
    const float radiusSquared = radius * radius;
    const std::size_t count = std::size_t(std::max(maxUnits, 0));
    if (settings.mode == TriggerMode::random) {
        // The whole circle to choose from, unsorted (a choice needs no
        // order, and sorting a large circle would cost the frame); the
        // selection is what plays.
        kdTree.unsortedWithin(cursor, radiusSquared, searchResults);
        return true;
    }
    if (settings.farthestFirst) {
        kdTree.farthestWithin(cursor, radiusSquared, count, searchResults);
    } else {
        // Only the first maxUnits are used: the rest of the circle is not
        // collected.
        kdTree.nearestWithin(cursor, radiusSquared, count, searchResults);
    }
    selection.clear();
    for (const UnitIndex::Match& match : searchResults)
        selection.push_back(int(match.first));
    ++selectionVersion;
    if (settings.mode == TriggerMode::move) fillOutput();
    return true;
}

void CBCS::fire(bool searched) {
    const TriggerSettings& settings = trigger.settings();
    if (settings.mode == TriggerMode::move) return;
    if (settings.mode == TriggerMode::fence) {
        if (searched && trigger.firstChanged(selection.empty() ? -1 : selection.front())) send();
        return;
    }
    if (!trigger.periodDue(ofGetElapsedTimeMillis())) return;
    if (settings.mode == TriggerMode::random) {
        const int unit = trigger.pick(searchResults);
        if (unit < 0) return;
        selection.assign(1, unit);
        ++selectionVersion;
        send();
        return;
    }
    // Drawn every period, whatever the selection, so that a seeded source
    // gives the same run for the same periods. A draw in 0..100 below the
    // chance: at 0 never, at 100 always.
    if (settings.mode == TriggerMode::chance && !(ofRandom(100.0f) < settings.chance)) return;
    if (!selection.empty()) send();
}

void CBCS::send() {
    fillOutput();
    ++sends;
}

void CBCS::fillOutput() {
    output.clear();
    for (std::size_t rank = 0; rank < selection.size(); ++rank) {
        const Point& unit = points[std::size_t(selection[rank])];
        output.push_back(
            {std::to_string(rank) + ";" + unit.getName(), unit.getFeature("position")});
        output.push_back({"single-file-position", unit.getFeature("single-file-position")});
    }
}

void CBCS::placeDots(ofVboMesh& dots, const std::vector<glm::vec2>& centres) const {
    std::vector<ofFloatColor>& attributes = dots.getColors();
    attributes.resize(centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
        attributes[i] = {centres[i].x * float(width), centres[i].y * float(height), 0, 0};
}

void CBCS::drawDots(const ofVboMesh& dots, int instances, bool rings, const ofColor& fill) const {
    if (!dotShader.isLoaded() || dots.getNumColors() == 0) return;
    dotShader.begin();
    dotShader.setUniform1i("rings", rings ? 1 : 0);
    if (rings) {
        dotShader.setUniform1f("outerRadius", unitOuter);
        dotShader.setUniform1f("middleRadius", unitMiddle);
        dotShader.setUniform1f("innerRadius", unitInner);
        setColorUniform(dotShader, "outerColor", ofColor(255));
        setColorUniform(dotShader, "middleColor", ofColor(0));
        setColorUniform(dotShader, "innerColor", fill);
    } else {
        dotShader.setUniform1f("outerRadius", selectedRadius);
        setColorUniform(dotShader, "outerColor", fill);
    }
    dots.drawInstanced(OF_MESH_FILL, instances);
    dotShader.end();
}

void CBCS::drawUnits() {
    if (!unitsFbo.isAllocated()) return;
    // The culled layer draws its dots with the depth test, over a depth
    // cleared with it; both are set back as they were.
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    unitsFbo.begin();
    ofPushStyle();
    if (fullRedraw) {
        ofClear(255, 255, 255, 0);
        ofFill();
        ofSetColor(255);
        ofDrawRectangle(0, 0, unitsFbo.getWidth(), unitsFbo.getHeight());
    } else {
        // What the opaque white square over the clear leaves, in one pass.
        ofSetDepthWrite(true);
        ofClear(255, 255, 255, 255);
    }
    // Taken three at a time as triangles: units 1-2-3, 4-5-6 and so on are
    // joined; one or two left over at the end draw no lines.
    ofSetColor(175);
    // Every colour of the layer is opaque, so blending changes no pixel of
    // it; without it the rasterizer reads no pixel it writes, about a
    // quarter of the layer's cost at 100,000 units.
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    if (fullRedraw || !dotShader.isLoaded()) {
        // Everything, one outline and one dot after the other.
        unitMesh.drawWireframe();
        placeDots(unitDots, positions);
        drawDots(unitDots, int(unitDots.getNumColors()), true, unitColor);
        layerDotsDrawn = positions.size();
        layerTrianglesDrawn = 2 * positions.size();
        layerLinesDrawn = unitMesh.getNumVertices() / 3 * 3;
    } else {
        ofDisableAlphaBlending();
        drawShownUnits();
    }
    if (blending) ofEnableAlphaBlending();
    if (depthTest) ofEnableDepthTest();
    ofSetDepthWrite(depthWrite == GL_TRUE);
    ofPopStyle();
    unitsFbo.end();
}

void CBCS::drawShownUnits() {
    unitCentres.clear();
    for (const glm::vec2& p : positions)
        unitCentres.push_back({p.x * float(width), p.y * float(height)});
    hidden.findDots(int(unitsFbo.getWidth()), int(unitsFbo.getHeight()), unitOuter, unitCentres);

    // The shown dots from the last back, each written only where no later
    // one was: a pixel takes the last dot that covers it, as drawn in order,
    // while the rasterizer shades each pixel once rather than once a dot
    // over it. The dots lie at one depth.
    //
    // Each dot is its own two triangles here, its centre given with every
    // corner, rather than an instance of one square, so that a triangle that
    // only later dots' pixels would take can be left out. The corners and
    // centres are the instanced square's, so the shader places the same
    // corners and the pixels are the same.
    const std::vector<glm::vec3>& square = std::as_const(unitDots).getVertices();
    std::vector<glm::vec3>& quadCorners = unitQuads.getVertices();
    std::vector<ofFloatColor>& quadCentres = unitQuads.getColors();
    quadCorners.clear();
    quadCentres.clear();
    const std::vector<std::size_t>& shown = hidden.shownDots();
    const std::vector<std::uint8_t>& halves = hidden.shownHalves();
    layerTrianglesDrawn = 0;
    for (std::size_t n = shown.size(); n-- > 0;) {
        const ofFloatColor centre(unitCentres[shown[n]].x, unitCentres[shown[n]].y, 0, 0);
        for (unsigned half = 0; half < 2; ++half)
            if (halves[n] & (1u << half)) {
                quadCorners.insert(quadCorners.end(), square.begin() + 3 * half,
                                   square.begin() + 3 * half + 3);
                quadCentres.insert(quadCentres.end(), 3, centre);
                ++layerTrianglesDrawn;
            }
    }
    ofEnableDepthTest();
    drawDots(unitQuads, 1, true, unitColor);
    // The rasterizer's threads draw the dots while the outlines are worked out.
    glFlush();

    // The outlines of units 1-2-3, 4-5-6 and so on, each triangle's lines
    // from the same ends as the whole mesh's wireframe draws them.
    const std::vector<glm::vec3>& corners = std::as_const(unitMesh).getVertices();
    lineEnds.clear();
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
        for (std::size_t k : {i, i + 1, i + 1, i + 2, i + 2, i})
            lineEnds.push_back(glm::vec2(corners[k]));
    hidden.findLines(lineEnds);

    // The lines to draw whole, then each patch's, in one upload, after the
    // dots but only where none was drawn (the depth test, writing no depth):
    // what drawing them first under the dots leaves. A line within a
    // scissor touches the pixels there that it touches drawn whole; all are
    // grey and opaque, so their order does not matter.
    shownLineMesh.clear();
    shownLineMesh.setMode(OF_PRIMITIVE_LINES);
    std::vector<glm::vec3>& ends = shownLineMesh.getVertices();
    auto addLine = [&](std::size_t k) {
        ends.insert(ends.end(), {glm::vec3(lineEnds[2 * k], 0), glm::vec3(lineEnds[2 * k + 1], 0)});
    };
    for (std::size_t k : hidden.wholeLines())
        addLine(k);
    for (std::size_t k : hidden.patchLines())
        addLine(k);
    ofSetDepthWrite(false);
    shownLineMesh.drawRange(0, 2 * hidden.wholeLines().size());
    std::size_t first = 2 * hidden.wholeLines().size();
    for (const HiddenShapes::Patch& patch : hidden.patches()) {
        ofEnableScissor(patch.x0, patch.y0, patch.x1 - patch.x0, patch.y1 - patch.y0);
        shownLineMesh.drawRange(first + 2 * patch.first, 2 * patch.count);
    }
    if (!hidden.patches().empty()) ofDisableScissor();
    ofDisableDepthTest();
    layerDotsDrawn = hidden.shownDots().size();
    layerLinesDrawn = hidden.shownLines().size();
}

void CBCS::drawView() {
    if (!viewFbo.isAllocated() || !(drawing || fullRedraw)) return;
    if (layerPending) {
        drawUnits();
        layerPending = false;
    }
    const ViewState now{cursor, radius, active, layerVersion, selectionVersion};
    // A unit moved by a control address marks the map dirty: its dot moves.
    if (viewDrawn && now == drawnView && !dirty) return;
    dotCentres.clear();
    for (int i : selection)
        if (i >= 0 && i < int(points.size()))
            dotCentres.push_back(points[std::size_t(i)].getPosition());
    const Box shows = overlayBox();
    const Box all{0, 0, int(viewFbo.getWidth()), int(viewFbo.getHeight())};
    // Only the circle and the selection moved: the box of what was shown
    // and of what is shown now is all that differs from the layer.
    Box box = all;
    if (viewDrawn && !dirty && now.layer == drawnView.layer) {
        if (shows.empty())
            box = drawnBox;
        else if (drawnBox.empty())
            box = shows;
        else
            box = {std::min(shows.x0, drawnBox.x0), std::min(shows.y0, drawnBox.y0),
                   std::max(shows.x1, drawnBox.x1), std::max(shows.y1, drawnBox.y1)};
    }
    drawnView = now;
    drawnBox = shows;
    viewDrawn = true;
    dirty = false;
    ++viewDraws;
    if (fullRedraw) return drawWholeView();
    if (box.empty()) return;

    const float w = viewFbo.getWidth(), h = viewFbo.getHeight();
    // The layer is opaque: copied, it is what drawing it over white gives.
    viewFbo.copyRegion(unitsFbo, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, false);
    viewFbo.begin();
    ofPushStyle();
    ofEnableScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    drawOverlay(w, h);
    ofDisableScissor();
    ofPopStyle();
    viewFbo.end();
}

void CBCS::drawOverlay(float w, float h) {
    if (active) {
        ofSetCircleResolution(circleResolution);
        ofSetColor(searchColor);
        ofDrawEllipse(cursor.x * w, cursor.y * h, 2 * radius * w, 2 * radius * h);
    }
    placeDots(selectedDots, dotCentres);
    drawDots(selectedDots, int(selectedDots.getNumColors()), false, selectedColor);
}

CBCS::Box CBCS::overlayBox() const {
    const float w = viewFbo.getWidth(), h = viewFbo.getHeight();
    const Box all{0, 0, int(w), int(h)};
    float x0 = w, y0 = h, x1 = 0, y1 = 0;
    bool any = false;
    auto reach = [&](float cx, float cy, float rx, float ry) {
        // Two pixels round it for the rasterizer's rounding.
        x0 = std::min(x0, cx - rx - 2);
        y0 = std::min(y0, cy - ry - 2);
        x1 = std::max(x1, cx + rx + 2);
        y1 = std::max(y1, cy + ry + 2);
        any = true;
    };
    if (active) reach(cursor.x * w, cursor.y * h, std::abs(radius * w), std::abs(radius * h));
    for (const glm::vec2& c : dotCentres)
        reach(c.x * float(width), c.y * float(height), selectedRadius + 1, selectedRadius + 1);
    if (!any) return {};
    // Not a number or beyond the view: nothing is gained by a box.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return all;
    Box box{int(std::floor(std::max(x0, 0.0f))), int(std::floor(std::max(y0, 0.0f))),
            int(std::ceil(std::min(x1, w))), int(std::ceil(std::min(y1, h)))};
    // Wholly outside the view: it shows nothing there.
    if (box.empty()) return {};
    return box;
}

void CBCS::drawWholeView() {
    const float w = viewFbo.getWidth(), h = viewFbo.getHeight();
    viewFbo.begin();
    ofPushStyle();
    ofClear(255, 255, 255, 0);
    ofFill();
    ofSetColor(255);
    ofDrawRectangle(0, 0, w, h);
    unitsFbo.draw(0, 0, w, h);
    drawOverlay(w, h);
    ofPopStyle();
    viewFbo.end();
}

void CBCS::draw(int x, int y, int w, int h, ofTrueTypeFont& font) {
    ofPushStyle();
    ofSetColor(255);
    if (viewFbo.isAllocated()) viewFbo.draw(float(x), float(y), float(w), float(h));
    if (!selection.empty() && selection.front() < int(points.size())) {
        ofSetColor(50);
        // The square's side, w, places the name near its bottom edge.
        font.drawString(points[std::size_t(selection.front())].getName(), float(x + 10),
                        float(y + w - 10));
    }
    ofPopStyle();
}
