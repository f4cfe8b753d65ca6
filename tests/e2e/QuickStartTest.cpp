// The README's quick start, step by step, in the real program: OSC in and
// OSC out opened from the menu, an Interpolate module made from it, the
// three connected by dragging from their ports, a point with a parameter
// added on the module's page, "active" ticked; a control value sent by
// oscsend then comes out at oscdump. With ORVANE_DOC_SHOTS naming a folder,
// the screenshots the README shows are written there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofImage.h"

namespace {

using namespace std::chrono_literals;
using program::xdo;

// Where the menu's rows lie in the program's 900 x 600 window at content
// scale 1: the menu 300 wide at the right edge from y = 20, rows 26 high
// with a gap of 1.
constexpr int menuX = 750;
constexpr int footerY = 60;   // collapsed: the header, then the footer
constexpr int modulesY = 60;  // expanded: "Modules" first
constexpr int oscY = 141;     // "OSC" under "Midi In" and "Midi Out"
constexpr int oscInY = 168;   // "in" and "out" inside "OSC", opened
constexpr int oscOutY = 195;
constexpr int interpolateY = 87;  // "Modules" opened: its first button
// On the Interpolate page: the panel right of the 600-pixel square, its
// rows "Active", "Control", "Arrange", "Glide", "Exclude point",
// "Parameters", then "Add".
constexpr int activeY = 40;
constexpr int addY = 202;

std::filesystem::path shoot(const std::string& window, const std::filesystem::path& file) {
    for (int i = 0; i < 10; ++i) {
        std::filesystem::remove(file);
        if (osctest::run({"timeout", "5", "import", "-window", window, file.string()}) == 0 &&
            std::filesystem::exists(file))
            return file;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

void clickAt(const std::string& window, int x, int y) {
    xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(50ms);
    xdo({"click", "1"});
    std::this_thread::sleep_for(150ms);
}

void doubleClickAt(const std::string& window, int x, int y) {
    xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(50ms);
    xdo({"click", "--repeat", "2", "--delay", "80", "1"});
    std::this_thread::sleep_for(300ms);
}

void typeInto(const std::string& window, int x, int y, const std::string& text) {
    clickAt(window, x, y);
    xdo({"type", "--delay", "30", text});
    xdo({"key", "Return"});
    std::this_thread::sleep_for(200ms);
}

// The boxes of one colour of the graph view (the nodes are drawn in a
// translucent green for endpoints and a translucent blue for modules, over
// white), as bounding boxes of their rows of pixels.
std::vector<ofRectangle> boxesOf(const ofPixels& shot, bool (*colour)(const ofColor&)) {
    std::vector<ofRectangle> boxes;
    auto inBox = [&](int x, int y) {
        for (const ofRectangle& b : boxes)
            if (b.inside(float(x), float(y))) return true;
        return false;
    };
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < 600; ++x) {  // left of the menu
            if (!colour(shot.getColor(x, y)) || inBox(x, y)) continue;
            int right = x, bottom = y;
            while (right + 1 < shot.getWidth() && colour(shot.getColor(right + 1, y)))
                ++right;
            while (bottom + 1 < shot.getHeight() && colour(shot.getColor(x, bottom + 1)))
                ++bottom;
            if (right - x > 20 && bottom - y > 15)
                boxes.emplace_back(float(x), float(y), float(right - x), float(bottom - y));
        }
    return boxes;
}

bool endpointGreen(const ofColor& c) {
    return c.g > c.r + 40 && c.g > c.b + 40;
}
bool moduleBlue(const ofColor& c) {
    return c.b > c.r + 20 && c.b > c.g + 20 && c.r < 120;
}

ofPixels pixelsOf(const std::filesystem::path& file) {
    ofImage image;
    if (!file.empty()) image.load(file.string());
    return image.getPixels();
}

}  // namespace

TEST(QuickStart, OscInThroughInterpolateToOscOutAsTheReadmeSays) {
    const int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    TempFolder dir;
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess orvane({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(orvane.started());

    // 1. Start the program; a key ends the start animation.
    const std::string window = program::untitledWindow();
    ASSERT_FALSE(window.empty()) << "the window did not show";
    std::this_thread::sleep_for(500ms);

    // 2. Open the menu and, under "OSC", type the ports of the input and
    //    the output.
    clickAt(window, menuX, footerY);
    clickAt(window, menuX, oscY);
    typeInto(window, menuX + 50, oscInY, std::to_string(in));
    typeInto(window, menuX + 50, oscOutY, std::to_string(out));

    // 3. Under "Modules", make an Interpolate module.
    clickAt(window, menuX, modulesY);
    clickAt(window, menuX, interpolateY);
    std::this_thread::sleep_for(300ms);

    // 4. Connect: click the OSC input's port (the grey end on its right),
    //    then the module; the module's port, then the OSC output.
    const ofPixels graph = pixelsOf(shoot(window, dir / "graph.png"));
    ASSERT_TRUE(graph.isAllocated());
    std::vector<ofRectangle> endpoints = boxesOf(graph, endpointGreen);
    std::vector<ofRectangle> modules = boxesOf(graph, moduleBlue);
    ASSERT_EQ(endpoints.size(), 2u) << "the two OSC nodes are not in sight";
    ASSERT_EQ(modules.size(), 1u) << "the module is not in sight";
    // The output's label, "osc:127.0.0.1:<port>", is the longer one.
    if (endpoints[0].width > endpoints[1].width) std::swap(endpoints[0], endpoints[1]);
    const ofRectangle oscIn = endpoints[0], oscOut = endpoints[1], module = modules[0];
    auto port = [](const ofRectangle& box) {
        return glm::vec2(box.getRight() + 5, box.getCenter().y);
    };
    auto click = [&](glm::vec2 p) { clickAt(window, int(p.x), int(p.y)); };
    click(port(oscIn));
    click(module.getCenter());
    click(port(module));
    click(oscOut.getCenter());
    xdo({"mousemove", "--window", window, "450", "580"});
    std::this_thread::sleep_for(300ms);
    const std::filesystem::path patch = shoot(window, dir / "patch.png");

    // 5. Double-click the module to open its page; double-click the square
    //    to add a point and type a parameter's name, "1/7", into "add".
    doubleClickAt(window, int(module.getCenter().x), int(module.getCenter().y));
    doubleClickAt(window, 300, 300);
    typeInto(window, menuX + 50, addY, "1/7");

    // 6. Tick "active": the map sends its values.
    clickAt(window, menuX, activeY);
    std::this_thread::sleep_for(300ms);

    // 7. Move the cursor from outside: the value reaches the receiver.
    std::vector<float> values;
    const auto end = std::chrono::steady_clock::now() + 10s;
    float x = 0.25f;
    while (values.empty() && std::chrono::steady_clock::now() < end) {
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/global/control/x", "f",
                      std::to_string(x)});
        x = 1 - x;
        dump.readOutput(300ms);
        values = program::valuesOf(dump.readOutput(0ms), "/interpolate/1/1/7");
    }
    ASSERT_FALSE(values.empty()) << "oscdump printed:\n" << dump.readOutput(0ms);
    EXPECT_FLOAT_EQ(values.back(), 0) << "the point's parameter, learnt at 0";
    const std::filesystem::path page = shoot(window, dir / "page.png");

    if (const char* folder = std::getenv("ORVANE_DOC_SHOTS")) {
        std::filesystem::create_directories(folder);
        if (!patch.empty())
            std::filesystem::copy_file(patch, std::filesystem::path(folder) / "graph-view.png",
                                       std::filesystem::copy_options::overwrite_existing);
        if (!page.empty())
            std::filesystem::copy_file(page, std::filesystem::path(folder) / "interpolate-page.png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
}
