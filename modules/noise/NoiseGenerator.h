#pragma once
// The page of the "noise" module.

#include "PlaceholderPage.h"

class NoiseGenerator : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    NoiseGenerator() : PlaceholderPage(false, true, false, "", false) {}
};
