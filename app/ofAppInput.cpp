// Keyboard and mouse. The graph view's editing has two states:
//
//   idle        connecting false  a left press grabs a box (to move it or to
//                                 double-press it open), starts a connection
//                                 on an output port, or hits nothing
//   connecting  connecting true   pendingPort holds the source; the next left
//                                 press in the graph view makes the
//                                 connection or cancels it, and ends the state

#include <algorithm>
#include <cmath>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofKeys.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

int32_t now() {
    return int32_t(ofGetElapsedTimeMillis());
}

// A second left press in the page view within 300 ms of the one before is handed to the modules as
// a double press: presses at 1000 and 1250 ms are 250 apart, so the second one counts.
constexpr int32_t kPageDoublePressMs = 300;
// In the graph view, a second left press on the same node within 500 ms opens that module's page.
constexpr int32_t kNodeDoublePressMs = 500;
// Width in pixels of the strip at the left and right window edges where a release in the page view
// turns the page. In a 1280 wide window, x < 40 goes back and x > 1240 goes forward.
constexpr int kEdgeZone = 40;

// The control characters some windows report for Ctrl+L and Ctrl+S in place
// of the letter (Ctrl held with 'L' is 12, with 'S' is 19).
constexpr int kKeyCtrlL = 12;
constexpr int kKeyCtrlS = 19;
// And for Ctrl+Y and Ctrl+Z.
constexpr int kKeyCtrlY = 25;
constexpr int kKeyCtrlZ = 26;

}  // namespace

// Only the modules' flags are cleared here; callers that leave a page also reset selectedModule
// themselves.
void ofApp::deselectAll() {
    for (auto& module : graph.modules())
        module->setSelected(false);
}

// The index must be valid in graph.modules(), since it is not checked here. Both callers check it
// first.
void ofApp::openPage(int index) {
    deselectAll();
    ModuleInterface& module = *graph.modules()[std::size_t(index)];
    module.setSelected(true);
    selectedModule = index;
    // The page's horizontal span is cached. A page at x 120.7 with width 300 gives pageLeft 120
    // and pageRight 420.
    pageLeft = int(module.getPagePosition().x);
    pageRight = pageLeft + module.getPageWidth();
}

// Only the modifiers are tracked on press; every command below runs on release, reading ctrlHeld
// and shiftHeld as set here.
void ofApp::keyPressed(int key) {
    if (key == OF_KEY_CONTROL) ctrlHeld = true;
    if (key == OF_KEY_SHIFT) shiftHeld = true;
}

void ofApp::keyReleased(int key) {
    // Any key release cuts the intro short, even while the recovery panel holds the input.
    if (introPlaying) endIntro();
    if (isRecoveryOffered()) return;  // the offer's panel takes the input
    // Both the control character and the letter, in either case, are matched, as the switch below
    // does. This keeps undo and redo from being counted as a page edit.
    const bool undoKey = ctrlHeld && (key == kKeyCtrlZ || key == 'Z' || key == 'z' ||
                                      key == kKeyCtrlY || key == 'Y' || key == 'y');
    // A key on a page may have typed or committed a value there.
    if (viewMode == ViewMode::page && !undoKey && key != OF_KEY_CONTROL && key != OF_KEY_SHIFT &&
        key != OF_KEY_ALT)
        touchPages();
    // A modifier let go is no answer to an error: Control comes up after
    // the Control+L whose load failed.
    if (key != OF_KEY_CONTROL && key != OF_KEY_SHIFT && key != OF_KEY_ALT)
        messages.userActed(ofGetElapsedTimeMillis());
    switch (key) {
        case OF_KEY_F2:
            toggleLogPanel();
            break;
        case OF_KEY_CONTROL:
            ctrlHeld = false;
            break;
        case OF_KEY_SHIFT:
            shiftHeld = false;
            break;
        // Ctrl+Z undoes and Ctrl+Shift+Z redoes; the letter without Ctrl does nothing.
        case kKeyCtrlZ:
        case 'Z':
        case 'z':
            if (ctrlHeld) shiftHeld ? redo() : undo();
            break;
        case kKeyCtrlY:
        case 'Y':
        case 'y':
            if (ctrlHeld) redo();
            break;
        // Tab cycles through the pages and wraps around. With 3 modules, 2 goes to 0; from -1
        // (none open) it goes to 0.
        case OF_KEY_TAB:
            if (viewMode == ViewMode::page && !graph.modules().empty()) {
                selectedModule =
                    selectedModule + 1 < int(graph.modules().size()) ? selectedModule + 1 : 0;
                selectModule(selectedModule);
            }
            break;
        case kKeyCtrlL:
        case 'L':
        case 'l':
            if (ctrlHeld) loadSet();
            break;
        case kKeyCtrlS:
        case 'S':
        case 's':
            if (ctrlHeld) saveSet();
            break;
        // The control character reported for Ctrl+F, in the same way as those above.
        case 6:
        case 'F':
        case 'f':
            if (ctrlHeld) frameLog.toggleReadout();
            break;
        // Escape leaves a page for the view it was opened from; from any other view it returns to
        // the graph. In every case it clears the selection.
        case OF_KEY_ESC:
            viewMode = viewMode == ViewMode::page ? previousViewMode : ViewMode::graph;
            deselectAll();
            selectedModule = -1;
            tileHovered = false;
            break;
        default:
            break;
    }
}

