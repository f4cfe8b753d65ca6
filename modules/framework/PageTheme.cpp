#include "PageTheme.h"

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
