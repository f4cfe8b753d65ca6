// The program entry: a 900 x 600 window with an OpenGL 3.2 context, the
// application icon, and the application handed to the main loop.

#include <memory>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofImage.h"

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
    return ofRunApp(std::make_shared<ofApp>());
}
