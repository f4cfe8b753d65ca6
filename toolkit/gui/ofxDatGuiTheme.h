#pragma once
// The look of the panel kit: font, sizes, icons and colours of every
// component. A theme is made from the kit's defaults; a derived theme changes
// the settings it wants in its constructor and then calls init(), which loads
// the font and icons from the data folder and scales the sizes to the
// display. Themes are shared read-only (std::shared_ptr<const ofxDatGuiTheme>)
// by the panels and components they are applied to. Main thread.

#include <memory>
#include <string>

#include "ofColor.h"
#include "ofImage.h"
#include "ofTrueTypeFont.h"

class ofxDatGuiTheme {
  public:
    // The kit's defaults; init() runs when initialise is true.
    explicit ofxDatGuiTheme(bool initialise = false);
    virtual ~ofxDatGuiTheme() = default;

    // Loads the font and the icons and multiplies the sizes by the window's
    // content scale (once; later calls reload only). A missing file is logged
    // and leaves that font or icon empty: text or icon is then not drawn.
    void init();

    // The theme that components use until another is applied; one instance
    // is shared while anything holds it.
    static std::shared_ptr<const ofxDatGuiTheme> getDefault();

    struct Font {
        std::string file = "gui/DejaVuSansCondensed.ttf";  // data-folder relative
        int size = 8;                                      // points at 96 dpi
        ofTrueTypeFont ptr;                                // loaded by init()
    } font;

    struct Layout {
        int width = 270;           // panel width in pixels
        float labelWidth = 0.35f;  // share of the width taken by the label column
        int height = 26;           // one row: button, toggle, slider, text input ...
        int padding = 2;           // inner spacing of a row
        int vMargin = 1;           // gap between rows, where the panel background shows
        int breakHeight = 10;      // height of a break
        int stripeWidth = 2;       // the coloured stripe at an item's left edge
        int iconSize = 10;         // drawn size of the icons
        int textMargin = 8;        // text inset from the label column's left edge
    } layout;

    struct Icons {
        std::string dropdownFile = "gui/icon-dropdown.png";
        std::string folderClosedFile = "gui/icon-folder-closed.png";
        std::string toggleOnFile = "gui/icon-toggle-on.png";
        std::string toggleOffFile = "gui/icon-toggle-off.png";
        ofImage dropdown;      // open folder, dropdown
        ofImage folderClosed;  // closed folder
        ofImage toggleOn;
        ofImage toggleOff;
    } icon;

    struct Stripe {
        bool visible = true;
        ofColor header{238, 238, 238};
        ofColor footer{238, 238, 238};
        ofColor label{42, 104, 173};
        ofColor button{162, 200, 45};
        ofColor toggle{250, 164, 0};
        ofColor slider{47, 177, 205};
        ofColor textInput{215, 103, 52};
        ofColor dropdown{22, 177, 184};
        ofColor folder{255, 255, 255};
        ofColor scrollView{162, 200, 45};
    } stripe;

    struct Colors {
        ofColor guiBackground{40, 40, 44};  // the panel behind its items
        ofColor label{238, 238, 238};
        ofColor icons{238, 238, 238};
        ofColor background{26, 26, 26};  // an item
        ofColor backgroundOnMouseOver{68, 68, 68};
        ofColor backgroundOnMouseDown{34, 34, 34};
        ofColor inputAreaBackground{48, 48, 51};  // slider track, text field
        ofColor sliderFill{47, 177, 205};
        ofColor sliderText{47, 177, 205};
        ofColor textInputText{238, 238, 238};            // while editing
        ofColor textInputHighlight{84, 84, 84};          // selected text
        ofColor textInputBackgroundOnFocus{34, 34, 34};  // while editing
        ofColor border{0, 0, 0, 0};                      // item border (width 0: none)
    } color;

  private:
    bool scaled_ = false;
};
