#pragma once
// The light theme of every page panel, of every slider a page adds later,
// and of the application menu: the panel kit's default font, sizes and
// icons with light greys for the colours and no stripe at the items' left
// edge. Made ready to use (font and icons loaded, sizes scaled).

#include "ofxDatGuiTheme.h"

#include <memory>

class PageTheme : public ofxDatGuiTheme {
  public:
    PageTheme();

    // One theme for every page made at the same content scale, kept while
    // some page holds it: loading its font and icons again for every page
    // would cost each page of a set several milliseconds. Main thread only.
    static std::shared_ptr<const PageTheme> shared();
};
