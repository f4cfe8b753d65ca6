#pragma once
// The page of the "trigger" module.

#include "PlaceholderPage.h"

class TriggerPage : public PlaceholderPage {
  public:
    // values, multi-values, strings, string address, mouse while not shown
    TriggerPage() : PlaceholderPage(true, false, false, "", false) {}
};
