// The program's start as main.cpp makes it, up to the first frame of the
// start animation: the window, the icon, the application's set-up and one
// frame drawn and shown. Then it writes "frame" and a newline to standard
// output and ends as the program ends. Started by StartupBench.cpp.

#include <cstdio>
#include <memory>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofImage.h"
#include "ofMainLoop.h"

int main() {
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    settings.windowMode = OF_WINDOW;
    ofAppGLFWWindow* window = ofCreateWindow(settings);
    if (!window) return 1;
    ofImage icon;
    if (icon.load("tile_icon.png")) {
        icon.setImageType(OF_IMAGE_COLOR_ALPHA);
        window->setWindowIcon(int(icon.getWidth()), int(icon.getHeight()),
                              icon.getPixels().getData());
    }
    auto app = std::make_shared<ofApp>();
    ofGetMainLoop()->setupApp(app);
    ofGetMainLoop()->step();
    {
        // Reading a pixel back waits for the frame's drawing.
        ofFbo probe;
        probe.allocate(1, 1);
        ofPixels pixels;
        probe.readToPixels(pixels);
    }
    if (!app->introPlaying) return 2;
    std::fputs("frame\n", stdout);
    std::fflush(stdout);
    app.reset();
    ofDestroyMainLoop();
    return 0;
}
