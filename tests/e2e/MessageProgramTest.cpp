// The real program tells its user what failed: a set that does not parse,
// given on the command line, shows as the message line at the window's
// bottom and in the log panel (F2), seen in ImageMagick's screenshots, and
// the same entry reaches the standard error stream; it stays until a key.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofImage.h"

namespace {

using namespace std::chrono_literals;
using program::findWindow;
using program::xdo;

ofPixels screenshot(const std::string& window, const TempFolder& dir) {
    std::string file = (dir / "shot.png").string();
    ofImage image;
    for (int i = 0; i < 10 && !image.isAllocated(); ++i) {
        std::filesystem::remove(file);
        if (osctest::run({"timeout", "5", "import", "-window", window, file}) == 0)
            image.load(file);
        if (!image.isAllocated()) std::this_thread::sleep_for(50ms);
    }
    return image.getPixels();
}

template <typename Seen>
ofPixels waitForShot(const std::string& window, const TempFolder& dir, Seen seen,
                     std::chrono::milliseconds bound) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < bound) {
        ofPixels shot = screenshot(window, dir);
        if (shot.isAllocated() && seen(shot)) return shot;
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

bool white(const ofColor& c) {
    return c.r > 245 && c.g > 245 && c.b > 245;
}
bool dark(const ofColor& c) {
    return c.r < 80 && c.g < 80 && c.b < 80;
}
// An error's text: red well above green and blue.
bool errorInk(const ofColor& c) {
    return c.r > 150 && int(c.r) - int(c.g) > 60 && int(c.r) - int(c.b) > 60;
}

// The message line across the bottom 20 pixels of the 900 x 600 window.
bool lineShowing(const ofPixels& shot) {
    return dark(shot.getColor(890, 590)) && dark(shot.getColor(450, 598)) &&
           white(shot.getColor(450, 560));
}
bool lineGone(const ofPixels& shot) {
    return white(shot.getColor(890, 590)) && white(shot.getColor(450, 598));
}

int errorInkInLine(const ofPixels& shot) {
    int n = 0;
    for (int y = 580; y < 600; ++y)
        for (int x = 0; x < 900; ++x)
            if (errorInk(shot.getColor(x, y))) ++n;
    return n;
}

}  // namespace

TEST(MessageProgram, ASetThatDoesNotParseShowsOnTheLineAndInTheLogPanelUntilAKey) {
    TempFolder dir;
    const auto bad = dir / "bad.vrk";
    std::ofstream(bad) << "{\n  \"VRK_Version\": 2,\n  \"in\": [1,, 2]\n}\n";
    // Its own settings folder: the program stores its choosers' folders.
    const std::string orvane = (ofGetExecutableFolder() / "orvane").string();
    osctest::Subprocess program(
        {"sh", "-c", "XDG_CONFIG_HOME=\"$2\" exec \"$0\" --no-intro \"$1\" 2>&1", orvane,
         bad.string(), (dir / "config").string()},
        true);
    ASSERT_TRUE(program.started());
    const std::string window = findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty());

    const ofPixels shown = waitForShot(window, dir, lineShowing, 15s);
    ASSERT_TRUE(shown.isAllocated()) << "no message line at the window's bottom";
    EXPECT_GT(errorInkInLine(shown), 100) << "an error's text on the line";
    const std::string expected =
        "Error loading set from " + bad.string() + ": parse error at line 3, column 12";
    std::string printed;
    for (int i = 0; i < 50 && printed.find(expected) == std::string::npos; ++i)
        printed = program.readOutput(100ms);
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;

    // An error waits for the user, past the time a notice fades in.
    std::this_thread::sleep_for(5500ms);
    EXPECT_TRUE(lineShowing(screenshot(window, dir))) << "an error stays until the user acts";

    // The log panel over the lower part of the view, the line below it.
    xdo({"windowfocus", "--sync", window});
    xdo({"key", "--window", window, "F2"});
    const ofPixels panel = waitForShot(
        window, dir, [](const ofPixels& s) { return dark(s.getColor(450, 400)); }, 5s);
    ASSERT_TRUE(panel.isAllocated()) << "F2 opened no log panel";
    EXPECT_TRUE(white(panel.getColor(450, 100))) << "the view above it";
    int panelInk = 0;
    for (int y = 240; y < 580; ++y)
        for (int x = 0; x < 900; ++x)
            if (errorInk(panel.getColor(x, y))) ++panelInk;
    EXPECT_GT(panelInk, 100) << "the error's entry in the panel";
    xdo({"key", "--window", window, "F2"});

    // The keys were the user's action: the line fades.
    EXPECT_TRUE(waitForShot(window, dir, lineGone, 5s).isAllocated()) << "the line faded";
}
