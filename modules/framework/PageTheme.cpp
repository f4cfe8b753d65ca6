#include "PageTheme.h"

#include <algorithm>

#include "ofAppRunner.h"

namespace {

constexpr ofColor hex(unsigned rgb) {
    return ofColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255);
}

}  // namespace

PageTheme::PageTheme() {
    color.guiBackground = hex(0xD8D8DB);
    color.label = hex(0x6E6E6E);
    color.icons = hex(0x6E6E6E);
    color.background = hex(0xFCFAFD);
    color.backgroundOnMouseOver = hex(0xECECEC);
    color.backgroundOnMouseDown = hex(0xDFDDDF);
    color.inputAreaBackground = hex(0xE9E9E9);
    color.sliderFill = hex(0x6E6E6E);
    color.sliderText = hex(0x6E6E6E);
    color.textInputText = hex(0x6E6E6E);
    color.textInputHighlight = hex(0xFCFAFD);
    color.textInputBackgroundOnFocus = hex(0xD1D1D1);
    stripe.visible = false;
    init();
}

std::shared_ptr<const PageTheme> PageTheme::shared() {
    // Released with the last page that holds it, so that its textures go
    // while the window's GL context still exists; a new content scale asks
    // for new sizes, hence a theme of its own.
    static std::weak_ptr<const PageTheme> kept;
    static float keptScale = 0;
    const float scale = std::max(1.0f, ofGetWindowContentScale());
    auto theme = kept.lock();
    if (!theme || keptScale != scale) {
        theme = std::make_shared<const PageTheme>();
        kept = theme;
        keptScale = scale;
    }
    return theme;
}
