#pragma once
// The light theme of every page panel, of every slider a page adds later,
// and of the application menu: the panel kit's default font, sizes and
// icons with light greys for the colours and no stripe at the items' left
// edge. Made ready to use (font and icons loaded, sizes scaled).

#include "ofxDatGuiTheme.h"

class PageTheme : public ofxDatGuiTheme {
  public:
    PageTheme();
};