void ofApp::mousePressed(int x, int y, int button) {
    if (isRecoveryOffered()) return;  // the offer's panel takes the input
    messages.userActed(ofGetElapsedTimeMillis());
    // The open log panel covers what is under it.
    if (logPanelOpen && logPanelBox().inside(float(x), float(y))) return;
    if (viewMode == ViewMode::page) {
        // Only a left press can be a double press. lastPressTime is shared by all views, and here
        // it is only advanced by left presses.
        bool doublePress = button == 0 && now() - lastPressTime < kPageDoublePressMs;
        for (auto& module : graph.modules())
            if (module->isSelected() || module->receivesMouse())
                module->mousePressed(x, y, button, doublePress);
        if (button == 0) lastPressTime = now();
        return;
    }
    // In the graph and grid views, right and middle buttons act on release instead.
    if (button != 0) return;
    // A press in the grid only stamps the time; the tile is opened on release.
    if (viewMode == ViewMode::grid) {
        lastPressTime = now();
        return;
    }
    if (!connecting) {
        std::string previous = pressedNode;
        PortHit hit = hitTest(x, y);
        // Part 1 is an output port, 0 the node's box, and -1 nothing.
        if (hit.part == 1) {
            connecting = true;
            pendingPort = hit;
            pressedNode.clear();
        } else {
            connecting = false;
            pressedNode = hit.nodeName;
        }
        grabOffset = hit.grabOffset;
        // The previous node name is taken before the hit, so the double press needs the same node
        // twice within 500 ms. A press on A at 1000 and again at 1400 opens A's page.
        if (!pressedNode.empty() && pressedNode == previous &&
            now() - lastPressTime < kNodeDoublePressMs) {
            int found = -1;
            for (std::size_t i = 0; i < graph.modules().size(); ++i)
                if (graph.modules()[i]->node().getName() == pressedNode) found = int(i);
            if (found >= 0) {
                previousViewMode = viewMode;
                viewMode = ViewMode::page;
                openPage(found);
            } else {
                deselectAll();
            }
        }
        lastPressTime = now();
        return;
    }
    // In the connecting state, any left press ends that state, whatever it hits.
    pressedNode.clear();
    PortHit hit = hitTest(x, y);
    // The connection is made only onto another node that has inputs; a press anywhere else cancels
    // it.
    if (hit.nodeName != pendingPort.nodeName && hit.nInputs > 0)
        addConnection(pendingPort, hit, ctrlHeld);
    connecting = false;
    pendingPort = PortHit::empty();
    lastPressTime = now();
}

void ofApp::mouseDragged(int x, int y, int button) {
    if (isRecoveryOffered()) return;  // the offer's panel takes the input
    if (viewMode == ViewMode::page) {
        for (auto& module : graph.modules())
            if (module->isSelected() || module->receivesMouse()) module->mouseDragged(x, y, button);
        return;
    }
    // Only the graph view moves nodes, and only after a press grabbed one.
    if (viewMode != ViewMode::graph || pressedNode.empty()) return;
    float w = float(ofGetWidth()), h = float(ofGetHeight());
    float nx = float(x) - grabOffset.x, ny = float(y) - grabOffset.y;
    // The node stays put if the drag would take it outside the window less a nodeHeight margin.
    // Positions are stored as window fractions: nx 250 in a 1000 wide window becomes 0.25.
    if (!(nx < w - float(nodeHeight) && ny < h - float(nodeHeight) && nx > 0 && ny > 0)) return;
    graph.forEachNode([&](VRKNode& node) {
        if (node.getName() == pressedNode) node.setPosition(nx / w, ny / h);
    });
}

void ofApp::mouseMoved(int x, int y) {
    if (viewMode == ViewMode::page) {
        for (auto& module : graph.modules())
            if (module->isSelected() || module->receivesMouse()) module->mouseMoved(x, y);
        return;
    }
    if (viewMode != ViewMode::graph) return;
    hitTest(x, y);
    int w = ofGetWidth(), h = ofGetHeight();
    int iw = int(tileIcon.getWidth()), ih = int(tileIcon.getHeight());
    // The tile icon's box sits in the bottom-right corner, inset by tileMargin on both axes.
    tileHovered = x > w - (iw + tileMargin) && x < w - tileMargin && y > h - (ih + tileMargin) &&
                  y < h - tileMargin;
}

