#pragma once
// The page of the "interpolate" module.

#include "PlaceholderPage.h"

class NNIPage : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    NNIPage() : PlaceholderPage(true, false, false, "", false) {}
};
