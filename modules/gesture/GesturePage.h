#pragma once
// The page of the "gesture" module: it receives page-view mouse events even while another page is
// shown, so a gesture can be recorded over any page.

#include "PlaceholderPage.h"

class GesturePage : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    GesturePage() : PlaceholderPage(false, true, false, "", true) {}
};