void ofApp::mouseReleased(int x, int y, int button) {
    if (introPlaying) endIntro();
    if (isRecoveryOffered()) return;  // the offer's panel takes the input
    int w = ofGetWidth(), h = ofGetHeight();
    // Any release in the graph view sets graphTouched.
    if (viewMode == ViewMode::graph) graphTouched = true;
    if (viewMode == ViewMode::page) {
        for (auto& module : graph.modules())
            if (module->isSelected() || module->receivesMouse())
                module->mouseReleased(x, y, button);
        touchPages();
        if (!edgeArrowsActive || graph.modules().empty()) return;
        bool switched = false;
        int count = int(graph.modules().size());
        if (x < kEdgeZone) {
            // Going back from the first page wraps around: with 4 modules, 0 becomes 3.
            selectedModule = selectedModule - 1 < 0 ? count - 1 : selectedModule - 1;
            switched = true;
        }
        if (x > w - kEdgeZone) {
            selectedModule = selectedModule + 1 < count ? selectedModule + 1 : 0;
            switched = true;
        }
        if (switched) selectModule(selectedModule);
        return;
    }
    if (viewMode == ViewMode::grid) {
        if (gridColumns <= 0 || gridRows <= 0) return;
        // Tiles are numbered row by row. In a 1200 by 800 window with 4 columns and 2 rows, cells
        // are 300 by 400, so a release at (650, 500) is column 2, row 1, tile 6.
        int cellW = w / gridColumns, cellH = h / gridRows;
        // A window smaller than the grid gives zero-sized cells, which would divide by zero below.
        if (cellW <= 0 || cellH <= 0) return;
        int col = x / cellW, row = y / cellH;
        int i = row * gridColumns + col;
        if (i >= 0 && i < int(graph.modules().size())) {
            previousViewMode = viewMode;
            viewMode = ViewMode::page;
            openPage(i);
        }
        return;
    }
    // The right button removes, the middle button duplicates, and the left button on the tile icon
    // opens the grid, but only when there are modules.
    if (button == 2) {
        removeNodeOrConnections(x, y);
    } else if (button == 1) {
        duplicateModule(x, y);
    } else if (button == 0 && tileHovered && !graph.modules().empty()) {
        viewMode = ViewMode::grid;
        previousViewMode = ViewMode::graph;
        deselectAll();
    }
}

void ofApp::removeNodeOrConnections(int x, int y) {
    PortHit hit = hitTest(x, y);
    const std::string& name = hit.nodeName;
    if (hit.part != -1) {
        // A press on the output port removes what leaves the node; one on
        // the box also what enters it.
        if (graph.disconnect(name, hit.part == 0) == 0) {
            int module = graph.findModule(name);
            if (module >= 0) {
                // The page as it goes, for an undo to make it again.
                ModuleInterface& removed = graph.module(std::size_t(module));
                removed.takeValuesArrived();
                keepPageState(removed);
                graph.removeModule(std::size_t(module));
            } else {
                // Endpoints are looked up in both lists, because removeEndpoint decides by the
                // list the node lives in.
                bool input = std::any_of(graph.inputNodes().begin(), graph.inputNodes().end(),
                                         [&](const VRKNode& n) { return n.getName() == name; });
                bool output = std::any_of(graph.outputNodes().begin(), graph.outputNodes().end(),
                                          [&](const VRKNode& n) { return n.getName() == name; });
                removeEndpoint(name, input, output);
            }
        }
    }
    // The grab is dropped, so a following drag moves nothing.
    pressedNode.clear();
    grabOffset = {0, 0};
}

void ofApp::duplicateModule(int x, int y) {
    PortHit hit = hitTest(x, y);
    auto source = std::find_if(graph.modules().begin(), graph.modules().end(),
                               [&](const auto& m) { return m->node().getName() == hit.nodeName; });
    if (hit.part == -1 || source == graph.modules().end()) return;
    ofJson data = (*source)->saveJson();
    std::string type = (*source)->node().getTypeKey();
    // The copy is placed at the window's centre, as fractions 0.5 and 0.5.
    int index = addModule(type, 0.5f, 0.5f);
    if (index < 0) return;
    ModuleInterface& copy = *graph.modules()[std::size_t(index)];
    // loadJson takes the source's saved state, including its id. The copy's own id is kept aside
    // and restored after, and the name is set again from the type.
    int id = copy.node().getId();
    copy.loadJson(data);
    copy.node().setId(id);
    copy.node().setName(type, true);
}

void ofApp::mouseScrolled(ofMouseEventArgs& mouse) {
    if (isRecoveryOffered()) return;  // the offer's panel takes the input
    if (logPanelOpen && logPanelBox().inside(mouse.x, mouse.y)) {
        // The log scrolls 3 lines per wheel step and never goes above its first line (0).
        logPanelScroll = std::max(0, logPanelScroll + (mouse.scrollY > 0 ? 3 : -3));
        return;
    }
    if (viewMode != ViewMode::page) return;
    // Page modules get the wheel scaled by 5 and truncated toward zero: 0.3 gives 1, and -0.1
    // gives 0.
    int amount = int(std::trunc(mouse.scrollY * 5.0f));
    for (auto& module : graph.modules())
        if (module->isSelected() || module->receivesMouse()) module->mouseScrolled(amount);
    touchPages();
}
