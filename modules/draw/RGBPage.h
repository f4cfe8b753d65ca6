#pragma once
// The page of the "draw" module.

#include "PlaceholderPage.h"

class RGBPage : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    RGBPage() : PlaceholderPage(true, false, false, "", false) {}
};
