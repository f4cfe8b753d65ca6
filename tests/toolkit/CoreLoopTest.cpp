/*
 * Drives the toolkit's main loop by hand through a hidden 900 by 600 window. A RecordingApp writes
 * each callback it receives as a string, and the tests compare that list after stepping frames,
 * sending input through the loop's notify calls, or adding event listeners. The MainLoop fixture
 * creates the window and hands the app to the loop in SetUp. TearDown destroys the loop and clears
 * the clock and content-scale overrides, so no test carries them into the next. The file-dialog
 * test needs no window and swaps the dialog hook instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofKeys.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

namespace {

// Records what the loop hands it, in order.
class RecordingApp : public ofBaseApp {
  public:
    // One entry per callback, in arrival order; the tests compare the whole list.
    std::vector<std::string> calls;
    void setup() override { calls.push_back("setup"); }
    void update() override { calls.push_back("update"); }
    void draw() override { calls.push_back("draw"); }
    void exit() override { calls.push_back("exit"); }
    void keyPressed(int key) override { calls.push_back("keyPressed " + std::to_string(key)); }
    void keyReleased(int key) override { calls.push_back("keyReleased " + std::to_string(key)); }
    void mouseMoved(int x, int y) override { calls.push_back(at("mouseMoved", x, y)); }
    void mouseDragged(int x, int y, int b) override {
        calls.push_back(at("mouseDragged", x, y, b));
    }
    void mousePressed(int x, int y, int b) override {
        calls.push_back(at("mousePressed", x, y, b));
    }
    void mouseReleased(int x, int y, int b) override {
        calls.push_back(at("mouseReleased", x, y, b));
    }
    void mouseScrolled(ofMouseEventArgs& m) override {
        // scrollY is cut to an int, so a scroll of -1 reads "mouseScrolled -1".
        calls.push_back("mouseScrolled " + std::to_string(int(m.scrollY)));
    }
    void windowResized(int w, int h) override { calls.push_back(at("windowResized", w, h)); }

  private:
    // The button is added only when c is non-negative, so a move prints "mouseMoved 10 20", while
    // button 0 still prints as "mousePressed 50 5 0".
    static std::string at(const char* what, int a, int b, int c = -1) {
        std::string s = std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
        if (c >= 0) s += " " + std::to_string(c);
        return s;
    }
};

class MainLoop : public testing::Test {
  protected:
    void SetUp() override {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(900, 600);
        settings.visible = false;
        // Stops the test when no window can be made; without a display, the message points to
        // running under Xvfb.
        ASSERT_NE(ofCreateWindow(settings), nullptr) << "no display: run under Xvfb";
        app = std::make_shared<RecordingApp>();
        // The loop runs the app's setup here, which is why "setup" heads the first test's list.
        ofGetMainLoop()->setupApp(app);
    }
    void TearDown() override {
        // The overrides are cleared after the loop is gone, so a held clock or scale set by one
        // test never reaches the next one's window.
        ofDestroyMainLoop();
        ofClearElapsedTimeOverride();
        ofSetContentScaleOverride(0);
    }
    std::shared_ptr<RecordingApp> app;
};

}  // namespace

TEST_F(MainLoop, RunsSetupOnceThenUpdateAndDrawEachFrameAndExitOnce) {
    // Each step runs one update then one draw and counts one frame. The second exitApp adds no
    // second "exit".
    ofGetMainLoop()->step();
    ofGetMainLoop()->step();
    ofGetMainLoop()->exitApp();
    ofGetMainLoop()->exitApp();
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"setup", "update", "draw", "update", "draw", "exit"}));
    EXPECT_EQ(ofGetFrameNum(), 2u);
}

TEST_F(MainLoop, WindowHasTheRequestedSizeTitleAndShape) {
    EXPECT_EQ(ofGetWidth(), 900);
    EXPECT_EQ(ofGetHeight(), 600);
    ofSetWindowTitle("Orvane - untitled");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");
    ofSetWindowShape(1350, 900);
    EXPECT_EQ(ofGetWidth(), 1350);
    EXPECT_EQ(ofGetHeight(), 900);
}

TEST_F(MainLoop, InputReachesTheAppWithTheMousePositionKept) {
    auto* loop = ofGetMainLoop();
    // Drops the "setup" entry left by SetUp, so only input shows in the list.
    app->calls.clear();
    loop->notifyMouseMoved(10, 20);
    loop->notifyMousePressed(11, 21, 2);
    // Button 2 counts as held from press to release; button 0 was never pressed.
    EXPECT_TRUE(ofGetMousePressed(2));
    EXPECT_FALSE(ofGetMousePressed(0));
    loop->notifyMouseDragged(12, 22, 2);
    loop->notifyMouseReleased(13, 23, 2);
    loop->notifyMouseScrolled(13, 23, 0, -1);
    // The control key reaches the app as keyPressed with its own code. The typed 's' then arrives
    // as keyPressed 115, its character code.
    loop->notifyKeyPressed(OF_KEY_CONTROL);
    loop->notifyCharTyped('s');
    loop->notifyKeyReleased('s');
    EXPECT_EQ(app->calls, (std::vector<std::string>{"mouseMoved 10 20", "mousePressed 11 21 2",
                                                    "mouseDragged 12 22 2", "mouseReleased 13 23 2",
                                                    "mouseScrolled -1", "keyPressed 2",
                                                    "keyPressed 115", "keyReleased 115"}));
    EXPECT_FALSE(ofGetMousePressed());
    // The app's own mouseX and mouseY, and ofGetMouseX, keep the last position sent, 13 and 23.
    EXPECT_EQ(app->mouseX, 13);
    EXPECT_EQ(app->mouseY, 23);
    EXPECT_EQ(ofGetMouseX(), 13);
}

TEST_F(MainLoop, AListenerThatConsumesAnEventHidesItFromTheApp) {
    int seen = 0;
    // Returning true consumes the event. Only a press at x below 100 is consumed, so the press at
    // (50, 5) never reaches the app, while the one at (150, 5) does.
    int token = ofEvents().mousePressed.add([&](ofMouseEventArgs& m) {
        ++seen;
        return m.x < 100;  // the panel's area
    });
    app->calls.clear();
    ofGetMainLoop()->notifyMousePressed(50, 5, 0);
    ofGetMainLoop()->notifyMousePressed(150, 5, 0);
    ofEvents().mousePressed.remove(token);
    // After removal the listener no longer runs, so seen stays 2 and this press reaches the app.
    ofGetMainLoop()->notifyMousePressed(50, 5, 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"mousePressed 150 5 0", "mousePressed 50 5 0"}));
}

TEST_F(MainLoop, EscapeClosesTheWindowUnlessSwitchedOff) {
    ofSetEscapeQuitsApp(false);
    // Releasing escape closes the window only while escape-quits is on.
    ofGetMainLoop()->notifyKeyReleased(OF_KEY_ESC);
    EXPECT_FALSE(ofGetMainLoop()->getWindow()->shouldClose());
    ofSetEscapeQuitsApp(true);
    ofGetMainLoop()->notifyKeyReleased(OF_KEY_ESC);
    EXPECT_TRUE(ofGetMainLoop()->getWindow()->shouldClose());
}

TEST_F(MainLoop, TestsCanHoldTheClockAndSetTheContentScale) {
    // The override holds the clock at 1234 ms, which ofGetElapsedTimef reports as 1.234 seconds.
    ofSetElapsedTimeMillis(1234);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1234u);
    EXPECT_FLOAT_EQ(ofGetElapsedTimef(), 1.234f);
    ofClearElapsedTimeOverride();
    // Once cleared, the clock runs again and never goes back.
    uint64_t a = ofGetElapsedTimeMillis();
    EXPECT_GE(ofGetElapsedTimeMillis(), a);

    EXPECT_GT(ofGetWindowContentScale(), 0.0f);
    // TearDown passes 0 to remove this override.
    ofSetContentScaleOverride(1.5f);
    EXPECT_FLOAT_EQ(ofGetWindowContentScale(), 1.5f);
}

TEST(FileDialogs, TestsAnswerThemThroughTheHook) {
    std::vector<ofFileDialogRequest> asked;
    // The hook answers every dialog instead of a real window: a save succeeds, a load fails, and
    // each request is kept for the checks below.
    auto previous = ofSetFileDialogHook([&](const ofFileDialogRequest& r) {
        asked.push_back(r);
        ofFileDialogResult result;
        result.bSuccess = r.kind == ofFileDialogRequest::Save;
        result.filePath = "/tmp/sets/live.vrk";
        return result;
    });
    ofFileDialogResult saved = ofSystemSaveDialog("untitled.vrk", "Save set");
    ofFileDialogResult loaded = ofSystemLoadDialog("Load set", false, "/tmp/sets");
    // Restores the earlier hook so later code gets the dialogs it had before.
    ofSetFileDialogHook(previous);

    EXPECT_TRUE(saved.bSuccess);
    EXPECT_EQ(saved.getPath(), "/tmp/sets/live.vrk");
    // getName gives the last part of the returned path.
    EXPECT_EQ(saved.getName(), "live.vrk");
    EXPECT_FALSE(loaded.bSuccess);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].defaultName, "untitled.vrk");
    EXPECT_EQ(asked[0].title, "Save set");
    EXPECT_EQ(asked[1].kind, ofFileDialogRequest::Load);
    EXPECT_EQ(asked[1].startFolder, "/tmp/sets");
}
