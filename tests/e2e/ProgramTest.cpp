// The real program under the test run's X server, driven with xdotool and
// looked at through ImageMagick's screenshots.

#include <gtest/gtest.h>

#include <chrono>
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
    // A window just mapped may not be readable yet: a few tries.
    for (int i = 0; i < 10 && !image.isAllocated(); ++i) {
        std::filesystem::remove(file);
        // Bounded: a capture that waits on the X server is cut off and tried
        // again rather than holding the run up.
        if (osctest::run({"timeout", "5", "import", "-window", window, file}) == 0)
            image.load(file);
        if (!image.isAllocated()) std::this_thread::sleep_for(50ms);
    }
    return image.getPixels();
}

bool white(const ofColor& c) {
    return c.r > 245 && c.g > 245 && c.b > 245;
}

// Screenshots until one shows what seen looks for, or bound has passed; the
// last screenshot, or an empty one when none matched.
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

// The start animation's logo over the white background: drawn, not yet over.
bool logoShowing(const ofPixels& shot) {
    return white(shot.getColor(10, 300)) && !white(shot.getColor(450, 300));
}

bool graphViewShowing(const ofPixels& shot) {
    return white(shot.getColor(10, 300)) && white(shot.getColor(450, 300));
}

}  // namespace

TEST(Program, OpensUntitledAndShowsTheWhiteGraphViewWithTheTileIconAfterTheAnimation) {
    TempFolder dir;
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty()) << "no window titled \"Orvane - untitled\"";
    // About 100 frames of animation, slower on a loaded machine, then the
    // graph view with the 30 x 30 icon 20 pixels from the right and bottom
    // edges, drawn half-transparent: its dark squares show grey.
    auto iconSquare = [](const ofPixels& shot) {
        return shot.getColor(900 - 50 + 7, 600 - 50 + 7);
    };
    ofPixels shot = waitForShot(
        window, dir,
        [&](const ofPixels& shot) {
            return graphViewShowing(shot) && int(iconSquare(shot).r) < 200;
        },
        20s);
    ASSERT_TRUE(shot.isAllocated()) << "no graph view with the tile icon";
    ASSERT_EQ(shot.getWidth(), 900);
    ASSERT_EQ(shot.getHeight(), 600);
    EXPECT_TRUE(white(shot.getColor(900 - 15, 600 - 15)));
    EXPECT_TRUE(white(shot.getColor(900 - 55, 600 - 55)));
}

TEST(Program, AKeyReleaseDuringTheAnimationEndsItAtOnce) {
    TempFolder dir;
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty());
    // The window shows before the program has set up and drawn; the key is
    // pressed once the animation is seen running.
    ASSERT_TRUE(waitForShot(window, dir, logoShowing, 20s).isAllocated())
        << "the logo did not show at the centre";
    xdo({"windowfocus", "--sync", window});
    xdo({"key", "--window", window, "x"});
    // The animation has 100 frames at no more than 60 a second, so it lasts
    // at least 1.6 s from its first frame, which came before the logo was
    // seen. A loaded machine draws (and screenshots) slower, so the white
    // view is waited for, up to a bound under the animation's shortest length.
    bool whiteSeen = waitForShot(window, dir, graphViewShowing, 1200ms).isAllocated();
    EXPECT_TRUE(whiteSeen) << "the graph view, white, well before the animation's end";
}
