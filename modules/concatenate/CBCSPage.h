#pragma once
// The page of the "concatenate" module.

#include "PlaceholderPage.h"

class CBCSPage : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    CBCSPage() : PlaceholderPage(false, true, true, "/cbcs", false) {}
};
