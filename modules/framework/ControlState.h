#pragma once
// What a page tells about one control address it takes: the address, the
// value it stands at now and the range it takes, for peers that discover a
// module's controls instead of having them typed in (the OSCQuery server).
// A plain record; pages append them in a fixed order, so that a list that
// did not change compares equal from frame to frame.

#include "ControlAddress.h"

struct ControlState {
    ControlAddress address;
    float value = 0;
    float min = 0;
    float max = 1;
    // An action (a transport button): it acts on any value and stands at
    // none.
    bool action = false;
    // A few words for a person browsing the controls; a literal.
    const char* description = "";
};

// A map page lists at most this many of its points' addresses: a corpus of
// many thousand units would otherwise make a namespace of megabytes that
// every peer reads whole.
constexpr int kListedPointLimit = 1000;
