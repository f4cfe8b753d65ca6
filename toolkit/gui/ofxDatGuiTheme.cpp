#include "ofxDatGuiTheme.h"

#include <algorithm>
#include <cmath>

#include "ofAppRunner.h"

ofxDatGuiTheme::ofxDatGuiTheme(bool initialise) {
    if (initialise) init();
}

void ofxDatGuiTheme::init() {
    if (!scaled_) {
        // Sizes grow with the display's pixel density, never shrink below
        // the 1x layout.
        float scale = std::max(1.0f, ofGetWindowContentScale());
        auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
        font.size = scaled(font.size);
        layout.width = scaled(layout.width);
        layout.height = scaled(layout.height);
        layout.padding = scaled(layout.padding);
        layout.breakHeight = scaled(layout.breakHeight);
        layout.stripeWidth = scaled(layout.stripeWidth);
        layout.iconSize = scaled(layout.iconSize);
        layout.textMargin = scaled(layout.textMargin);
        scaled_ = true;
    }
    font.ptr.load(font.file, font.size, true, true);
    icon.dropdown.load(icon.dropdownFile);
    icon.folderClosed.load(icon.folderClosedFile);
    icon.toggleOn.load(icon.toggleOnFile);
    icon.toggleOff.load(icon.toggleOffFile);
}

std::shared_ptr<const ofxDatGuiTheme> ofxDatGuiTheme::getDefault() {
    // Shared while some component holds it, then released: its icon
    // textures must go while the window's GL context still exists.
    static std::weak_ptr<const ofxDatGuiTheme> shared;
    auto theme = shared.lock();
    if (!theme) {
        theme = std::make_shared<const ofxDatGuiTheme>(true);
        shared = theme;
    }
    return theme;
}
